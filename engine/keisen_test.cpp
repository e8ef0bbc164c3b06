// Tests of keisen drawing: segments reaching through letter and line spacing, line weights on
// the printer and in the preview, and when keisen characters stay glyphs.
#include "engine/keisen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/draw_row.h"
#include "platform/codec_chars.h"
#include "platform/recording_device.h"

namespace lumeko {
namespace {

using Lines = std::vector<std::string>;

// A 600 dpi printer with a Shift-JIS font of device height -20: cells 10 x 20, full-width
// characters 20 wide.
class KeisenTest : public ::testing::Test {
protected:
    KeisenTest() {
        style = DefaultStyleValues(0, "");
        style.TextFont.lfCharSet = kShiftJisCharSet;
        style.KeisenRenzoku = 1;
        device.PrinterDpiX = device.PrinterDpiY = 600;
        LogFont lf = style.TextFont;
        lf.lfHeight = -20;
        font = dc.CreateFont(lf);
        dc.SelectFont(font.get());
        pos.ColumnX = 100;
        pos.RowY = 200;
    }
    ~KeisenTest() override {
        dc.SelectFont(nullptr);
        EXPECT_EQ(dc.LivePens(), 0);
        EXPECT_EQ(dc.Misuses(), 0);
    }

    Lines Row(std::string_view bytes) {
        const TextString chars = Cp932ToChars(bytes);
        DrawRow(dc, style, device, pos, RowView{chars, 0, false}, LinePitch(dc, style, device),
                true);
        return dc.Lines();
    }
    Lines Cell(uint8_t second) {
        dc.Clear();
        DrawKeisen(dc, style, device, second, 0, 0);
        return dc.Lines();
    }

    RecordingDevice dc;
    std::unique_ptr<DeviceFont> font;
    StyleValues style;
    DeviceState device;
    DrawPosition pos;
};

TEST_F(KeisenTest, HorizontalLinesJoinThroughLetterSpacing) {
    style.LetterSpace = 4;
    // Each segment runs from the cell's left edge to the next character's left edge.
    EXPECT_EQ(Row("\x84\x9f\x84\x9f\x84\xaa"),
              (Lines{"Line 100 210 128 210 1", "Line 128 210 156 210 1", "Line 156 210 184 210 3"}));
}

TEST_F(KeisenTest, VerticalLinesJoinThroughLineSpacing) {
    style.LineSpace = 20;  // 47 dots below each row
    Row("\x84\xa0");
    EXPECT_EQ(Row("\x84\xa0"), (Lines{"Line 110 200 110 267 1", "Line 110 267 110 334 1"}));
}

TEST_F(KeisenTest, SegmentsAndWeightsOnThePrinter) {
    style.KeisenThinWidth = 2;
    style.KeisenThickWidth = 5;
    struct Case {
        uint8_t second;
        Lines expected;
    } cases[] = {
        {0xA9, {"Line 0 10 20 10 2", "Line 10 0 10 20 2"}},  // ┼ two thin lines crossing
        {0xB4, {"Line 0 10 20 10 5", "Line 10 0 10 20 5"}},  // ╋ two thick ones
        {0xBE, {"Line 0 10 20 10 2", "Line 10 0 10 20 5"}},  // ╂ thin across, thick down
        {0xA1, {"Line 10 10 20 10 2", "Line 10 10 10 20 2"}},  // ┌ centre to right and bottom
        {0xA3, {"Line 10 10 0 10 2", "Line 10 10 10 0 2"}},    // ┘ centre to left and top
        {0xB5, {"Line 10 0 10 20 5", "Line 10 10 20 10 2"}},   // ┠
        {0x9E, {}},                                            // outside the block
        {0xBF, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Cell(c.second), c.expected) << int(c.second);

    style.KeisenThickWidth = 0;  // the device's thinnest line
    EXPECT_EQ(Cell(0xAA), (Lines{"Line 0 10 20 10 0"}));
}

// Every character of the block by the arms its lines reach from the cell's centre (10, 10)
// towards the left, right, top and bottom edges: '1' thin, '3' thick, '-' none.
TEST_F(KeisenTest, EveryCharacterReachesTheEdgesOfItsShape) {
    const char* const arms[32] = {
        "11--", "--11", "-1-1", "1--1", "1-1-", "-11-", "-111", "11-1",  // ─│┌┐┘└├┬
        "1-11", "111-", "1111", "33--", "--33", "-3-3", "3--3", "3-3-",  // ┤┴┼━┃┏┓┛
        "-33-", "-333", "33-3", "3-33", "333-", "3333", "-133", "33-1",  // ┗┣┳┫┻╋┠┯
        "1-33", "331-", "3311", "-311", "11-3", "3-11", "113-", "1133",  // ┨┷┿┝┰┥┸╂
    };
    for (int i = 0; i < 32; ++i) {
        Cell(static_cast<uint8_t>(0x9F + i));
        std::string reached = "----";
        for (const RecordedOp& op : dc.Ops()) {
            char weight = op.penWidth == 1 ? '1' : op.penWidth == 3 ? '3' : '?';
            auto mark = [&](int arm) {
                if (reached[arm] != '-' && reached[arm] != weight) weight = '?';
                reached[arm] = weight;
            };
            const int x1 = op.v[0], y1 = op.v[1], x2 = op.v[2], y2 = op.v[3];
            if (y1 == 10 && y2 == 10) {  // along the middle: from or through the centre
                if (std::min(x1, x2) == 0 && std::max(x1, x2) >= 10) mark(0);
                if (std::min(x1, x2) <= 10 && std::max(x1, x2) == 20) mark(1);
            } else if (x1 == 10 && x2 == 10) {
                if (std::min(y1, y2) == 0 && std::max(y1, y2) >= 10) mark(2);
                if (std::min(y1, y2) <= 10 && std::max(y1, y2) == 20) mark(3);
            } else {
                reached = "off the cell's axes";
            }
        }
        EXPECT_EQ(reached, arms[i]) << std::hex << 0x9F + i;
    }
}

TEST_F(KeisenTest, PreviewUsesOneAndTwoPixelsAndNoLetterSpacing) {
    device.PreviewScale = 2;
    style.KeisenThinWidth = 5;
    style.KeisenThickWidth = 7;
    style.LetterSpace = 4;
    style.LineSpace = 20;  // 2 pixels at ScaleNumber 2
    EXPECT_EQ(Cell(0xBE), (Lines{"Line 0 10 20 10 1", "Line 10 0 10 22 2"}));
}

TEST_F(KeisenTest, KeisenStayGlyphsWhenJustifiedOrNotContinuous) {
    style.Justification = 1;
    EXPECT_EQ(Row("\x84\x9f"), (Lines{"Text 100 200 -20 \"\\x84\\x9f\""}));
    dc.Clear();
    style.Justification = 0;
    style.KeisenRenzoku = 0;
    style.LetterSpace = 3;
    EXPECT_EQ(Row("\x84\x9f"), (Lines{"Text 100 220 -20 \"\\x84\\x9f\""}));
}

TEST(IsKeisenTest, TheBoxDrawingBlockOfRowEight) {
    EXPECT_FALSE(IsKeisen(0x84, 0x9E));
    EXPECT_TRUE(IsKeisen(0x84, 0x9F));
    EXPECT_TRUE(IsKeisen(0x84, 0xBE));
    EXPECT_FALSE(IsKeisen(0x84, 0xBF));
    EXPECT_FALSE(IsKeisen(0x83, 0x9F));
    EXPECT_FALSE(IsKeisen(0x85, 0x9F));
}

}  // namespace
}  // namespace lumeko
