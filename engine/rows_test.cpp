// Row assembly: rows built from small texts under the layout settings, the faults that could
// leave a row empty for ever, and bad settings and input.
#include "engine/rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/codec.h"
#include "platform/codec_chars.h"

namespace lumeko {
namespace {

std::string J(std::string_view utf8) { return Utf8ToCp932(utf8); }

// Widths by byte: 'i' and '.' 1, 'W' 3, other single bytes 2, a double-byte character 4.
class TableMeasurer final : public TextMeasurer {
public:
    Extent TextExtent(TextView chars) override {
        const std::string cp932 = CharsToCp932(chars);
        const std::string_view bytes = cp932;
        int cx = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < bytes.size()) {
                cx += 4;
                ++i;
            } else if (c == 'i' || c == '.') {
                cx += 1;
            } else if (c == 'W') {
                cx += 3;
            } else {
                cx += 2;
            }
        }
        ++calls;
        return {cx, 4};
    }
    int calls = 0;
};

struct Row {
    RowEnd end;
    int width;
    int gaps;
    std::string text;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
    static const char* kEnds[] = {"LF", "FF", "EOT", "FULL"};
    std::string shown;
    for (unsigned char c : r.text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += hex;
        }
    }
    return os << kEnds[static_cast<int>(r.end)] << " " << r.width << " " << r.gaps << " \""
              << shown << "\"";
}

