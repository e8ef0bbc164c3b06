// The UTF-8 filter on its own: CP932 forms, user-defined codes for wide characters, ASCII forms,
// malformed bytes one mark each, sequences cut between calls, and the counts.
#include "text/utf8_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/utf8_decoded.h"

namespace lumeko {
namespace {

using test::Decoded;
using test::TakeProblems;

// Decodes the input in pieces of `piece` bytes (0: at once).
Decoded Decode(std::string_view in, UserCharTable* table, size_t piece = 0) {
    Utf8Decoder d;
    Decoded r;
    if (piece == 0) piece = in.size() ? in.size() : 1;
    for (size_t at = 0; at < in.size(); at += piece) {
        size_t n = std::min(piece, in.size() - at);
        std::vector<uint8_t> out(MaxUtf8Output(n));
        size_t got = DecodeUtf8(d, table, reinterpret_cast<const uint8_t*>(in.data()) + at, n,
                                false, out.data());
        r.bytes.append(reinterpret_cast<const char*>(out.data()), got);
    }
    uint8_t tail[MaxUtf8Output(0)];
    r.bytes.append(reinterpret_cast<const char*>(tail), DecodeUtf8(d, table, nullptr, 0, true, tail));
    TakeProblems(r, d);
    return r;
}

const std::string kGeta = "\x81\xAC";

TEST(Utf8Filter, DecodesToCp932AndMarksWhatItCannotPrint) {
    struct Case {
        const char* name;
        std::string in;
        Decoded out;
    } cases[] = {
        {"ASCII", "ab c\r\n", {"ab c\r\n"}},
        {"kana and kanji", "あ漢", {"\x82\xA0\x8A\xBF"}},
        {"half-width katakana", "ｱ", {"\xB1"}},
        {"a byte-order mark at the start is dropped", "\xEF\xBB\xBF" "a", {"a"}},
        {"one later is not", "a\xEF\xBB\xBF", {"a" + kGeta, 1, 0, 1}},
        {"fullwidth tilde and the wave dash of JIS text", "～〜", {"\x81\x60\x81\x60"}},
        {"minus sign and double vertical line", "−‖", {"\x81\x7C\x81\x61"}},
        {"yen sign", "¥", {"\x5C"}},
        {"accented letters print without their marks", "café", {"cafe", 1, 0, 3}},
        {"ligatures and sharp s", "ÆœßĲ", {"AEoessIJ", 4, 0, 0}},
        {"fractions and signs", "½©€", {"1/2(C)EUR", 3, 0, 0}},
        {"combining marks over a letter", "e\xCC\x81", {"e", 1, 0, 1}},
        {"a narrow character with no ASCII form", "Ω̈", {"\x83\xB6", 1, 0, 2}},
        {"Greek CP932 has", "αβ", {"\x83\xBF\x83\xC0"}},
        {"an invalid byte", "a\xFF" "b", {"a" + kGeta + "b", 0, 1, 1}},
        {"a lead byte before ASCII", "\xC3(", {kGeta + "(", 0, 1, 0}},
        {"a sequence cut by the end", "a\xE3\x81", {"a" + kGeta + kGeta, 0, 2, 1}},
        {"an overlong form", "\xC0\xAF", {kGeta + kGeta, 0, 2, 0}},
        {"a surrogate", "\xED\xA0\x80", {kGeta + kGeta + kGeta, 0, 3, 0}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {kGeta + kGeta + kGeta + kGeta, 0, 4, 0}},
        {"a continuation byte alone", "\x80", {kGeta, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        UserCharTable table;
        EXPECT_EQ(Decode(c.in, &table), c.out) << c.name;
        // The same in pieces of one and two bytes.
        EXPECT_EQ(Decode(c.in, &table, 1), c.out) << c.name << ", byte by byte";
        EXPECT_EQ(Decode(c.in, &table, 2), c.out) << c.name << ", two bytes at a time";
    }
}

TEST(Utf8Filter, WideCharactersCp932LacksGetUserDefinedCodesOfTheDocument) {
    UserCharTable table;
    // 𩸽 (JIS X 0213, beyond the BMP), 鷗 (JIS X 0213 in the BMP), an emoji, 𩸽 again.
    Decoded d = Decode("𩸽鷗😀𩸽", &table);
    EXPECT_EQ(d, (Decoded{"\xF0\x40\xF0\x41\xF0\x42\xF0\x40"}));
    EXPECT_EQ(table.CodePointOf(0xF040), U'\U00029E3D');
    EXPECT_EQ(table.CodePointOf(0xF041), U'\u9DD7');
    EXPECT_EQ(table.CodePointOf(0xF042), U'\U0001F600');
    // Without a table, or once all 1880 codes are taken, they print as "〓" and are counted.
    EXPECT_EQ(Decode("😀", nullptr), (Decoded{kGeta, 1, 0, 0}));
    UserCharTable full;
    for (char32_t c = 0x4E00; full.Size() < kUserCodeCount; ++c) full.CodeFor(0x20000 + c);
    EXPECT_EQ(Decode("a😀", &full), (Decoded{"a" + kGeta, 1, 0, 1}));
}

TEST(Utf8Filter, WideAndAsciiForms) {
    EXPECT_TRUE(IsWideCodePoint(U'漢'));
    EXPECT_TRUE(IsWideCodePoint(U'\U0001F363'));
    EXPECT_TRUE(IsWideCodePoint(U'\U00020BB7'));
    EXPECT_TRUE(IsWideCodePoint(U'가'));
    EXPECT_FALSE(IsWideCodePoint(U'é'));
    EXPECT_FALSE(IsWideCodePoint(U'Ω'));
    EXPECT_FALSE(IsWideCodePoint(U'ｱ'));
    EXPECT_STREQ(AsciiFormOf(U'Ł'), "L");
    EXPECT_STREQ(AsciiFormOf(U'ÿ'), "y");
    EXPECT_EQ(AsciiFormOf(U'Ω'), nullptr);
}

}  // namespace
}  // namespace lumeko
