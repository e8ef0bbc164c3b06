// Fonts for the Qt backends: LogFont records to QFont (Windows Japanese faces onto the IPA
// fonts, everything else through fontconfig), and the byte strings of a font's character set
// to the text Qt draws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QFont>
#include <QString>

#include "platform/logfont.h"

class QPaintDevice;

namespace lumeko {

// The font family for a face name (CP932 bytes, NUL-terminated within its 32 bytes):
// "ＭＳ 明朝" IPAMincho, "ＭＳ ゴシック" IPAGothic, "ＭＳ Ｐ明朝" IPAPMincho,
// "ＭＳ Ｐゴシック" IPAPGothic; any other face by its own name (an empty face: IPAMincho for
// character set 128, else the fixed or proportional default family).
QString FamilyForFace(const LogFont& lf);

// The reverse for the font chooser: the Windows face (CP932 bytes) an IPA family stands for,
// or the family's name in CP932 when it is not one of the four.
std::string FaceForFamily(const QString& family);

// A QFont for lf on `device` (nullptr: no device; the pixel sizes are the same). lfHeight is
// in device pixels: negative is the character height (the em size, the pixel size of the
// font), positive the cell height (ascent + descent; the pixel size is chosen to match it),
// 0 a default of 12 pixels; sizes are kept within 1..10000 pixels. Weight (0 = normal) and italic as stored; fixed pitch when
// lfPitchAndFamily & 3 is 1. lfUnderline and lfStrikeOut are kept.
QFont MakeQFont(const LogFont& lf, const QPaintDevice* device);

// The text the bytes stand for in a font of this character set: CP932 for 128, else
// Windows-1252.
QString BytesToText(std::string_view bytes, uint8_t charSet);

}  // namespace lumeko
