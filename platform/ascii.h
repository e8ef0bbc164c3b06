// ASCII letter folding for the names the program compares without case (printer, profile and
// registry names, body-reference keywords, file patterns): only A-Z fold, every other byte,
// a Shift-JIS byte included, stands for itself.
#pragma once

#include <string_view>

namespace lumeko {

constexpr unsigned char FoldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Whether two names are equal once their ASCII letters are folded.
constexpr bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace lumeko
