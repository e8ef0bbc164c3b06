// A character of the text as the decoders hand it on: a Unicode code point, or a byte that no
// encoding gave meaning, which the engine keeps as itself (one cell, like a lone lead byte).
// The engine's unit of text (TextChar) is that value with the cells it takes and, for text read
// as CP932, which of CP932's codes for the same character it came from, in one 32-bit word, so
// that rows, breaking and drawing scan whole characters by index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeko {

// Code points are U+0000-U+10FFFF; a byte without meaning is kRawByteBase plus the byte, just
// past the last code point, so one 32-bit value carries either.
constexpr char32_t kRawByteBase = 0x110000;

constexpr char32_t RawByte(uint8_t byte) { return kRawByteBase + byte; }
constexpr bool IsRawByte(char32_t c) { return c >= kRawByteBase && c < kRawByteBase + 0x100; }
constexpr uint8_t RawByteValue(char32_t c) { return static_cast<uint8_t>(c - kRawByteBase); }

// A CP932 lead byte and the byte after it that CP932 gives no character (an unassigned code,
// or a second byte outside the trail range): one character of two cells that stands for its
// two bytes, lead byte in the high byte.
constexpr char32_t kRawPairBase = 0x120000;

constexpr char32_t RawPair(uint8_t lead, uint8_t second) {
    return kRawPairBase + (char32_t{lead} << 8 | second);
}
constexpr bool IsRawPair(char32_t c) { return c >= kRawPairBase && c < kRawPairBase + 0x10000; }
constexpr uint8_t RawPairLead(char32_t c) { return static_cast<uint8_t>((c - kRawPairBase) >> 8); }
constexpr uint8_t RawPairSecond(char32_t c) { return static_cast<uint8_t>(c - kRawPairBase); }

// The unit: bits 0-20 the value (a code point, a raw byte or a raw pair), bits 21-22 the CP932
// variant (0 for the first of CP932's codes for the character in code order, 1 and 2 for the
// NEC and IBM duplicates after it), bits 24-25 the cells (0, 1 or 2). The top bit stays clear,
// so that units compare as signed 32-bit values too. A control character (below U+0020) is its
// code point alone, without cells: a unit below 0x20 is a control character, as a byte below
// 0x20 was.
using TextChar = char32_t;
using TextView = std::u32string_view;
using TextString = std::u32string;

constexpr char32_t kCharValueMask = 0x1FFFFF;
constexpr int kCharVariantShift = 21;
constexpr int kCharWidthShift = 24;

constexpr TextChar MakeChar(char32_t value, int cells, int variant = 0) {
    return value | static_cast<char32_t>(variant) << kCharVariantShift |
           static_cast<char32_t>(cells) << kCharWidthShift;
}
constexpr char32_t CharValue(TextChar c) { return c & kCharValueMask; }
constexpr int CharCells(TextChar c) { return static_cast<int>(c >> kCharWidthShift & 3); }
constexpr int CharVariant(TextChar c) { return static_cast<int>(c >> kCharVariantShift & 3); }
constexpr bool IsControlChar(TextChar c) { return c < 0x20; }
// The same character with another number of cells.
constexpr TextChar WithCells(TextChar c, int cells) {
    return (c & ~(char32_t{3} << kCharWidthShift)) | static_cast<char32_t>(cells) << kCharWidthShift;
}

// CP932's 0x5C and 0x7E are the backslash and the tilde, which Japanese fonts draw as the yen
// sign and the overline of JIS X 0201: Shift-JIS text has always printed them so. They come
// from the CP932 decoder as U+005C and U+007E marked with variant 1, so that a device can keep
// that look for them while a backslash or tilde of any other text (variant 0) is drawn as
// itself. Everything else takes them by their value.
constexpr bool IsJisRomanForm(TextChar c) {
    return (c & ~(char32_t{3} << 24)) == (0x5C | char32_t{1} << 21) ||
           (c & ~(char32_t{3} << 24)) == (0x7E | char32_t{1} << 21);
}

// The characters the engine tests for, as units.
constexpr TextChar kBlankChar = MakeChar(0x20, 1);
constexpr TextChar kHyphenChar = MakeChar(0x2D, 1);

// A character from a single byte below 0x80 (ASCII, controls without cells), as every decoder
// gives it.
constexpr TextChar AsciiChar(uint8_t b) { return b < 0x20 ? TextChar{b} : MakeChar(b, 1); }

// ASCII text as units, for texts the program writes itself (line numbers, the blank sheet).
inline TextString AsciiChars(std::string_view ascii) {
    TextString out;
    out.reserve(ascii.size());
    for (char c : ascii) out.push_back(AsciiChar(static_cast<uint8_t>(c)));
    return out;
}

}  // namespace lumeko
