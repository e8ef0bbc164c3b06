// Characters and the encodings: the cells of each class of character, its CP932 form and its
// listing, and round trips of every CP932 code and of UTF-8 through the character unit.
#include "platform/codec_chars.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codec.h"
#include "platform/logfont.h"
#include "platform/text_char.h"
#include "platform/utf8.h"

namespace lumeko {
namespace {

TEST(CodecChars, EachClassOfCharacterHasItsCellsFormAndListing) {
    struct Case {
        const char* what;
        std::string utf8;  // one character
        int cells;
        std::string cp932;  // empty: CP932 lacks it
        const char* listed;
    } cases[] = {
        {"ASCII", "A", 1, "A", R"("A")"},
        {"a backslash", "\\", 1, "\\", R"("\\")"},
        {"half-width katakana", "ｱ", 1, "\xB1", R"("\xb1")"},
        {"a kanji", "日", 2, "\x93\xFA", R"("\x93\xfa")"},
        {"a full-width letter", "Ａ", 2, "\x82\x60", R"("\x82`")"},
        {"a Latin-1 letter", "é", 1, "", R"("\u{00E9}")"},
        {"sharp s", "ß", 1, "", R"("\u{00DF}")"},
        {"the euro sign", "€", 1, "", R"("\u{20AC}")"},
        // CP932 writes them as 0x5C and 0x7E, but a listing tells them from \ and ~.
        {"the yen sign", "¥", 1, "\\", R"("\u{00A5}")"},
        {"the overline", "‾", 1, "~", R"("\u{203E}")"},
        {"Greek CP932 has", "α", 2, "\x83\xBF", R"("\x83\xbf")"},
        {"Greek CP932 lacks", "ά", 2, "", R"("\u{03AC}")"},
        {"Cyrillic CP932 has", "Ж", 2, "\x84\x47", R"("\x84G")"},
        {"Cyrillic CP932 lacks", "ѓ", 2, "", R"("\u{0453}")"},
        {"Hangul", "한", 2, "", R"("\u{D55C}")"},
        {"a kanji beyond CP932", "鷗", 2, "", R"("\u{9DD7}")"},
        {"beyond the Basic Multilingual Plane", "𩸽", 2, "", R"("\u{29E3D}")"},
        {"a combining mark", "\xCC\x81", 0, "", R"("\u{0301}")"},
        {"an emoji", "😀", 2, "", R"("\u{1F600}")"},
        // JIS and EUC-JP text converted to Unicode writes these; CP932 has the same glyphs.
        {"the wave dash", "〜", 2, "\x81\x60", R"("\x81`")"},
        {"the minus sign", "−", 2, "\x81\x7C", R"("\x81|")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextString chars = Utf8ToChars(c.utf8);
        ASSERT_EQ(chars.size(), 1u);
        EXPECT_EQ(CharCells(chars[0]), c.cells);
        EXPECT_EQ(UnicodeCells(CharValue(chars[0])), c.cells);
        char bytes[2];
        const int n = EncodeCp932Char(chars[0], bytes);
        EXPECT_EQ(std::string(bytes, static_cast<size_t>(n)), c.cp932);
        EXPECT_EQ(IsBeyondCp932(chars[0]), c.cp932.empty());
        EXPECT_EQ(QuoteChars(chars, kShiftJisCharSet), c.listed);
        EXPECT_EQ(CharsToUtf8(chars), c.utf8);
    }
}

// Every CP932 code of two bytes, every byte alone and a lead byte without its second byte come
// back byte for byte, the duplicate codes of NEC and IBM each as itself.
TEST(CodecChars, EveryCp932CodeComesBackAsItsBytes) {
    int pairs = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsSjisLeadByte(static_cast<uint8_t>(lead))) continue;
        for (int second = 0x20; second <= 0xFF; ++second) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(second)};
            const TextString chars = Cp932ToChars(bytes);
            ASSERT_EQ(chars.size(), 1u) << lead << " " << second;
            EXPECT_EQ(CharCells(chars[0]), 2);
            ASSERT_EQ(CharsToCp932(chars), bytes) << std::hex << lead << " " << second;
            ++pairs;
        }
        const std::string alone{static_cast<char>(lead)};
        EXPECT_EQ(CharsToCp932(Cp932ToChars(alone)), alone);
        EXPECT_EQ(CharCells(Cp932ToChars(alone)[0]), 1) << "a lone lead byte is one cell";
    }
    EXPECT_EQ(pairs, 60 * 224);
    for (int b = 0; b < 0x100; ++b) {
        if (IsSjisLeadByte(static_cast<uint8_t>(b))) continue;
        const std::string bytes{static_cast<char>(b)};
        const TextString chars = Cp932ToChars(bytes);
        ASSERT_EQ(chars.size(), 1u);
        EXPECT_EQ(CharCells(chars[0]), b < 0x20 ? 0 : 1) << b;
        EXPECT_EQ(CharsToCp932(chars), bytes) << b;
    }
    // ∵ at its JIS code, its NEC code and its IBM code: one character, three forms.
    const TextString because = Cp932ToChars("\x81\xE6\x87\x9A\xFA\x5B");
    ASSERT_EQ(because.size(), 3u);
    EXPECT_EQ(CharValue(because[0]), U'∵');
    EXPECT_EQ(CharValue(because[1]), U'∵');
    EXPECT_EQ(CharValue(because[2]), U'∵');
    EXPECT_EQ(CharsToCp932(because), "\x81\xE6\x87\x9A\xFA\x5B");
}

