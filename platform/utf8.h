// What a UTF-8 sequence is, for every UTF-8 decoder of the program: the codec's conversions and
// the reader's UTF-8 filter agree byte for byte on which sequences are whole and which are not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumeko {

// The length of the sequence a lead byte starts: 1 to 4, or 0 for a byte that starts none (a
// continuation byte, 0xC0, 0xC1, 0xF5 and above).
inline int Utf8SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether b may follow the lead byte of a sequence of two bytes or more: the second byte's range
// shuts out overlong forms, surrogates and code points beyond U+10FFFF at the byte where they
// go wrong.
inline bool Utf8SecondByteFits(uint8_t lead, uint8_t b) {
    switch (lead) {
        case 0xE0: return b >= 0xA0 && b <= 0xBF;
        case 0xED: return b >= 0x80 && b <= 0x9F;
        case 0xF0: return b >= 0x90 && b <= 0xBF;
        case 0xF4: return b >= 0x80 && b <= 0x8F;
        default: return b >= 0x80 && b <= 0xBF;
    }
}

struct Utf8Char {
    size_t length = 1;         // bytes taken, at least 1
    char32_t code = 0xFFFD;    // the code point; U+FFFD for a byte that begins no whole sequence
};

// The character at the start of s (not empty). A malformed or cut sequence gives U+FFFD for its
// first byte alone, so that the bytes after it are read again.
inline Utf8Char DecodeUtf8Char(std::string_view s) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    const uint8_t lead = byte(0);
    const int length = Utf8SequenceLength(lead);
    if (length == 1) return {1, lead};
    if (length == 0 || s.size() < static_cast<size_t>(length) || !Utf8SecondByteFits(lead, byte(1)))
        return {};
    char32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (i > 1 && (byte(i) & 0xC0) != 0x80) return {};
        code = (code << 6) | (byte(i) & 0x3F);
    }
    return {static_cast<size_t>(length), code};
}

// Appends the UTF-8 form of a code point (U+10FFFF at most) to out.
inline void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace lumeko
