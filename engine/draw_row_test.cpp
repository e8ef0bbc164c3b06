// Tests of row output on the recording device: the plain, justified and per-character paths,
// letter spacing on the printer only and the bold preview adjustment.
#include "engine/draw_row.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/codec_chars.h"
#include "platform/recording_device.h"

namespace lumeko {
namespace {

using Lines = std::vector<std::string>;

// A 600 dpi printer with a Shift-JIS text font of device height -20 selected: half-width
// characters 10 units wide, full-width ones 20, rows 20 high.
class DrawRowTest : public ::testing::Test {
protected:
    DrawRowTest() {
        style = DefaultStyleValues(0, "");
        style.TextFont.lfCharSet = kShiftJisCharSet;
        style.Width = 20;
        device.PrinterDpiX = device.PrinterDpiY = 600;
        LogFont lf = style.TextFont;
        lf.lfHeight = -20;
        font = dc.CreateFont(lf);
        dc.SelectFont(font.get());
        pos.ColumnX = 100;
        pos.RowY = 200;
    }
    ~DrawRowTest() override { dc.SelectFont(nullptr); }

    Lines Draw(std::string_view bytes, int gaps = 0, bool endedByLineFeed = false) {
        dc.Clear();
        const TextString chars = BytesToChars(bytes, style.TextFont.lfCharSet);
        DrawRow(dc, style, device, pos, RowView{chars, gaps, endedByLineFeed}, 67, true);
        return dc.Lines();
    }

