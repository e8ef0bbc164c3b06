// The logical-font record: the byte layout of the Win32 LOGFONT that styles and fonts keep.
#pragma once

#include <cstdint>

namespace lumeko {

// Five 32-bit integers, eight bytes and a 32-byte face name (CP932, NUL-terminated), in the
// order and widths the stored styles and the font choosers expect.
struct LogFont {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};
static_assert(sizeof(LogFont) == 60, "LogFont must keep the LOGFONT layout");

constexpr uint8_t kShiftJisCharSet = 128;

}  // namespace lumeko
