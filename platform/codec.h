// CP932 (Shift-JIS) and Windows-1252 conversion to and from Unicode (UTF-8). The engine keeps
// bytes; only drawing and the user interface convert.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeko {

// A byte that begins a two-byte Shift-JIS (CP932) character, and a byte that can follow one.
constexpr bool IsSjisLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
constexpr bool IsSjisTrailByte(uint8_t c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// CP932 bytes to UTF-8. A byte sequence with no Unicode mapping (a lone lead byte, an
// unassigned code) becomes U+FFFD per offending byte, so nothing is silently dropped.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 to CP932. A character CP932 cannot hold becomes "?"; invalid UTF-8 bytes too.
std::string Utf8ToCp932(std::string_view utf8);

// Windows-1252 bytes to UTF-8 (the five unassigned bytes map to the C1 controls, as Windows'
// own table does).
std::string Cp1252ToUtf8(std::string_view bytes);

// The character of a Windows-1252 byte (the five unassigned bytes as the C1 controls of the
// same values), and the byte of a character, -1 when Windows-1252 has none.
char32_t Cp1252CodePoint(uint8_t byte);
int Cp1252Byte(char32_t codePoint);

// UTF-8 to Windows-1252; characters it cannot hold become "?".
std::string Utf8ToCp1252(std::string_view utf8);

// CP932 bytes to UTF-16 code units, for drawing: one element per character, and for each
// character the number of bytes it took (1 or 2), so that callers can map glyphs back to bytes.
std::u16string Cp932ToUtf16(std::string_view cp932, std::string* byteCounts = nullptr);

}  // namespace lumeko