class TempFile {
public:
    explicit TempFile(std::string_view bytes) {
        static int counter = 0;
        path_ = std::filesystem::path(testing::TempDir()) /
                ("rows_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() { std::filesystem::remove(path_); }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

constexpr int kRowLimit = 20000;   // a pass that runs longer is taken to loop for ever

// One counting pass over the text: rows until the text has ended and a row has no width.
std::vector<Row> Pass(std::string_view input, const StyleValues& style, int targetWidth = 0,
                      TextMeasurer* measurer = nullptr) {
    TableMeasurer table;
    TextMeasurer& m = measurer ? *measurer : table;
    TempFile file(input);
    TextReader reader;
    EXPECT_TRUE(ResetReader(reader, file.Path().c_str(), style));
    RowState row;
    ResetRowPass(row);
    std::vector<Row> rows;
    for (int n = 0; n < kRowLimit; ++n) {
        AssembleRow(row, reader, style, m, targetWidth);
        EXPECT_EQ(row.buffer[static_cast<size_t>(row.length)], '\0');
        if (reader.EndOfText && row.width == 0) break;
        rows.push_back({row.endKind, row.width, row.gaps, CharsToBytes(RowText(row), style.TextFont.lfCharSet)});
    }
    EXPECT_TRUE(reader.EndOfText) << "the pass did not end";
    Close(reader);
    return rows;
}

struct Case {
    const char* name;
    std::function<void(StyleValues&)> settings;
    std::string input;
    std::vector<Row> rows;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RowCases : public testing::TestWithParam<Case> {};

TEST_P(RowCases, BuildsTheRows) {
    const Case& c = GetParam();
    StyleValues style = DefaultStyleValues(0, "");
    // The cases are CP932 bytes: a few of them alone would be found to be Windows-1252.
    style.InputEncoding = kInputEncodingFilters;
    c.settings(style);
    EXPECT_EQ(Pass(c.input, style), c.rows);
}

constexpr RowEnd LF = RowEnd::LineFeed, FF = RowEnd::FormFeed, EOT = RowEnd::EndOfText,
                 FULL = RowEnd::Full;

auto Width(int w) {
    return [w](StyleValues& s) { s.Width = w; };
}
auto WrapWidth(int w) {
    return [w](StyleValues& s) { s.Width = w, s.WordWrapping = 1; };
}
auto KinsokuWidth(int w) {
    return [w](StyleValues& s) { s.Width = w, s.Kinsoku = 1; };
}

INSTANTIATE_TEST_SUITE_P(
    Breaking, RowCases,
    testing::Values(
        Case{"cut at the width", Width(10), "abcdefghijkl\n",
             {{FULL, 10, 0, "abcdefghij"}, {LF, 2, 0, "kl"}}},
        Case{"wrap drops the blank at the break", WrapWidth(10), "abcde fg hijklm\n",
             {{FULL, 8, 1, "abcde fg"}, {LF, 6, 0, "hijklm"}}},
        Case{"wrap gives up on a long word part", WrapWidth(10), "abcde fghijklmn\n",
             {{FULL, 10, 1, "abcde fghi"}, {LF, 5, 0, "jklmn"}}},
        Case{"wrap after a hyphen", WrapWidth(10), "abcdef-ghijk\n",
             {{FULL, 7, 0, "abcdef-"}, {LF, 5, 0, "ghijk"}}},
        Case{"wrap before a double-byte character", WrapWidth(6), "abcdef" + J("あ") + "\n",
             {{FULL, 6, 0, "abcdef"}, {LF, 2, 0, J("あ")}}},
        // The second bytes of ぁ (0x82 0x9F) lie in the lead range: the word starts after the
        // last whole double-byte character, not after the first letter.
        Case{"wrap after a double-byte character", WrapWidth(12), J("ぁぁぁぁ") + "abcdef\n",
             {{FULL, 8, 0, J("ぁぁぁぁ")}, {LF, 6, 0, "abcdef"}}},
        Case{"blanks after a break are dropped", WrapWidth(5), "abcde   fg\n",
             {{FULL, 5, 0, "abcde"}, {LF, 2, 0, "fg"}}},
        Case{"full row then line feed keeps the next row's blanks",
             [](StyleValues& s) { s.Width = 5, s.WordWrapping = 1, s.Kinsoku = 1; },
             "abcde\n  fg\n", {{LF, 5, 0, "abcde"}, {LF, 4, 2, "  fg"}}},
        Case{"full row then line feed without kinsoku", Width(5), "abcde\nfg\n",
             {{LF, 5, 0, "abcde"}, {LF, 2, 0, "fg"}}},
        Case{"exactly full at the end of the text", WrapWidth(6), "abc de",
             {{FULL, 6, 1, "abc de"}}},
        Case{"double-byte characters fill the row", Width(4), J("あいう") + "\n",
             {{FULL, 4, 0, J("あい")}, {LF, 2, 0, J("う")}}},
        Case{"double-byte character in the last cell moves", Width(4), "abc" + J("あ") + "\n",
             {{FULL, 3, 0, "abc"}, {LF, 2, 0, J("あ")}}},
        Case{"kinsoku hangs a full stop", KinsokuWidth(4), J("あい。え") + "\n",
             {{FULL, 6, 0, J("あい。")}, {LF, 2, 0, J("え")}}},
        Case{"kinsoku hangs one mark only", KinsokuWidth(4), J("あい。」") + "\n",
             {{FULL, 6, 0, J("あい。")}, {LF, 2, 0, J("」")}}},
        Case{"kinsoku hangs a single-byte mark", KinsokuWidth(5), "abcde.f\n",
             {{FULL, 6, 0, "abcde."}, {LF, 1, 0, "f"}}},
        Case{"kinsoku moves an opening bracket", KinsokuWidth(4), J("あ「い") + "\n",
             {{FULL, 2, 0, J("あ")}, {LF, 4, 0, J("「い")}}},
        Case{"kinsoku off leaves the bracket", Width(4), J("あ「い") + "\n",
             {{FULL, 4, 0, J("あ「")}, {LF, 2, 0, J("い")}}}));

// A byte of one cell (a lead byte whose second byte was taken off or never came) is a
// character of its own for every walk back over the row; the JLREQ rules never part the
// characters of an inseparable pair and never leave an opening bracket at a row's end.
auto ShiftJis(std::function<void(StyleValues&)> more) {
    return [more](StyleValues& s) {
        s.InputEncoding = kInputEncodingFilters;
        more(s);
    };
}

INSTANTIATE_TEST_SUITE_P(
    WalkBack, RowCases,
    testing::Values(
        Case{"word wrap after a lead byte left alone by a backspace", ShiftJis(WrapWidth(10)),
             "abcde\x83i\x81h\b6qr", {{FULL, 7, 0, "abcde\x83i"}, {EOT, 4, 0, "\x81" "6qr"}}},
        Case{"word wrap after a lead byte before a dropped tab",
             ShiftJis([](StyleValues& s) { s.Width = 10, s.WordWrapping = 1, s.TabStop = 0; }),
             "abcde\x83i\x81\t6qr", {{FULL, 7, 0, "abcde\x83i"}, {EOT, 4, 0, "\x81" "6qr"}}},
        Case{"an empty last row after a form feed and a CR LF is not made",
             ShiftJis([](StyleValues& s) { s.SkipCtrlZ = 1, s.LineNumber = 1; }),
             "a\r\n\f\r\n\x1a", {{LF, 1, 0, "   1: a"}}},
        Case{"nor after a form feed and a CR", ShiftJis([](StyleValues& s) { s.LineNumber = 1; }),
             "a\n\f\r", {{LF, 1, 0, "   1: a"}}},
        Case{"nor after a form feed and a NUL", ShiftJis([](StyleValues& s) { s.LineNumber = 1; }),
             std::string("a\n\f\0", 4), {{LF, 1, 0, "   1: a"}}},
        Case{"JLREQ push-out keeps the leaders together",
             ShiftJis([](StyleValues& s) { s.Width = 8, s.Kinsoku = 1, s.LineBreakRules = 1; }),
             J("あい……》’か"), {{FULL, 4, 0, J("あい")}, {FULL, 8, 0, J("……》’")}, {EOT, 2, 0, J("か")}}},
        Case{"JLREQ push-out keeps the dashes together",
             ShiftJis([](StyleValues& s) { s.Width = 8, s.Kinsoku = 1, s.LineBreakRules = 1; }),
             J("あい――》’か"), {{FULL, 4, 0, J("あい")}, {FULL, 8, 0, J("――》’")}, {EOT, 2, 0, J("か")}}},
        Case{"the width never parts two-dot leaders",
             ShiftJis([](StyleValues& s) { s.Width = 6, s.Kinsoku = 1, s.LineBreakRules = 1; }),
             J("あい‥‥う"), {{FULL, 4, 0, J("あい")}, {FULL, 6, 0, J("‥‥う")}}},
        Case{"JLREQ word wrap leaves no opening bracket at the row's end",
             ShiftJis([](StyleValues& s) {
                 s.Width = 10, s.Kinsoku = 1, s.WordWrapping = 1, s.LineBreakRules = 1;
             }),
             J("あいう「abcd"), {{FULL, 6, 0, J("あいう")}, {EOT, 6, 0, J("「abcd")}}}));

INSTANTIATE_TEST_SUITE_P(
    Characters, RowCases,
    testing::Values(
        Case{"tab at width 3", Width(80), "abc\tX\n", {{LF, 9, 0, "abc     X"}}},
        Case{"tab at a tab stop", Width(80), "abcdefgh\tX\n",
             {{LF, 17, 0, "abcdefgh        X"}}},
        Case{"tab stop 0 drops tabs", [](StyleValues& s) { s.TabStop = 0; }, "a\tb\n",
             {{LF, 2, 0, "ab"}}},
        Case{"tab blanks count as gaps under justification",
             [](StyleValues& s) { s.Justification = 1, s.TabStop = 4; }, "a\tb\n",
             {{LF, 5, 3, "a   b"}}},
        Case{"backspace removes the last byte", Width(80), "\bab\bc\n", {{LF, 2, 0, "ac"}}},
        Case{"backspace at the start keeps the prefix", [](StyleValues& s) { s.LineNumber = 1; },
             "\bx\n", {{LF, 1, 0, "   1: x"}}},
        Case{"control bytes and NUL are not printed", Width(80), std::string("a\0b\x1b\rc\n", 7),
             {{LF, 3, 0, "abc"}}},
        Case{"form feed, and form feed with line feed",
             [](StyleValues& s) { s.LineNumber = 1; }, "ab\fcd\n\f\nef",
             {{FF, 2, 0, "   1: ab"}, {LF, 2, 0, "   1: cd"}, {FF, 0, 0, "   2: "},
              {EOT, 2, 0, "   3: ef"}}},
        Case{"logical line numbers on a wrapped line",
             [](StyleValues& s) { s.Width = 5, s.LineNumber = 1; }, "abcdefg\nhi\n",
             {{FULL, 5, 0, "   1: abcde"}, {LF, 2, 0, "      fg"}, {LF, 2, 0, "   2: hi"}}},
        Case{"printed row numbers", [](StyleValues& s) { s.Width = 5, s.LineNumber = 2; },
             "abcdefg\nhi\n",
             {{FULL, 5, 0, "   1: abcde"}, {LF, 2, 0, "   2: fg"}, {LF, 2, 0, "   3: hi"}}},
        Case{"single-byte font takes lead bytes as characters",
             [](StyleValues& s) { s.Width = 3, s.TextFont.lfCharSet = 0; }, "\x82\xa0\x82\xa2",
             {{FULL, 3, 0, "\x82\xa0\x82"}, {EOT, 1, 0, "\xa2"}}}));

INSTANTIATE_TEST_SUITE_P(
    Faults, RowCases,
    testing::Values(
        // A double-byte character wider than the row stays on it instead of being pushed back
        // in front of an empty row again and again.
        Case{"double-byte character on a one-cell row", Width(1), J("あ") + "a\n",
             {{FULL, 2, 0, J("あ")}, {LF, 1, 0, "a"}}},
        Case{"opening bracket alone on a full row", KinsokuWidth(1), "(a\n",
             {{FULL, 1, 0, "("}, {LF, 1, 0, "a"}}},
        Case{"double-byte opening bracket alone on a full row", KinsokuWidth(2),
             J("「あ") + "\n", {{FULL, 2, 0, J("「")}, {LF, 2, 0, J("あ")}}},
        // A lead byte left alone (a backspace took its second byte, or a tab came before it)
        // is a character of one cell: the characters after it are told apart from it on.
        Case{"kinsoku after a backspaced double-byte character", KinsokuWidth(4),
             "x\x82\xa0\b\x81\x75y", {{FULL, 2, 0, "x\x82"}, {EOT, 3, 0, "\x81\x75y"}}},
        Case{"kinsoku after a lone lead byte before a dropped tab",
             [](StyleValues& s) { s.Width = 3, s.Kinsoku = 1, s.TabStop = 0; },
             "\x82\t\x81\x75y", {{FULL, 1, 0, "\x82"}, {FULL, 3, 0, "\x81\x75y"}}},
        Case{"the last cell after a backspaced double-byte character", Width(4),
             "\x82\xa0\b\x88\x9f\x82\xa0",
             {{FULL, 3, 0, "\x82\x88\x9f"}, {EOT, 2, 0, "\x82\xa0"}}},
        Case{"word wrap after a backspaced double-byte character", WrapWidth(12),
             "\x82\xa0\b\x88\x9f\x88\x9f\x88\x9f\x88\x9f" "abcd\n",
             {{FULL, 9, 0, "\x82\x88\x9f\x88\x9f\x88\x9f\x88\x9f"}, {LF, 4, 0, "abcd"}}}));

INSTANTIATE_TEST_SUITE_P(
    BadInput, RowCases,
    testing::Values(
        Case{"width 0 puts one character on a row", Width(0), "ab" + J("あ") + "\n",
             {{FULL, 1, 0, "a"}, {FULL, 1, 0, "b"}, {LF, 2, 0, J("あ")}}},
        Case{"negative width", Width(-5), "ab\n", {{FULL, 1, 0, "a"}, {LF, 1, 0, "b"}}},
        Case{"lead byte at the end of the text", Width(80), "a\x82", {{EOT, 2, 0, "a\x82"}}},
        Case{"lead byte before a line feed", Width(80), "\x82\nb\n",
             {{LF, 1, 0, "\x82"}, {LF, 1, 0, "b"}}},
        Case{"lead byte before a tab", [](StyleValues& s) { s.TabStop = 4; }, "\x82\tb\n",
             {{LF, 5, 0, "\x82   b"}}},
        Case{"lead byte backspaced", Width(80), "a\x82\bb\n", {{LF, 2, 0, "ab"}}},
        Case{"lead byte at the end after a full row", KinsokuWidth(2), "ab\x81",
             {{FULL, 2, 0, "ab"}, {EOT, 1, 0, "\x81"}}},
        Case{"negative tab stop drops tabs", [](StyleValues& s) { s.TabStop = -3; }, "a\tb\n",
             {{LF, 2, 0, "ab"}}}));

TEST(LinePrefix, NumbersTakeSixBytes) {
    struct {
        int32_t number;
        const char* prefix;
    } cases[] = {{1, "   1: "}, {42, "  42: "}, {9999, "9999: "}, {12345, "12345:"},
                 {123456, "23456:"}, {100000, "00000:"}, {0, "   0: "}};
    for (const auto& c : cases) {
        char out[kLinePrefixSize];
        FormatLinePrefix(c.number, out);
        EXPECT_EQ(std::string(out, sizeof out), c.prefix) << c.number;
    }
}

TEST(Rows, PassCountersStartAgainAtEveryPass) {
    StyleValues style = DefaultStyleValues(0, "");
    style.LineNumber = 2;
    std::vector<Row> first = Pass("a\nb\n", style);
    std::vector<Row> second = Pass("a\nb\n", style);
    EXPECT_EQ(first, second);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].text, "   2: b");
}

TEST(Rows, VeryWideRowsGrowTheBuffer) {
    StyleValues style = DefaultStyleValues(0, "");
    style.Width = 10000;
    style.LineNumber = 1;
    std::string letters(12000, 'x');
    std::vector<Row> rows = Pass(letters + "\n", style);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{FULL, 10000, 0, "   1: " + letters.substr(0, 10000)}));
    EXPECT_EQ(rows[1], (Row{LF, 2000, 0, "      " + letters.substr(0, 2000)}));
}

