// Characters to and from the encodings. The CP932 tables are built once from the two-byte
// characters glibc's iconv reads (platform/cp932_table.inc, written by make-cp932-table.py and
// checked against the system's iconv by the tests), so that they agree with every other
// conversion of the program without converting anything when it starts; they are the
// program's one table of CP932's double-byte characters (the codec draws from it too).
#include "platform/codec_chars.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/codec.h"
#include "platform/logfont.h"
#include "platform/quote.h"
#include "platform/utf8.h"

namespace lumeko {
namespace {

struct CellRange {
    char32_t first, last;
    int cells;
};

// The characters CP932 lacks that do not take one cell.
constexpr CellRange kCellRanges[] = {
#include "platform/char_cells_table.inc"
};

struct Cp932Pair {
    char16_t codePoint;
    uint16_t code;
};

// The two-byte characters of CP932, in code order.
constexpr Cp932Pair kCp932Pairs[] = {
#include "platform/cp932_table.inc"
};

constexpr int LeadRow(int lead) { return Cp932LeadRow(static_cast<uint8_t>(lead)); }
constexpr int kLeadRows = 60;

int TableCells(char32_t cp) {
    auto it = std::upper_bound(std::begin(kCellRanges), std::end(kCellRanges), cp,
                               [](char32_t v, const CellRange& r) { return v < r.first; });
    if (it == std::begin(kCellRanges)) return 1;
    --it;
    return cp <= it->last ? it->cells : 1;
}

// Every table of the CP932 units, made once.
struct Cp932Tables {
    // By lead row and second byte: the unit of the pair.
    std::unique_ptr<TextChar[]> pairs = std::make_unique<TextChar[]>(kLeadRows * 256);
    // By code point (BMP): the CP932 code, first in code order; 0 for none.
    std::unique_ptr<uint16_t[]> codes = std::make_unique<uint16_t[]>(0x10000);
    // The codes of characters CP932 has more than once, in code order.
    struct Duplicates {
        char32_t codePoint;
        std::array<uint16_t, 3> codes;
    };
    std::vector<Duplicates> duplicates;  // sorted by code point
    // By byte: the unit of a single byte.
    TextChar singles[256] = {};

    Cp932Tables() {
        std::vector<std::pair<char32_t, uint16_t>> all;  // code point, code, in code order
        for (int b = 0; b < 0x100; ++b) {
            const uint8_t byte = static_cast<uint8_t>(b);
            singles[b] = b == 0x5C || b == 0x7E ? MakeChar(byte, 1, 1)
                         : b < 0x80 ? AsciiChar(byte)
                         : b >= 0xA1 && b <= 0xDF ? MakeChar(0xFF61 + (b - 0xA1), 1)
                                                  : MakeChar(RawByte(byte), 1);
        }
        // The single bytes CP932 gives a character: ASCII and half-width katakana.
        for (int b = 0x01; b < 0x100; ++b)
            if (b < 0x80 || (b >= 0xA1 && b <= 0xDF))
                all.emplace_back(CharValue(singles[b]), static_cast<uint16_t>(b));
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsSjisLeadByte(static_cast<uint8_t>(lead))) continue;
            for (int second = 0; second < 0x100; ++second)
                pairs[LeadRow(lead) * 256 + second] =
                    MakeChar(RawPair(static_cast<uint8_t>(lead), static_cast<uint8_t>(second)), 2);
        }
        for (const Cp932Pair& p : kCp932Pairs) all.emplace_back(p.codePoint, p.code);
        for (const auto& entry : all) {
            const char32_t cp = entry.first;
            const uint16_t code = entry.second;
            int variant = 0;
            if (codes[cp] == 0) {
                codes[cp] = code;
            } else {
                auto it = std::find_if(duplicates.begin(), duplicates.end(),
                                       [&](const Duplicates& d) { return d.codePoint == cp; });
                if (it == duplicates.end()) {
                    duplicates.push_back({cp, {codes[cp], code, 0}});
                    variant = 1;
                } else {
                    variant = it->codes[2] == 0 ? 2 : 0;
                    if (variant == 2) it->codes[2] = code;
                }
            }
            if (code >= 0x100) pairs[LeadRow(code >> 8) * 256 + (code & 0xFF)] = MakeChar(cp, 2, variant);
        }
        std::sort(duplicates.begin(), duplicates.end(),
                  [](const Duplicates& a, const Duplicates& b) { return a.codePoint < b.codePoint; });
        // Characters CP932 has only under another code point, as JIS and EUC-JP text converted
        // to Unicode writes them (the same glyphs), and the yen sign and overline of JIS X 0201,
        // which CP932 keeps at 0x5C and 0x7E.
        struct Alias {
            char16_t from, to;
        };
        static constexpr Alias kAliases[] = {
            {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x00A2, 0xFFE0},
            {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2014, 0x2015}, {0x00A6, 0xFFE4},
            {0x00A5, 0x005C}, {0x203E, 0x007E},
        };
        for (const Alias& a : kAliases)
            if (codes[a.from] == 0) codes[a.from] = codes[a.to];
        codes[0] = 0;
    }

