// The fonts Qt draws with, as the PDF writer embeds them: the font file rebuilt from the
// tables of the very face Qt loaded (so glyph ids are those Qt laid out), and the face Qt's
// fallback would draw a character with when the font has none.
#pragma once

#include <memory>
#include <string>

#include <QFont>
#include <QRawFont>

namespace lumeko {

// The TrueType file of a raw font (its outline, metric and naming tables); nullptr when the
// font is not valid or has no TrueType outlines.
std::shared_ptr<const std::string> SfntOf(const QRawFont& raw);

// The face and glyph Qt's font fallback draws `code` with in `font`; glyph 0 when no face
// has it.
struct FallbackGlyph {
    QRawFont raw;
    quint32 glyph = 0;
};
FallbackGlyph FallbackFor(const QFont& font, char32_t code);

}  // namespace lumeko
