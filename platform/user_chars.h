// The characters a document needs beyond CP932: wide characters that CP932 cannot hold get codes
// of CP932's user-defined area (0xF040-0xF9FC) for the length of one document, so that the
// engine lays them out as ordinary double-byte characters, and drawing turns each such code back
// into the character it stands for. Also the Unicode to CP932 table the input filters use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumeko {

// The user-defined area: lead bytes 0xF0-0xF9, each with the 188 trail bytes 0x40-0x7E and
// 0x80-0xFC; 1880 codes. CP932 maps them to U+E000-U+E757 in this order.
constexpr int kUserCodeCount = 1880;
constexpr char16_t kUserAreaFirstUnit = 0xE000;

// The user-defined code of index i (0 to kUserCodeCount - 1), lead byte in the high byte.
uint16_t UserCodeAt(int index);
// The index of a user-defined code, -1 for any other code.
int UserCodeIndex(uint16_t code);

class UserCharTable {
public:
    // The code standing for a code point, given the next free one when it has none yet; 0
    // when all codes are taken.
    uint16_t CodeFor(char32_t codePoint);
    // The code point a user-defined code stands for; 0 when the code stands for nothing.
    char32_t CodePointOf(uint16_t code) const;
    // The same for the Unicode form CP932 gives the code (U+E000-U+E757); 0 for nothing.
    char32_t CodePointOfUnit(char16_t unit) const;
    size_t Size() const { return points_.size(); }
    void Clear();

    // The document the codes were given for (a native path); a reader starting on another
    // document clears the table.
    std::string document;
    // The user has been told what of the document could not be printed as itself.
    bool problemsTold = false;

private:
    std::vector<char32_t> points_;  // by index
    std::unordered_map<char32_t, uint16_t> codes_;
};

// The CP932 form of a code point: 0 when CP932 has none, a value below 0x100 for a single
// byte, else the two bytes (lead byte high). U+0000 has none here (callers copy ASCII). The
// table is built once from the codec, on first use.
uint16_t Cp932Of(char32_t codePoint);
// The same table for U+0000-U+FFFF, to be indexed directly.
const uint16_t* Cp932BmpTable();

}  // namespace lumeko