    int CellsOf(char32_t cp) const {
        if (cp < 0x20) return 0;
        if (cp < 0x10000 && codes[cp] != 0) return codes[cp] >= 0x100 ? 2 : 1;
        return TableCells(cp);
    }
};

const Cp932Tables& Tables() {
    static const Cp932Tables tables;
    return tables;
}

// By code point (BMP): the unit of Unicode text, made when Unicode text first needs it (a
// Shift-JIS document never does).
struct UnicodeTable {
    std::unique_ptr<TextChar[]> bmpChars = std::make_unique<TextChar[]>(0x10000);

    UnicodeTable() {
        const uint16_t* codes = Tables().codes.get();
        // The cells as CellsOf gives them, with the ranges walked alongside the code points
        // rather than searched for each one.
        const CellRange* range = std::begin(kCellRanges);
        for (char32_t cp = 0; cp < 0x10000; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) {
                bmpChars[cp] = MakeChar(0xFFFD, 1);
                continue;
            }
            while (range != std::end(kCellRanges) && range->last < cp) ++range;
            const int cells = cp < 0x20           ? 0
                              : codes[cp] != 0    ? (codes[cp] >= 0x100 ? 2 : 1)
                              : range != std::end(kCellRanges) && range->first <= cp ? range->cells
                                                                                     : 1;
            bmpChars[cp] = MakeChar(cp, cells);
        }
    }
};

const TextChar* BmpChars() {
    static const UnicodeTable table;
    return table.bmpChars.get();
}

int EncodeCp1252Char(TextChar c, char out[1]) {
    const char32_t v = CharValue(c);
    if (IsRawByte(v)) {
        out[0] = static_cast<char>(RawByteValue(v));
        return 1;
    }
    const int b = Cp1252Byte(v);
    if (b < 0) return 0;
    out[0] = static_cast<char>(b);
    return 1;
}

}  // namespace

TextChar Cp932SingleChar(uint8_t b) { return Tables().singles[b]; }

const TextChar* Cp932SingleTable() { return Tables().singles; }
const TextChar* UnicodeCharTable() { return BmpChars(); }
const TextChar* Cp932PairTable() { return Tables().pairs.get(); }

TextChar Cp932PairChar(uint8_t lead, uint8_t second) {
    if (!IsSjisLeadByte(lead)) return MakeChar(RawPair(lead, second), 2);
    return Tables().pairs[LeadRow(lead) * 256 + second];
}

uint16_t Cp932CodeOf(char32_t cp) { return cp < 0x10000 ? Tables().codes[cp] : 0; }

int EncodeCp932Char(TextChar c, char out[2]) {
    const char32_t v = CharValue(c);
    if (IsRawByte(v)) {
        out[0] = static_cast<char>(RawByteValue(v));
        return 1;
    }
    if (IsRawPair(v)) {
        out[0] = static_cast<char>(RawPairLead(v));
        out[1] = static_cast<char>(RawPairSecond(v));
        return 2;
    }
    if (v == 0) {
        out[0] = 0;
        return 1;
    }
    const Cp932Tables& t = Tables();
    uint16_t code = v < 0x10000 ? t.codes[v] : 0;
    if (code == 0) return 0;
    if (const int variant = CharVariant(c); variant != 0) {
        auto it = std::lower_bound(t.duplicates.begin(), t.duplicates.end(), v,
                                   [](const Cp932Tables::Duplicates& d, char32_t x) { return d.codePoint < x; });
        if (it != t.duplicates.end() && it->codePoint == v && it->codes[variant] != 0)
            code = it->codes[variant];
    }
    if (code < 0x100) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    return 2;
}

bool IsBeyondCp932(TextChar c) {
    char bytes[2];
    return EncodeCp932Char(c, bytes) == 0;
}

