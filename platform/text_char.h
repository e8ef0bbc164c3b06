// A character of the text as the decoders hand it on: a Unicode code point, or a byte that no
// encoding gave meaning, which the engine keeps as itself (one cell, like a lone lead byte).
#pragma once

#include <cstdint>

namespace lumeko {

// Code points are U+0000-U+10FFFF; a byte without meaning is kRawByteBase plus the byte, just
// past the last code point, so one 32-bit value carries either.
constexpr char32_t kRawByteBase = 0x110000;

constexpr char32_t RawByte(uint8_t byte) { return kRawByteBase + byte; }
constexpr bool IsRawByte(char32_t c) { return c >= kRawByteBase && c < kRawByteBase + 0x100; }
constexpr uint8_t RawByteValue(char32_t c) { return static_cast<uint8_t>(c - kRawByteBase); }

}  // namespace lumeko