TEST(Rows, HugeTabStopSpillsBlanksOverRows) {
    StyleValues style = DefaultStyleValues(0, "");
    style.Width = 10;
    style.TabStop = 1000;
    std::vector<Row> rows = Pass("a\tb\n", style);
    // 'a', 999 blanks and 'b': 100 full rows of ten cells and the 'b'.
    ASSERT_EQ(rows.size(), 101u);
    EXPECT_EQ(rows[0], (Row{FULL, 10, 0, "a" + std::string(9, ' ')}));
    EXPECT_EQ(rows[99], (Row{FULL, 10, 0, std::string(10, ' ')}));
    EXPECT_EQ(rows[100], (Row{LF, 1, 0, "b"}));
}

// A tab stop at the end of the 32-bit range would push 2^31 blanks: one tab reaches the end of
// its row and 128 rows more, and never more than 4096 blanks.
TEST(Rows, OneTabFillsABoundedNumberOfRows) {
    StyleValues style = DefaultStyleValues(0, "");
    style.Width = 10;
    style.TabStop = INT32_MAX;
    std::vector<Row> rows = Pass("a\tb\n", style);
    ASSERT_EQ(rows.size(), 130u);  // 'a' and 9 blanks, 128 rows of blanks, 'b'
    EXPECT_EQ(rows[0], (Row{FULL, 10, 0, "a" + std::string(9, ' ')}));
    EXPECT_EQ(rows[128], (Row{FULL, 10, 0, std::string(10, ' ')}));
    EXPECT_EQ(rows[129], (Row{LF, 1, 0, "b"}));

    style.Width = 80;
    rows = Pass("\t\tb\n", style);
    ASSERT_EQ(rows.size(), 103u);  // two tabs of 4096 blanks: 102 full rows, 32 blanks and 'b'
    EXPECT_EQ(rows[102], (Row{LF, 33, 0, std::string(32, ' ') + "b"}));
}