TextString Cp932ToChars(std::string_view s) {
    TextString out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(s[i]);
        if (IsSjisLeadByte(b) && i + 1 < s.size() && static_cast<uint8_t>(s[i + 1]) >= 0x20) {
            out.push_back(Cp932PairChar(b, static_cast<uint8_t>(s[i + 1])));
            ++i;
        } else {
            out.push_back(Cp932SingleChar(b));
        }
    }
    return out;
}

std::string CharsToCp932(TextView chars) {
    std::string out;
    out.reserve(chars.size() * 2);
    for (TextChar c : chars) {
        char bytes[2];
        const int n = EncodeCp932Char(c, bytes);
        if (n == 0)
            out += '?';
        else
            out.append(bytes, static_cast<size_t>(n));
    }
    return out;
}

TextString BytesToChars(std::string_view bytes, uint8_t charSet) {
    if (charSet == kShiftJisCharSet) return Cp932ToChars(bytes);
    TextString out;
    out.reserve(bytes.size());
    for (char b : bytes) out.push_back(Cp1252Char(static_cast<uint8_t>(b)));
    return out;
}

std::string CharsToBytes(TextView chars, uint8_t charSet) {
    if (charSet == kShiftJisCharSet) return CharsToCp932(chars);
    std::string out;
    out.reserve(chars.size());
    for (TextChar c : chars) {
        char b[1];
        out += EncodeCp1252Char(c, b) ? b[0] : '?';
    }
    return out;
}

TextChar Cp1252Char(uint8_t b) {
    if (b < 0x20) return b;
    return MakeChar(Cp1252CodePoint(b), 1);
}

int UnicodeCells(char32_t cp) { return Tables().CellsOf(cp); }

TextChar UnicodeChar(char32_t cp) {
    if (cp < 0x10000) return BmpChars()[cp];
    if (cp > 0x10FFFF) return MakeChar(0xFFFD, 1);
    return MakeChar(cp, TableCells(cp));
}

TextString Utf8ToChars(std::string_view utf8) {
    TextString out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Char ch = DecodeUtf8Char(utf8.substr(i));
        if (ch.code == 0xFFFD && !(ch.length == 3 && utf8.substr(i, 3) == "\xEF\xBF\xBD"))
            out.push_back(MakeChar(RawByte(static_cast<uint8_t>(utf8[i])), 1));
        else
            out.push_back(UnicodeChar(ch.code));
        i += ch.length;
    }
    return out;
}

std::string CharsToUtf8(TextView chars) {
    std::string out;
    out.reserve(chars.size() * 3);
    for (TextChar c : chars) {
        const char32_t v = CharValue(c);
        AppendUtf8(out, v > 0x10FFFF ? 0xFFFD : v);
    }
    return out;
}

std::u16string CharsToUtf16(TextView chars) {
    std::u16string out;
    out.reserve(chars.size());
    for (TextChar c : chars) {
        const char32_t v = CharValue(c);
        if (IsRawPair(v)) {
            out += u'\uFFFD';
            const uint8_t second = RawPairSecond(v);
            if (!IsSjisTrailByte(second)) {
                const char32_t alone = CharValue(Cp932SingleChar(second));
                out += IsRawByte(alone) ? u'\uFFFD' : static_cast<char16_t>(alone);
            }
        } else if (v > 0x10FFFF) {
            out += u'\uFFFD';
        } else if (v >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(v);
        }
    }
    return out;
}

std::string QuoteChars(TextView chars, uint8_t charSet) {
    std::string out = "\"";
    std::string bytes;
    auto flush = [&] {
        if (bytes.empty()) return;
        const std::string quoted = Quote(bytes);
        out.append(quoted, 1, quoted.size() - 2);
        bytes.clear();
    };
    for (TextChar c : chars) {
        char b[2];
        // The yen sign and the overline that CP932 writes as 0x5C and 0x7E list as themselves,
        // so that a listing tells them from the backslash and the tilde.
        const char32_t v = CharValue(c);
        const bool own = charSet == kShiftJisCharSet && (v == 0x00A5 || v == 0x203E);
        const int n = own ? 0 : charSet == kShiftJisCharSet ? EncodeCp932Char(c, b) : EncodeCp1252Char(c, b);
        if (n > 0) {
            bytes.append(b, static_cast<size_t>(n));
            continue;
        }
        flush();
        char escape[16];
        std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(CharValue(c)));
        out += escape;
    }
    flush();
    out += '"';
    return out;
}

}  // namespace lumeko
