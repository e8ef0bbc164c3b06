// Per-document user-defined codes and the Unicode to CP932 table.
#include "platform/user_chars.h"

#include <memory>

#include "platform/codec.h"

namespace lumeko {

uint16_t UserCodeAt(int index) {
    int lead = 0xF0 + index / 188;
    int trail = index % 188;
    trail += trail < 0x3F ? 0x40 : 0x41;  // 0x7F is no trail byte
    return static_cast<uint16_t>((lead << 8) | trail);
}

int UserCodeIndex(uint16_t code) {
    int lead = code >> 8;
    int trail = code & 0xFF;
    if (lead < 0xF0 || lead > 0xF9 || trail < 0x40 || trail > 0xFC || trail == 0x7F) return -1;
    return (lead - 0xF0) * 188 + (trail < 0x7F ? trail - 0x40 : trail - 0x41);
}

uint16_t UserCharTable::CodeFor(char32_t codePoint) {
    auto found = codes_.find(codePoint);
    if (found != codes_.end()) return found->second;
    if (points_.size() >= static_cast<size_t>(kUserCodeCount)) return 0;
    uint16_t code = UserCodeAt(static_cast<int>(points_.size()));
    points_.push_back(codePoint);
    codes_.emplace(codePoint, code);
    return code;
}

char32_t UserCharTable::CodePointOf(uint16_t code) const {
    int index = UserCodeIndex(code);
    return index >= 0 && static_cast<size_t>(index) < points_.size() ? points_[index] : 0;
}

char32_t UserCharTable::CodePointOfUnit(char16_t unit) const {
    size_t index = static_cast<size_t>(unit - kUserAreaFirstUnit);
    return unit >= kUserAreaFirstUnit && index < points_.size() ? points_[index] : 0;
}

void UserCharTable::Clear() {
    points_.clear();
    codes_.clear();
    document.clear();
    problemsTold = false;
}

namespace {

// CP932 forms of the BMP, made by converting every CP932 code once; later entries never replace
// earlier ones, so where CP932 has two codes for one character (the NEC and IBM duplicates)
// the first in code order is used, as conversion to CP932 does.
struct Cp932Table {
    std::unique_ptr<uint16_t[]> bmp = std::make_unique<uint16_t[]>(0x10000);
    Cp932Table() {
        auto put = [&](uint16_t code, std::string_view bytes) {
            std::u16string units = Cp932ToUtf16(bytes);
            if (units.size() != 1 || units[0] == 0xFFFD) return;
            if (bmp[units[0]] == 0) bmp[units[0]] = code;
        };
        for (int b = 0x01; b < 0x100; ++b) {
            if (IsSjisLeadByte(static_cast<uint8_t>(b))) continue;
            char c = static_cast<char>(b);
            put(static_cast<uint16_t>(b), std::string_view(&c, 1));
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsSjisLeadByte(static_cast<uint8_t>(lead))) continue;
            if (lead >= 0xF0 && lead <= 0xF9) continue;  // the user-defined area stays free
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (!IsSjisTrailByte(static_cast<uint8_t>(trail))) continue;
                char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                put(static_cast<uint16_t>((lead << 8) | trail), std::string_view(pair, 2));
            }
        }
        // Characters CP932 has only under another code point, as JIS and EUC-JP text
        // converted to Unicode writes them (the same glyphs).
        struct Alias {
            char16_t from, to;
        };
        static constexpr Alias kAliases[] = {
            {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x00A2, 0xFFE0},
            {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2014, 0x2015}, {0x00A6, 0xFFE4},
            // The yen sign and overline of JIS X 0201, which CP932 keeps at 0x5C and 0x7E.
            {0x00A5, 0x005C}, {0x203E, 0x007E},
        };
        for (const Alias& a : kAliases)
            if (bmp[a.from] == 0) bmp[a.from] = bmp[a.to];
        bmp[0] = 0;
    }
};

const Cp932Table& Table() {
    static const Cp932Table table;
    return table;
}

}  // namespace

const uint16_t* Cp932BmpTable() { return Table().bmp.get(); }

uint16_t Cp932Of(char32_t codePoint) {
    if (codePoint >= 0x10000) return 0;
    return Table().bmp[codePoint];
}

}  // namespace lumeko