// Proportional rows under settings that once made every row read the whole text ahead and
// measure it once per character given back: the fit starts at most 1024 cells into a row and a
// row of narrow characters grows at most 1024 cells beyond that.
TEST(Rows, ProportionalRowsReadAndMeasureABoundedAmount) {
    StyleValues style = DefaultStyleValues(0, "");
    style.Width = INT32_MAX;
    style.Justification = 1;
    style.TextFont.lfPitchAndFamily = 2;
    std::vector<Row> rows = Pass(std::string(3000, 'x') + "\n", style, 1);
    // Narrower than any character: every character is a row of its own, but for the last
    // 1023, which end at the line feed before the row is full.
    ASSERT_EQ(rows.size(), 1978u);
    EXPECT_EQ(rows[0], (Row{FULL, 1, 0, "x"}));
    EXPECT_EQ(rows[1977], (Row{LF, 1023, 0, std::string(1023, 'x')}));
    // Wider than the whole text: rows of 2048 narrow letters.
    rows = Pass(std::string(5000, 'i') + "\n", style, 1 << 30);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Row{FULL, 2048, 0, std::string(2048, 'i')}));
    EXPECT_EQ(rows[2], (Row{LF, 904, 0, std::string(904, 'i')}));
}

// Proportional justification: the row is the longest one narrower than the target width.
TEST(Rows, ProportionalRowsFitTheMeasuredWidth) {
    StyleValues style = DefaultStyleValues(0, "");
    style.Width = 4;
    style.Justification = 1;
    style.TextFont.lfPitchAndFamily = 2 | 16;  // variable pitch
    // "abWcd": a b W c fill four cells but measure 9 against 8; "abW" measures 7.
    EXPECT_EQ(Pass("abWcd\n", style, 8),
              (std::vector<Row>{{FULL, 3, 0, "abW"}, {LF, 2, 0, "cd"}}));
    // Narrow letters: more than four cells fit below 8 (i is 1 wide).
    EXPECT_EQ(Pass("iiiiiiiiiiii\n", style, 8),
              (std::vector<Row>{{FULL, 7, 0, "iiiiiii"}, {LF, 5, 0, "iiiii"}}));
    // A row that reaches the target exactly is one character too wide.
    EXPECT_EQ(Pass("abcdef\n", style, 8),
              (std::vector<Row>{{FULL, 3, 0, "abc"}, {LF, 3, 0, "def"}}));
    // A first character wider than the target stays on its row.
    // (The next row is not full in cells, so it is not measured.)
    EXPECT_EQ(Pass("WWab\n", style, 2),
              (std::vector<Row>{{FULL, 1, 0, "W"}, {LF, 3, 0, "Wab"}}));
    // Word wrap on a fitted row: the blank that begins the row stays, because dropping it would
    // leave the row empty; the word is cut instead.
    style.Width = 8;
    style.WordWrapping = 1;
    EXPECT_EQ(Pass(" abcdefghij", style, 7),
              (std::vector<Row>{{FULL, 3, 1, " ab"}, {FULL, 3, 0, "cde"}, {EOT, 5, 0, "fghij"}}));
    style.WordWrapping = 0;
    style.Width = 4;
    // A fixed-pitch font is never measured.
    TableMeasurer counting;
    style.TextFont.lfPitchAndFamily = 1;
    EXPECT_EQ(Pass("abcdef\n", style, 8, &counting),
              (std::vector<Row>{{FULL, 4, 0, "abcd"}, {LF, 2, 0, "ef"}}));
    EXPECT_EQ(counting.calls, 0);
}

