// What a UTF-8 decoding gave, for the tests of the UTF-8 filter: the characters handed on and the
// problems counted, compared as a whole and printed readably when they differ.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "platform/text_char.h"
#include "text/utf8_filter.h"

namespace lumeko::test {

struct Decoded {
    TextString chars;
    int64_t unprintable = 0;
    int64_t malformed = 0;
    int64_t firstOffset = -1;
    bool operator==(const Decoded&) const = default;
};

// The problems the decoder counted, into the result.
inline void TakeProblems(Decoded& r, const Utf8Decoder& d) {
    r.unprintable = d.problems.unprintable;
    r.malformed = d.problems.malformed;
    r.firstOffset = d.problems.firstOffset;
}

// Short results unit by unit in hex; long ones (random text) by their size only.
inline void PrintTo(const Decoded& d, std::ostream* os) {
    if (d.chars.size() <= 64) {
        for (TextChar c : d.chars) {
            char hex[12];
            std::snprintf(hex, sizeof hex, "%X ", static_cast<unsigned>(c));
            *os << hex;
        }
    } else {
        *os << d.chars.size() << " characters, ";
    }
    *os << "unprintable " << d.unprintable << " malformed " << d.malformed << " first " << d.firstOffset;
}

}  // namespace lumeko::test
