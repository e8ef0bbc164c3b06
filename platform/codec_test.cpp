// Tests of the CP932 and Windows-1252 codec: Windows' mappings for the characters Japanese
// text depends on, and what happens to bytes and characters that have no mapping.
#include "platform/codec.h"

#include <gtest/gtest.h>

#include <string>

namespace lumeko {
namespace {

struct RoundTrip {
    const char* what;
    const char* utf8;
    const char* cp932;
};

// Characters that convert both ways, with CP932 (Windows) rather than plain Shift-JIS
// mappings where the two differ.
const RoundTrip kRoundTrips[] = {
    {"ASCII, backslash and tilde kept", "A z 0 ~\\!", "A z 0 ~\\!"},
    {"hiragana", "あいう", "\x82\xA0\x82\xA2\x82\xA4"},
    {"katakana", "アン", "\x83\x41\x83\x93"},
    {"kanji", "日本語漢字", "\x93\xFA\x96\x7B\x8C\xEA\x8A\xBF\x8E\x9A"},
    {"ideographic space and full stop", "\u3000。", "\x81\x40\x81\x42"},
    {"half-width katakana", "｡ｱﾝﾟ", "\xA1\xB1\xDD\xDF"},
    {"fullwidth tilde for 0x8160 (wave dash)", "\uFF5E", "\x81\x60"},
    {"horizontal bar for 0x815C", "\u2015", "\x81\x5C"},
    {"parallel to for 0x8161", "\u2225", "\x81\x61"},
    {"fullwidth hyphen-minus for 0x817C", "\uFF0D", "\x81\x7C"},
    {"NEC special: circled digit one", "①⑳", "\x87\x40\x87\x53"},
    {"NEC special: roman numeral one, parenthesised kabushiki", "Ⅰ㈱", "\x87\x54\x87\x8A"},
    {"mixed line", "第1章 ｶﾅ", "\x91\xE6" "1\x8F\xCD \xB6\xC5"},
};

TEST(Codec, RoundTripsCp932AndUtf8) {
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932);
    }
}

TEST(Codec, Utf8ToCp932TakesUnicodeVariantsOfCp932Characters) {
    // Text typed or pasted as JIS-style Unicode still reaches its CP932 code.
    EXPECT_EQ(Utf8ToCp932("\u301C"), "\x81\x60");  // WAVE DASH
    // The small roman numeral exists twice in CP932; the IBM extension code is the one used.
    EXPECT_EQ(Utf8ToCp932("\u2170"), "\xFA\x40");
    EXPECT_EQ(Cp932ToUtf8("\xFA\x40"), "\u2170");
    EXPECT_EQ(Cp932ToUtf8("\xEE\xEF"), "\u2170");  // the NEC-selected copy reads the same
}

TEST(Codec, UnmappableUtf8BecomesQuestionMark) {
    EXPECT_EQ(Utf8ToCp932("A\U0001F600B"), "A?B");           // an emoji: one '?' for 4 bytes
    EXPECT_EQ(Utf8ToCp932("\U0001F600\U0001F600"), "??");
    EXPECT_EQ(Utf8ToCp932("x\xFFy"), "x?y");                 // a byte that starts nothing
    EXPECT_EQ(Utf8ToCp932("\xE3\x81"), "??");                // a sequence cut short
    EXPECT_EQ(Utf8ToCp932("あ\xC3"), "\x82\xA0?");
    EXPECT_EQ(Utf8ToCp932(""), "");
}

TEST(Codec, BadCp932BytesBecomeReplacementCharacters) {
    // A lone lead byte at the end of the text.
    EXPECT_EQ(Cp932ToUtf8("A\x82"), "A\uFFFD");
    EXPECT_EQ(Cp932ToUtf8("\x82"), "\uFFFD");
    // A lead byte before a byte that cannot be a trail byte: only the lead byte is lost.
    EXPECT_EQ(Cp932ToUtf8("\x82 X"), "\uFFFD X");
    // An unassigned pair costs one replacement, and the text after it survives.
    EXPECT_EQ(Cp932ToUtf8("\x85\x40Z"), "\uFFFDZ");
    // Bytes that are neither characters nor lead bytes.
    EXPECT_EQ(Cp932ToUtf8("\x80\xFD"), "\uFFFD\uFFFD");
    EXPECT_EQ(Cp932ToUtf8(std::string("\0A", 2)), std::string("\0A", 2));
}

TEST(Codec, Cp1252) {
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\u20AC");
    EXPECT_EQ(Cp1252ToUtf8("\x85\x99\x9F"), "\u2026\u2122\u0178");
    EXPECT_EQ(Cp1252ToUtf8("\x81\x8D"), "\u0081\u008D");  // unassigned: the C1 controls
    EXPECT_EQ(Cp1252ToUtf8("A\xE9\xFF"), "A\u00E9\u00FF");
    EXPECT_EQ(Utf8ToCp1252("\u20AC\u00E9\u0178"), "\x80\xE9\x9F");
    EXPECT_EQ(Utf8ToCp1252("漢\U0001F600!"), "??" "!");
}

// Overlong forms, surrogates and code points beyond U+10FFFF are no characters: each of their
// bytes is replaced, as the reader's UTF-8 filter marks each of them. (An overlong "/" must never
// come out as "/".)
TEST(Codec, MalformedUtf8IsReplacedByteByByte) {
    struct Case {
        const char* utf8;
        const char* cp1252;
        const char* cp932;
    };
    const Case kCases[] = {
        {"\xC0\xAF", "??", "??"},                  // overlong "/"
        {"\xE0\x80\xAF", "???", "???"},            // overlong "/" in three bytes
        {"\xED\xA0\x80", "???", "???"},            // a surrogate
        {"\xF4\x90\x80\x80", "????", "????"},      // beyond U+10FFFF
        {"a\xEA\xB0\x80" "b", "a?b", "a?b"},     // a whole character neither has (U+AC00)
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
    }
}

TEST(Codec, Cp932ToUtf16CountsBytesPerCharacter) {
    struct Case {
        const char* what;
        std::string cp932;
        std::u16string utf16;
        std::string counts;
    };
    const Case cases[] = {
        {"mixed widths", "A\x82\xA0\xB1\x87\x40", u"Aあｱ①", "\1\2\1\2"},
        {"lone lead byte at the end", "A\x82", u"A\uFFFD", "\1\1"},
        {"lead byte before a non-trail byte", "\x82 X", u"\uFFFD X", "\1\1\1"},
        {"unassigned pair", "\x85\x40!", u"\uFFFD!", "\2\1"},
        {"backslash and tilde", "\\~", u"\\~", "\1\1"},
        {"empty", "", u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string counts = "stale";
        EXPECT_EQ(Cp932ToUtf16(c.cp932, &counts), c.utf16);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(Cp932ToUtf16(c.cp932), c.utf16);  // the counts are optional
    }
}

}  // namespace
}  // namespace lumeko