// The built-in table of the two-byte characters reads every pair as the system's iconv does
// (the codec converts whole texts through it): the same character, or a raw pair where iconv
// has none; and each character's code is the first pair that reads as it.
TEST(CodecChars, TheTwoByteTableAgreesWithIconv) {
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsSjisLeadByte(static_cast<uint8_t>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsSjisTrailByte(static_cast<uint8_t>(trail))) continue;
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = Cp932ToUtf8(bytes);
            const Utf8Char u = DecodeUtf8Char(utf8);
            const bool none = u.length != utf8.size() || u.code == 0xFFFD || u.code >= 0x10000;
            const char32_t v = CharValue(Cp932PairChar(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)));
            if (none) {
                EXPECT_EQ(v, RawPair(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail))) << std::hex << lead << " " << trail;
                continue;
            }
            ++characters;
            ASSERT_EQ(v, u.code) << std::hex << lead << " " << trail;
            const uint16_t first = Cp932CodeOf(u.code);
            EXPECT_LE(first, lead << 8 | trail) << std::hex << lead << " " << trail;
            EXPECT_EQ(Cp932ToUtf8(std::string{static_cast<char>(first >> 8), static_cast<char>(first & 0xFF)}), utf8);
        }
    }
    EXPECT_GT(characters, 9000);
}

// The table of the Basic Multilingual Plane gives each character the cells the rules give it.
TEST(CodecChars, TheUnicodeTableGivesEachCharacterItsCells) {
    const TextChar* table = UnicodeCharTable();
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        const TextChar expected = cp >= 0xD800 && cp <= 0xDFFF ? MakeChar(0xFFFD, 1) : MakeChar(cp, UnicodeCells(cp));
        ASSERT_EQ(table[cp], expected) << std::hex << static_cast<unsigned>(cp);
    }
}

TEST(CodecChars, TextForTheDevices) {
    // Beyond the Basic Multilingual Plane as a surrogate pair; a raw byte as U+FFFD; the
    // Shift-JIS backslash and tilde as themselves, the yen sign and overline too.
    EXPECT_EQ(CharsToUtf16(Utf8ToChars("a𩸽")), u"a\U00029E3D");
    EXPECT_EQ(CharsToUtf16(Cp932ToChars("\x81")), u"\uFFFD");
    EXPECT_EQ(CharsToUtf16(Cp932ToChars("\\~")), u"\\~");
    // CP932's backslash and tilde keep the mark of their JIS X 0201 look; those of other text
    // are the ASCII characters themselves. Both are the same characters to everything else.
    const TextString sjis = Cp932ToChars("\\~");
    const TextString utf8 = Utf8ToChars("\\~");
    EXPECT_TRUE(IsJisRomanForm(sjis[0]) && IsJisRomanForm(sjis[1]));
    EXPECT_FALSE(IsJisRomanForm(utf8[0]) || IsJisRomanForm(utf8[1]));
    EXPECT_EQ(CharValue(sjis[0]), CharValue(utf8[0]));
    EXPECT_EQ(CharsToCp932(sjis), "\\~");
    EXPECT_EQ(CharsToCp932(utf8), "\\~");
    EXPECT_EQ(CharsToUtf16(Utf8ToChars("¥‾")), u"¥‾");
    // Windows-1252: every byte a character of its own.
    const TextString latin = BytesToChars("\x80\xE9", 0);
    EXPECT_EQ(CharsToUtf8(latin), "€é");
    EXPECT_EQ(CharsToBytes(latin, 0), "\x80\xE9");
    EXPECT_EQ(QuoteChars(latin, 0), R"("\x80\xe9")");
    EXPECT_EQ(CharsToBytes(Utf8ToChars("日"), 0), "?");
}

}  // namespace
}  // namespace lumeko
