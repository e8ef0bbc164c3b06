// Row assembly under the JLREQ line-breaking rules: every class that must not begin a line,
// opening brackets at a line end, inseparable characters and push-out of closing runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/rows.h"
#include "platform/codec.h"
#include "platform/codec_chars.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

// Turns a UTF-8 literal into CP932, the encoding in which Pass returns a row's text here, so
// inputs and expected texts are built from the same bytes.
std::string J(std::string_view utf8) { return Utf8ToCp932(utf8); }

// AssembleRow consults the measurer only for proportional rows. This one gives one unit per CP932
// byte, so a kana measures 2 and an ASCII letter 1, the same as their cells.
class FixedMeasurer final : public TextMeasurer {
public:
    Extent TextExtent(TextView chars) override {
        return {static_cast<int>(CharsToCp932(chars).size()), 1};
    }
};

// The outcome of one row, copied out because RowState is reused for the next one. The defaulted
// comparison covers all four fields, so a wrong flag fails a test even when the text matches.
struct Row {
    RowEnd end;
    // Cells of the text with hanging marks included, so it can exceed the style's Width: 6 for two
    // kana and a mark at Width 4.
    int width;
    std::string text;
    bool pushedOut;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row. The
// text goes back to UTF-8 to be readable in a failure message.
void PrintTo(const Row& r, std::ostream* os) {
    *os << static_cast<int>(r.end) << " " << r.width << " \"" << Cp932ToUtf8(r.text) << "\""
        << (r.pushedOut ? " pushed out" : "");
}

// Runs a whole pass over the input, written to a temporary file because the reader opens a path,
// and returns its rows in order.
std::vector<Row> Pass(std::string_view input, const StyleValues& style) {
    test::TempDir dir("lumeko-rows-jlreq");
    const std::string path = dir.Write("input.txt", input);
    FixedMeasurer measurer;
    TextReader reader;
    EXPECT_TRUE(ResetReader(reader, path.c_str(), style));
    RowState row;
    ResetRowPass(row);
    std::vector<Row> rows;
    // The bound ends the test if the reader never reports the end of the text.
    for (int n = 0; n < 1000; ++n) {
        AssembleRow(row, reader, style, measurer, 0);
        // Both conditions matter: an empty line inside the text also has width 0, and a last row
        // may still hold text when the end is reached.
        if (reader.EndOfText && row.width == 0) break;
        // RowText must be taken before the next AssembleRow, since pending bytes live in the
        // reader's buffer only until it is read again.
        rows.push_back({row.endKind, row.width, CharsToBytes(RowText(row), style.TextFont.lfCharSet), row.pushedOut});
    }
    Close(reader);
    return rows;
}

// Kinsoku is on in both rule sets; only lineBreakRules and the width in cells vary between calls.
StyleValues Rules(int32_t lineBreakRules, int width) {
    StyleValues style = DefaultStyleValues(0, "");
    style.InputEncoding = kInputEncodingFilters;
    style.Kinsoku = 1;
    style.LineBreakRules = lineBreakRules;
    style.Width = width;
    return style;
}

constexpr RowEnd LF = RowEnd::LineFeed, FULL = RowEnd::Full;

// Each character that must not begin a line, after a full row of two kana: it hangs.
TEST(JlreqRows, NoClassBeginsALine) {
    const char* const kClasses[] = {
        "」", "』", "）", "】", "〕", "］", "｝", "〉", "》", "’", "”", "〟",  // closing brackets
        "‐", "～",                                                      // hyphens
        "？", "！",                                                      // dividing punctuation
        "・", "：", "；",                                                // middle dots
        "。", "．",                                                      // full stops
        "、", "，",                                                      // commas
        "ヽ", "ヾ", "ゝ", "ゞ", "々",                                    // iteration marks
        "ー",                                                            // prolonged sound mark
        "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ", "ゎ",      // small kana
        "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ", "ヮ", "ヵ", "ヶ",
    };
    for (const char* mark : kClasses) {
        // The two kana fill the 4 cells and the mark hangs as cells 5 and 6, so nothing is pushed
        // out and the next kana starts the second row.
        const std::vector<Row> expected = {{FULL, 6, J("あい") + J(mark), false},
                                           {LF, 2, J("え"), false}};
        EXPECT_EQ(Pass(J("あい") + J(mark) + J("え") + "\n", Rules(kLineBreakJlreq, 4)), expected)
            << mark;
    }
    // Half-width marks of the same classes.
    for (const char* mark : {"ｯ", "ｰ", "･", ":", ";", "｡", "､"}) {
        // Four letters fill the row and the one-cell mark hangs, giving 5.
        const std::vector<Row> expected = {{FULL, 5, "abcd" + J(mark), false}, {LF, 1, "e", false}};
        EXPECT_EQ(Pass("abcd" + J(mark) + "e\n", Rules(kLineBreakJlreq, 4)), expected) << mark;
    }
}

struct Case {
    const char* name;
    int width;
    std::string input;
    std::vector<Row> jlreq;  // under the JLREQ rules
    std::vector<Row> table;  // under the seed's table
};

TEST(JlreqRows, BreaksAsTheRulesSay) {
    // In the first case あい fills 4 cells and two closing marks follow. Under JLREQ い moves down
    // with them: あ is left with 2 cells, and い。」 takes 6, its last mark hanging. The table hangs 。
    // alone and lets 」 begin a row. In the last case moving あ would leave an empty row, so both
    // rule sets keep it and hang one mark.
    const Case cases[] = {
        {"two closing characters at a line end push out the character before them", 4,
         J("あい。」え") + "\n",
         {{FULL, 2, J("あ"), true}, {FULL, 6, J("い。」"), false}, {LF, 2, J("え"), false}},
         {{FULL, 6, J("あい。"), false}, {LF, 4, J("」え"), false}}},
        {"a closing run that begins on the row goes with the character before it", 6,
         J("あいう」。」え") + "\n",
         {{FULL, 4, J("あい"), true}, {FULL, 8, J("う」。」"), false}, {LF, 2, J("え"), false}},
         {{FULL, 8, J("あいう」"), false}, {LF, 6, J("。」え"), false}}},
        {"three closing characters after a full row", 8, J("あいうえ」。」お") + "\n",
         {{FULL, 6, J("あいう"), true}, {FULL, 8, J("え」。」"), false}, {LF, 2, J("お"), false}},
         {{FULL, 10, J("あいうえ」"), false}, {LF, 6, J("。」お"), false}}},
        {"an opening bracket at the line end begins the next row", 4, J("あ「い") + "\n",
         {{FULL, 2, J("あ"), true}, {LF, 4, J("「い"), false}},
         {{FULL, 2, J("あ"), false}, {LF, 4, J("「い"), false}}},
        {"two opening brackets at the line end both move", 6, J("あ（「い") + "\n",
         {{FULL, 2, J("あ"), true}, {LF, 6, J("（「い"), false}},
         {{FULL, 4, J("あ（"), false}, {LF, 4, J("「い"), false}}},
        {"an ellipsis of two is not split", 6, J("あい……う") + "\n",
         {{FULL, 4, J("あい"), true}, {LF, 6, J("……う"), false}},
         {{FULL, 6, J("あい…"), false}, {LF, 4, J("…う"), false}}},
        {"small kana after a full row", 6, J("あいしょう") + "\n",
         {{FULL, 8, J("あいしょ"), false}, {LF, 2, J("う"), false}},
         {{FULL, 6, J("あいし"), false}, {LF, 4, J("ょう"), false}}},
        {"a row that push-out would empty keeps its character and hangs one mark", 2,
         J("あ。」") + "\n",
         {{FULL, 4, J("あ。"), false}, {LF, 2, J("」"), false}},
         {{FULL, 4, J("あ。"), false}, {LF, 2, J("」"), false}}},
    };
    for (const Case& c : cases) {
        // The same input and width go through both rule sets, so a difference between the two
        // results comes from LineBreakRules alone.
        EXPECT_EQ(Pass(c.input, Rules(kLineBreakJlreq, c.width)), c.jlreq) << c.name;
        EXPECT_EQ(Pass(c.input, Rules(kLineBreakTable, c.width)), c.table) << c.name;
    }
}

}  // namespace
}  // namespace lumeko
