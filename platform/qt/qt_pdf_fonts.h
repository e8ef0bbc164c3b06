// Font files as the Qt devices draw them and the PDF writer embeds them: one face of an
// installed file, as a font file of its own, so that both read the very same bytes (and so
// the same glyph ids and advances).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/pdf/pdf_writer.h"

namespace lumeko {

// The bytes of face `index` of the font file at `path`, mapped (never read and copied): any
// file but a collection as it is (index 0); a face of a collection (.ttc, .otc) as a single
// font file whose own table directory, put in front of the mapped collection, points at the
// face's tables where they lie. nullptr when the file cannot be mapped or has no such face.
pdf::FontBytes ReadFace(const std::string& path, int index);

// The same for a collection already in memory (the face's tables copied out).
std::shared_ptr<const std::string> FaceOfCollection(std::string_view file, int index);

}  // namespace lumeko
