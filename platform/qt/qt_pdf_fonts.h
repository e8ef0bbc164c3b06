// Font files as the Qt devices draw them and the PDF writer embeds them: one face of an
// installed file, as a font file of its own, so that both read the very same bytes (and so
// the same glyph ids and advances).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lumeko {

// The bytes of face `index` of the font file at `path`: a face of a collection (.ttc, .otc)
// taken out with its tables as a single font file, any other file as it is (index 0).
// nullptr when the file cannot be read or has no such face.
std::shared_ptr<const std::string> ReadFace(const std::string& path, int index);

// The same for a collection already in memory (the face's tables copied out).
std::shared_ptr<const std::string> FaceOfCollection(std::string_view file, int index);

}  // namespace lumeko