// Every byte of a text appears in exactly one row, and every pass ends, whatever the settings:
// the blanks and line feeds that the rules may drop aside, the rows together give back the text.
TEST(Rows, EveryByteAppearsOnceAndEveryPassEnds) {
    const std::vector<std::string> pieces = {
        "a", "b", "W", "i", "-", " ", " ", "\n", "(", ")", ".", J("あ"), J("ぁ"), J("。"),
        J("」"), J("「"), J("（"), J("漢"), "\xb1"};
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        int count = static_cast<int>(random() % 80);
        for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
        StyleValues style = DefaultStyleValues(0, "");
        style.InputEncoding = kInputEncodingFilters;  // the pieces are CP932
        style.Width = static_cast<int>(random() % 14) - 1;
        style.Kinsoku = static_cast<int>(random() % 2);
        style.WordWrapping = static_cast<int>(random() % 2);
        style.Justification = static_cast<int>(random() % 2);
        style.LineNumber = static_cast<int>(random() % 3);
        if (random() % 2) style.TextFont.lfPitchAndFamily = 2;
        int target = static_cast<int>(random() % 30);

        std::vector<Row> rows = Pass(text, style, target);
        std::string joined;
        for (size_t i = 0; i < rows.size(); ++i) {
            std::string body = rows[i].text.substr(style.LineNumber != 0 ? kLinePrefixSize : 0);
            if (rows[i].end == FULL) {
                EXPECT_FALSE(body.empty()) << "round " << round << " row " << i;
                EXPECT_GT(rows[i].width, 0) << "round " << round << " row " << i;
            }
            joined += body;
        }
        auto strip = [](std::string s) {
            std::erase(s, ' ');
            std::erase(s, '\n');
            return s;
        };
        EXPECT_EQ(strip(joined), strip(text)) << "round " << round;
        if (HasFailure()) break;  // one failing text is enough to look at
    }
}

}  // namespace
}  // namespace lumeko