    RecordingDevice dc;
    std::unique_ptr<DeviceFont> font;
    StyleValues style;
    DeviceState device;
    DrawPosition pos;
};

TEST_F(DrawRowTest, PlainRowIsOneTextCallThenTheNextRowPosition) {
    EXPECT_EQ(Draw("ab \x8a\xbf"), (Lines{"Text 100 200 -20 \"ab \\x8a\\xbf\""}));
    EXPECT_EQ(pos.ColumnX, 100);
    EXPECT_EQ(pos.RowY, 267);

    // Counting, or a sheet that is not selected: nothing drawn, the position still moves.
    dc.Clear();
    EXPECT_EQ(DrawRow(dc, style, device, pos, RowView{Cp932ToChars("ab"), 0, false}, 67, false), 0);
    EXPECT_TRUE(dc.Ops().empty());
    EXPECT_EQ(pos.RowY, 334);
}

TEST_F(DrawRowTest, JustifiedRowsReachTheRightEdgeOfTheLine) {
    style.Justification = 1;
    struct Case {
        int lineNumber, letterSpace;
        std::string_view bytes;
        int gaps;
        bool endedByLineFeed;
        Lines expected;
    } cases[] = {
        // Three words ended by the width: 120 units over the two blanks, the last word ends at
        // 100 + 20 cells.
        {0, 0, "ab cd ef", 2, false, {"Text 100 200 -20 \"ab cd ef\" justify 120 2"}},
        // Letter spacing does not enter a justified row.
        {0, 5, "ab cd ef", 2, false, {"Text 100 200 -20 \"ab cd ef\" justify 120 2"}},
        // The last row of a paragraph, and a row without blanks, keep their width.
        {0, 0, "ab cd ef", 2, true, {"Text 100 200 -20 \"ab cd ef\""}},
        {0, 0, "\x8a\xbf\x8e\x9a", 0, false, {"Text 100 200 -20 \"\\x8a\\xbf\\x8e\\x9a\""}},
        // Leading blanks are skipped and not widened: the text starts at cell 2 and 18 cells
        // are filled.
        {0, 0, "  ab cd", 3, false, {"Text 120 200 -20 \"ab cd\" justify 130 1"}},
        // Line numbers: number and colon at the left edge, text from cell 6 + 2; the line is
        // 26 cells long.
        {1, 0, "   1:   ab cd", 3, false,
         {"Text 100 200 -20 \"   1:\"", "Text 180 200 -20 \"ab cd\" justify 130 1"}},
        {1, 0, "     ", 0, false, {"Text 100 200 -20 \"     \"", "Text 150 200 -20 \"\""}},
    };
    for (const Case& c : cases) {
        style.LineNumber = c.lineNumber;
        style.LetterSpace = c.letterSpace;
        pos.RowY = 200;
        EXPECT_EQ(Draw(c.bytes, c.gaps, c.endedByLineFeed), c.expected) << c.bytes;
        EXPECT_EQ(dc.Justification(), (std::pair<int, int>(0, 0))) << "reset after the row";
        EXPECT_EQ(pos.ColumnX, 100);
    }
    // The justified text ends exactly at the line's right edge.
    EXPECT_EQ(180 + RecordingTextExtent(Cp932ToChars("ab cd"), -20, 130, 1).cx, 100 + 26 * 10);
}

// A row the line-breaking rules ended early keeps the right edge: four characters of 20 units
// on a line of 200 share the 120 left over, 40 per gap; 80 over 3 gaps gives the first two one
// unit more.
TEST_F(DrawRowTest, PushedOutRowsSpreadTheirSpaceBetweenCharacters) {
    style.Justification = 1;
    auto draw = [&](std::string_view bytes) {
        dc.Clear();
        const TextString chars = Cp932ToChars(bytes);
        RowView view{chars, 0, false, true};
        DrawRow(dc, style, device, pos, view, 67, true);
        return dc.Lines();
    };
    pos.RowY = 200;
    EXPECT_EQ(draw("\x82\xa0\x82\xa2\x82\xa4\x82\xa6"),
              (Lines{"Text 100 200 -20 \"\\x82\\xa0\"", "Text 160 200 -20 \"\\x82\\xa2\"",
                     "Text 220 200 -20 \"\\x82\\xa4\"", "Text 280 200 -20 \"\\x82\\xa6\""}));
    style.Width = 15;
    pos.RowY = 200;
    EXPECT_EQ(draw("\x82\xa0\x82\xa2\x82\xa4" "a"),
              (Lines{"Text 100 200 -20 \"\\x82\\xa0\"", "Text 147 200 -20 \"\\x82\\xa2\"",
                     "Text 194 200 -20 \"\\x82\\xa4\"", "Text 240 200 -20 \"a\""}));
}

TEST_F(DrawRowTest, LetterSpacingIsAddedPerCellOnThePrinterOnly) {
    style.LetterSpace = 5;
    EXPECT_EQ(Draw("a\x8a\xbf" "b"),
              (Lines{"Text 100 200 -20 \"a\"", "Text 115 200 -20 \"\\x8a\\xbf\"",
                     "Text 145 200 -20 \"b\""}));
    EXPECT_EQ(pos.ColumnX, 100);  // put back for the next row
    EXPECT_EQ(pos.RowY, 267);

    device.PreviewScale = 2;
    pos.RowY = 200;
    EXPECT_EQ(Draw("a\x8a\xbf" "b"),
              (Lines{"Text 100 200 -20 \"a\"", "Text 110 200 -20 \"\\x8a\\xbf\"",
                     "Text 130 200 -20 \"b\""}));
}

TEST_F(DrawRowTest, BoldJapanesePreviewPullsSingleCharactersBackOnePixel) {
    style.KeisenRenzoku = 1;  // the per-character path without letter spacing
    style.TextFont.lfWeight = 700;
    device.PreviewScale = 2;
    EXPECT_EQ(Draw("ab\x8a\xbf" "c"),
              (Lines{"Text 100 200 -20 \"a\"", "Text 109 200 -20 \"b\"",
                     "Text 118 200 -20 \"\\x8a\\xbf\"", "Text 138 200 -20 \"c\""}));
    device.PreviewScale.reset();  // the printer is not adjusted
    EXPECT_EQ(Draw("ab"), (Lines{"Text 100 267 -20 \"a\"", "Text 110 267 -20 \"b\""}));
    device.PreviewScale = 2;  // nor is a bold single-byte font
    style.TextFont.lfCharSet = 0;
    EXPECT_EQ(Draw("ab"), (Lines{"Text 100 334 -20 \"a\"", "Text 110 334 -20 \"b\""}));
}

TEST_F(DrawRowTest, PerCharacterPathPairsLeadBytesWithinOneRowOnly) {
    style.LetterSpace = 1;
    // A lead byte at the end of a row is a character of one cell, drawn like any other; the
    // next row starts afresh.
    EXPECT_EQ(Draw("a\x8a"), (Lines{"Text 100 200 -20 \"a\"", "Text 111 200 -20 \"\\x8a\""}));
    EXPECT_EQ(Draw("b"), (Lines{"Text 100 267 -20 \"b\""}));
    // Without the Shift-JIS character set every byte is a character of its own.
    style.TextFont.lfCharSet = 0;
    LogFont lf = style.TextFont;
    lf.lfHeight = -20;
    std::unique_ptr<DeviceFont> single = dc.CreateFont(lf);
    dc.SelectFont(single.get());
    EXPECT_EQ(Draw("\x8a\xbf"),
              (Lines{"Text 100 334 -20 \"\\x8a\"", "Text 111 334 -20 \"\\xbf\""}));
    dc.SelectFont(font.get());
}

}  // namespace
}  // namespace lumeko
