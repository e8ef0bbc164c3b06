// Tests of the text origin, text frames and header/footer lines on the recording device.
//
// The fixture prints at 600 dpi (10 mm = 236 dots) on A4 portrait with a text font of device
// height 40: a half-width cell is 20 x 40. A column of 10 cells and 5 rows with 1 mm line
// spacing (24 dots) is CW = 200 wide and TH = 5 x 40 + 4 x 24 = 296 high. The header font is
// stored at -16 (96 dpi screen), i.e. -12 pt = 100 dots; the footer font at -8, i.e. 50 dots.
#include "decor/header_footer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "job/context.h"
#include "platform/codec_chars.h"
#include "platform/recording_device.h"

namespace lumeko {
namespace {

// A header or footer line from a CP932 format, as the stored fields hold them.
int DrawLineOf(Context& context, DeviceContext& dc, std::string_view format, int which) {
    return DrawHeaderFooterLine(context, dc, Cp932ToChars(format), which);
}

class HeaderFooterTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC0", 1);
        tzset();
        auto device = std::make_unique<RecordingDevice>(600, 600, 210, 297);
        dev = device.get();
        ReplacePrinterContext(ctx.device, std::move(device));
        ctx.device.PrinterDpiX = ctx.device.PrinterDpiY = 600;
        ctx.device.PaperWidthMM = 210;
        ctx.device.PaperHeightMM = 297;
        ctx.device.ScreenDpiY = 96;

        StyleValues& s = style();
        s.Width = 10;
        s.Length = 5;
        s.LineSpace = 10;
        s.LetterSpace = 0;
        s.LeftMargin = 10;
        s.TopMargin = 20;
        s.TextBorder = 0;
        s.TextBorderMargin = 5;
        s.TextBorderWidth = 2;
        s.HeaderMargin = 3;
        s.FooterMargin = 2;
        s.DankanMargin = 5;
        s.HeaderFont.lfHeight = -16;
        s.FooterFont.lfHeight = -8;
        s.HeaderKeisenWidth = 3;
        s.FooterKeisenWidth = 1;

        LogFont text = s.TextFont;
        text.lfHeight = -40;
        textFont = dev->CreateFont(text);
        dev->SelectFont(textFont.get());
        ASSERT_EQ(MeasureHeaderFooterFont(*dev, s, ctx.device, kHeaderLine), 100);
        ASSERT_EQ(MeasureHeaderFooterFont(*dev, s, ctx.device, kFooterLine), 50);
        dev->Clear();
    }

    void TearDown() override {
        // Every font and pen made by the drawing is gone and nothing was misused.
        EXPECT_EQ(dev->SelectedFont(), textFont.get());
        EXPECT_EQ(dev->LiveFonts(), 1);
        EXPECT_EQ(dev->LivePens(), 0);
        EXPECT_EQ(dev->Misuses(), 0);
        EXPECT_EQ(dev->SelectedPen(), nullptr);
        dev->SelectFont(nullptr);
    }

    StyleValues& style() { return ctx.style.work; }
    void Origin(int a, int b, int c, int d) { SetTextOrigin(ctx, decor, a, b, c, d); }
    DevicePoint Position() const { return {ctx.position.ColumnX, ctx.position.RowY}; }
    void Preview() {
        ctx.device.PreviewScale = 2;
        ctx.position.PreviewOrigin = {24, 54};
    }

    Context ctx;
    DecorState decor;
    RecordingDevice* dev = nullptr;
    std::unique_ptr<DeviceFont> textFont;
};

TEST_F(HeaderFooterTest, OriginConvertsEachSumAsAWhole) {
    style().LeftMargin = 1;
    style().TopMargin = 1;
    Origin(1, 7, 1, 5);
    // MX(1 + 1) = 47, not MX(1) + MX(1) = 46.
    EXPECT_EQ(Position(), (DevicePoint{47 + 7, 47 + 5}));

    style().LeftMargin = 10;
    style().TopMargin = 20;
    style().TextBorder = 1;  // the text starts TextBorderMargin inside the frame
    Origin(0, 0, 0, 0);
    EXPECT_EQ(Position(), (DevicePoint{354, 472}));  // MX(15), MY(20)
}

TEST_F(HeaderFooterTest, PrintPositionCorrectionFollowsThePaperOrientation) {
    style().HoseiTopMargin = 3;
    style().HoseiLeftMargin = 1;
    struct Case { int paperW, paperH; bool preview; DevicePoint expected; };
    const Case cases[] = {
        {210, 297, false, {212, 401}},  // portrait: MX(10 - 1), MY(20 - 3)
        {297, 210, false, {165, 448}},  // landscape: MX(10 - 3), MY(20 - 1)
        {210, 210, false, {165, 448}},  // square paper counts as landscape
        {210, 297, true, {10 + 24, 20 + 54}},  // preview: no correction, 1 pixel per mm
    };
    for (const Case& c : cases) {
        ctx.device.PaperWidthMM = c.paperW;
        ctx.device.PaperHeightMM = c.paperH;
        ctx.device.PreviewScale = c.preview ? std::optional<int32_t>(2) : std::nullopt;
        Origin(0, 0, 0, 0);
        EXPECT_EQ(Position(), c.expected) << c.paperW << "x" << c.paperH;
    }
}

TEST_F(HeaderFooterTest, EvenSheetsMirrorWithTheDerivedMargins) {
    // Right margin: 210 - 10 - (200 dots = 8 mm) = 192; bottom margin: 297 - 20 - (296 dots =
    // 12 mm) = 265.
    style().EvenPageMargin = 1;
    ctx.composer.SheetNumber = 2;
    Origin(0, 0, 0, 0);
    EXPECT_EQ(decor.KeptRightMargin, 192);
    EXPECT_EQ(Position(), (DevicePoint{4535, 472}));  // MX(192)
    ctx.composer.SheetNumber = 3;
    Origin(0, 0, 0, 0);
    EXPECT_EQ(Position(), (DevicePoint{236, 472}));

    // The preview takes the kept value: 192 mm at 1 pixel per millimetre.
    Preview();
    ctx.composer.SheetNumber = 2;
    Origin(0, 0, 0, 0);
    EXPECT_EQ(Position(), (DevicePoint{192 + 24, 20 + 54}));

    ctx.device.PreviewScale.reset();
    style().EvenPageMargin = 2;
    Origin(0, 0, 0, 0);
    EXPECT_EQ(decor.KeptBottomMargin, 265);
    EXPECT_EQ(Position(), (DevicePoint{236, 6259}));  // MY(265)

    // The kept value is not recomputed in the preview, whatever the style says now.
    style().TopMargin = 50;
    Preview();
    Origin(0, 0, 0, 0);
    EXPECT_EQ(Position(), (DevicePoint{10 + 24, 265 + 54}));
}

TEST_F(HeaderFooterTest, HeaderLinePositionsAndRules) {
    SetFixedText(style().HeaderForm, "L|C|R");
    struct Case {
        int kind;
        std::vector<std::string> expected;
    };
    // X = 1000, Y = 2000, W = CW = 200, L = 100, pen 3 (h = 1), no frame (B = 0).
    const Case cases[] = {
        {0, {"Text 1000 2000 -100 \"L\"", "Text 1075 2000 -100 \"C\"", "Text 1150 2000 -100 \"R\""}},
        {1, {"Line 998 2103 1202 2103 3", "Text 1000 2000 -100 \"L\"", "Text 1075 2000 -100 \"C\"",
             "Text 1150 2000 -100 \"R\""}},
        {2, {"Rect 997 1997 1203 2103 3", "Text 1000 2000 -100 \"L\"", "Text 1075 2000 -100 \"C\"",
             "Text 1150 2000 -100 \"R\""}},
    };
    for (const Case& c : cases) {
        style().HeaderKeisen = c.kind;
        dev->Clear();
        ctx.position.ColumnX = 1000;
        ctx.position.RowY = 2000;
        EXPECT_EQ(DrawLineOf(ctx, *dev, FixedText(style().HeaderForm), kHeaderLine), 0);
        EXPECT_EQ(dev->Lines(), c.expected) << "kind " << c.kind;
        EXPECT_EQ(ctx.position.RowY, 2000 + 100 + 4);
    }
}

TEST_F(HeaderFooterTest, FooterRuleAndLineWidths) {
    // Footer rule kind 1 over the line: pen 1 (h = 0), L = 50. The empty left and centre
    // parts are drawn as empty texts, the centre one at X + W / 2.
    style().FooterKeisen = 1;
    ctx.position.ColumnX = 1000;
    ctx.position.RowY = 2000;
    DrawLineOf(ctx, *dev, "||R", kFooterLine);
    EXPECT_EQ(dev->Lines(), (std::vector<std::string>{"Line 998 1998 1202 1998 1",
                                                      "Text 1000 2000 -50 \"\"",
                                                      "Text 1100 2000 -50 \"\"",
                                                      "Text 1175 2000 -50 \"R\""}));
    EXPECT_EQ(ctx.position.RowY, 2054);

    struct Case { int border, dangumi, fukurotoji; int lineFrom, lineTo, centreX, rightX; };
    const Case cases[] = {
        // A frame widens the rule by B = MX(5) = 118 on both sides.
        {1, 0, 0, 880, 1320, 1100, 1175},
        // Four columns: W = 200 + (200 + MX(5)) x 3 = 1154.
        {0, 3, 0, 998, 2156, 1000 + 577, 1000 + 1154 - 25},
        // With frames the gaps grow by the frame margins: MX(5 + 10) = 354.
        {1, 1, 0, 880, 1000 + 754 + 120, 1000 + 377, 1000 + 754 - 25},
        // Bag binding: one half wide.
        {0, 1, 1, 998, 1202, 1100, 1175},
    };
    for (const Case& c : cases) {
        style().TextBorder = c.border;
        style().Dangumi = c.dangumi;
        style().Fukurotoji = c.fukurotoji;
        dev->Clear();
        ctx.position.RowY = 2000;
        DrawLineOf(ctx, *dev, "||R", kFooterLine);
        std::string line = "Line " + std::to_string(c.lineFrom) + " 1998 " +
                           std::to_string(c.lineTo) + " 1998 1";
        std::string centre = "Text " + std::to_string(c.centreX) + " 2000 -50 \"\"";
        std::string text = "Text " + std::to_string(c.rightX) + " 2000 -50 \"R\"";
        EXPECT_EQ(dev->Lines(),
                  (std::vector<std::string>{line, "Text 1000 2000 -50 \"\"", centre, text}))
            << c.border << " " << c.dangumi << " " << c.fukurotoji;
    }

    // In the preview every rule is one pixel wide.
    Preview();
    style().TextBorder = 0;
    style().Dangumi = 0;
    style().Fukurotoji = 0;
    style().HeaderKeisen = 2;
    dev->Clear();
    DrawLineOf(ctx, *dev, "", kHeaderLine);
    ASSERT_EQ(dev->Ops().size(), 4u);  // the box and three empty texts
    EXPECT_EQ(dev->Ops()[0].penWidth, 1);
}

TEST_F(HeaderFooterTest, EvenPageHeaderMirrorsLeftAndRight) {
    style().EvenPageHeader = 1;
    style().HeaderKeisen = 0;
    struct Case { int logicalPage; const char* left; const char* right; };
    const Case cases[] = {{1, "L", "R"}, {2, "R", "L"}, {3, "L", "R"}};
    for (const Case& c : cases) {
        ctx.composer.LogicalPageNumber = c.logicalPage;
        dev->Clear();
        ctx.position.ColumnX = 1000;
        ctx.position.RowY = 2000;
        DrawLineOf(ctx, *dev, "L||R", kHeaderLine);
        EXPECT_EQ(dev->Lines(),
                  (std::vector<std::string>{std::string("Text 1000 2000 -100 \"") + c.left + "\"",
                                            "Text 1100 2000 -100 \"\"",
                                            std::string("Text 1150 2000 -100 \"") + c.right + "\""}))
            << "page " << c.logicalPage;
    }
}

TEST_F(HeaderFooterTest, PageMacrosAndLongTextsAreDrawnWhole) {
    ctx.composer.DisplayedPageNumber = 3;
    ctx.shell.PageCount = 12;
    ctx.composer.LogicalPageCount = 23;
    ctx.position.ColumnX = 1000;
    ctx.position.RowY = 2000;
    DrawLineOf(ctx, *dev, "%p/%P", kHeaderLine);
    style().Fukurotoji = 1;  // the total counts logical pages
    DrawLineOf(ctx, *dev, "%p/%P", kHeaderLine);
    EXPECT_EQ(dev->Lines(), (std::vector<std::string>{"Text 1000 2000 -100 \"3/12\"",
                                                      "Text 1100 2000 -100 \"\"",
                                                      "Text 1200 2000 -100 \"\"",
                                                      "Text 1000 2104 -100 \"3/23\"",
                                                      "Text 1100 2104 -100 \"\"",
                                                      "Text 1200 2104 -100 \"\""}));

    // A right part far wider than the line starts left of the column and is not cut.
    ctx.shell.CurrentFile = "/" + std::string(300, 'd') + "/name.txt";
    dev->Clear();
    ctx.position.RowY = 2000;
    DrawLineOf(ctx, *dev, "||%F%F", kHeaderLine);
    ASSERT_EQ(dev->Ops().size(), 3u);  // the empty left and centre parts, then the right
    EXPECT_EQ(dev->Ops()[2].text, ctx.shell.CurrentFile + ctx.shell.CurrentFile);
    EXPECT_EQ(dev->Ops()[2].v[0], 1000 + 200 - 620 * 50);
}

TEST_F(HeaderFooterTest, NothingIsDrawnWhileCountingOrForUnselectedSheets) {
    style().HeaderKeisen = 2;
    ctx.position.RowY = 2000;
    ctx.composer.Counting = true;
    EXPECT_EQ(DrawLineOf(ctx, *dev, "x", kHeaderLine), 1);
    ctx.composer.Counting = false;
    ctx.composer.PageSelected = false;
    EXPECT_EQ(DrawLineOf(ctx, *dev, "x", kHeaderLine), 1);
    EXPECT_TRUE(dev->Ops().empty());
    EXPECT_EQ(ctx.position.RowY, 2000);
}

TEST_F(HeaderFooterTest, FramesOfColumnsAndHalves) {
    style().TextBorder = 1;
    // Origin (354, 472), first row MY(5) = 118 lower at 590; outsets 1 + 118 + 2 = 121.
    struct Case {
        int round, dangumi, fukurotoji, header, footer;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, {"Rect 233 469 675 1007 2"}},
        {1, 0, 0, 0, 0, {"RoundRect 233 469 675 1007 238 238 2"}},
        // Two columns 200 + MX(5 + 10) = 554 apart.
        {0, 1, 0, 0, 0, {"Rect 233 469 675 1007 2", "Rect 787 469 1229 1007 2"}},
        // Header on: the first row at 472 + MY(5 + 3) + 100 + 4 = 764.
        {0, 0, 0, 1, 0, {"Rect 233 643 675 1181 2"}},
        // Stacked halves: the second TH + (54 + 104 + MY(3 + 2 + 10 + 5)) = 296 + 630 lower.
        {0, 1, 2, 1, 1, {"Rect 233 643 675 1181 2", "Rect 233 1569 675 2107 2"}},
    };
    for (const Case& c : cases) {
        style().TextBorderRound = c.round;
        style().Dangumi = c.dangumi;
        style().Fukurotoji = c.fukurotoji;
        style().HeaderPrint = c.header;
        style().FooterPrint = c.footer;
        dev->Clear();
        DrawTextBorder(ctx, decor, *dev);
        EXPECT_EQ(dev->Lines(), c.expected) << c.round << c.dangumi << c.fukurotoji << c.header;
        EXPECT_EQ(Position(), (DevicePoint{354, 472}));  // back at the sheet's top left
        EXPECT_EQ(dev->SelectedBrush(), Brush::White);
    }

    style().TextBorder = 0;
    dev->Clear();
    DrawTextBorder(ctx, decor, *dev);
    EXPECT_TRUE(dev->Ops().empty());

    // Preview: one pixel per mm, a one-pixel pen (h = 0), outsets 0 + 5 + 2; TH = 200 + 4 x 1.
    style().TextBorder = 1;
    style().Dangumi = 0;
    style().Fukurotoji = 0;
    style().HeaderPrint = 0;
    Preview();
    DrawTextBorder(ctx, decor, *dev);
    EXPECT_EQ(dev->Lines(), (std::vector<std::string>{"Rect 32 72 246 290 1"}));
}

TEST_F(HeaderFooterTest, ColumnTopDrawsFrameHeaderAndPlacesTheFirstRow) {
    StyleValues& s = style();
    s.TextBorder = 1;
    s.HeaderPrint = 1;
    s.FooterPrint = 1;
    SetFixedText(s.HeaderForm, "H");

    Origin(0, 0, 0, 0);
    DrawColumnTop(ctx, decor, *dev);
    // The header line at the origin (its empty centre and right parts at X + 100 and X + 200);
    // the first row at 472 + 104 + MY(5 + 3), the frame's level.
    EXPECT_EQ(dev->Lines(), (std::vector<std::string>{"Rect 233 643 675 1181 2",
                                                      "Text 354 472 -100 \"H\"",
                                                      "Text 454 472 -100 \"\"",
                                                      "Text 554 472 -100 \"\""}));
    EXPECT_EQ(Position(), (DevicePoint{354, 764}));

    // The second half of a bag-bound sheet: no frame again, the origin moves over by
    // MX(15 + 5 + 10) + CW = 708 + 200.
    s.Dangumi = 1;
    s.Fukurotoji = 1;
    ctx.composer.State = PageState::HalfPending;
    dev->Clear();
    DrawColumnTop(ctx, decor, *dev);
    EXPECT_EQ(dev->Lines(), (std::vector<std::string>{"Text 908 472 -100 \"H\"",
                                                      "Text 1008 472 -100 \"\"",
                                                      "Text 1108 472 -100 \"\""}));
    EXPECT_EQ(Position(), (DevicePoint{908, 764}));

    // Stacked halves: down by MY(20 + 3 + 10 + 2 + 5) + HO (296 + 54 + 104) = 944 + 454.
    s.Fukurotoji = 2;
    dev->Clear();
    DrawColumnTop(ctx, decor, *dev);
    EXPECT_EQ(dev->Lines(), (std::vector<std::string>{"Text 354 1398 -100 \"H\"",
                                                      "Text 454 1398 -100 \"\"",
                                                      "Text 554 1398 -100 \"\""}));
    EXPECT_EQ(Position(), (DevicePoint{354, 1398 + 104 + 188}));

    // Counting: nothing drawn, and only the frame and header margins are added.
    s.Fukurotoji = 0;
    s.Dangumi = 0;
    ctx.composer.State = PageState::NotBegun;
    ctx.composer.Counting = true;
    dev->Clear();
    Origin(0, 0, 0, 0);
    DrawColumnTop(ctx, decor, *dev);
    EXPECT_TRUE(dev->Ops().empty());
    EXPECT_EQ(Position(), (DevicePoint{354, 472 + 188}));

    // Without a header the first row is TextBorderMargin below the top margin.
    ctx.composer.Counting = false;
    s.HeaderPrint = 0;
    s.TextBorder = 0;
    Origin(0, 0, 0, 0);
    DrawColumnTop(ctx, decor, *dev);
    EXPECT_EQ(Position(), (DevicePoint{236, 472}));
}

TEST_F(HeaderFooterTest, FooterIsPlacedFromTheSheetTop) {
    StyleValues& s = style();
    s.TextBorder = 1;
    s.HeaderPrint = 1;
    s.FooterPrint = 1;
    SetFixedText(s.FooterForm, "F");
    ctx.position.ColumnX = 354;
    ctx.position.RowY = 99999;  // wherever the last row ended

    // 104 + TH + MY(3 + 20) + MY(2 + 10) + 4 = 104 + 296 + 543 + 283 + 4.
    DrawFooter(ctx, decor, *dev);
    EXPECT_EQ(dev->Lines(), (std::vector<std::string>{"Text 354 1230 -50 \"F\"",
                                                      "Text 454 1230 -50 \"\"",
                                                      "Text 554 1230 -50 \"\""}));
    EXPECT_EQ(ctx.position.RowY, 1230 + 54);

    struct Case { int paperW, paperH, hoseiTop, hoseiLeft; int y; };
    const Case cases[] = {
        {210, 297, 3, 0, 1159},  // portrait: the top correction moves it up: MY(3 + 17) = 472
        {210, 297, 0, 3, 1230},
        {297, 210, 3, 0, 1230},  // landscape: the left correction is the vertical one
        {297, 210, 0, 3, 1159},
    };
    for (const Case& c : cases) {
        ctx.device.PaperWidthMM = c.paperW;
        ctx.device.PaperHeightMM = c.paperH;
        s.HoseiTopMargin = c.hoseiTop;
        s.HoseiLeftMargin = c.hoseiLeft;
        dev->Clear();
        DrawFooter(ctx, decor, *dev);
        ASSERT_EQ(dev->Ops().size(), 3u);
        EXPECT_EQ(dev->Ops()[0].v[1], c.y) << c.paperW << " " << c.hoseiTop << " " << c.hoseiLeft;
    }
    ctx.device.PaperWidthMM = 210;
    ctx.device.PaperHeightMM = 297;
    s.HoseiTopMargin = s.HoseiLeftMargin = 0;

    // Under the bottom half: HO + MY(3 + 10 + 2 + 5) = 454 + 472 further down.
    s.Dangumi = 1;
    s.Fukurotoji = 2;
    ctx.composer.ContentMarker = kContentBottomFooter;
    dev->Clear();
    DrawFooter(ctx, decor, *dev);
    EXPECT_EQ(dev->Ops()[0].v[1], 1230 + 926);
    ctx.composer.ContentMarker = kContentBegun;
    s.Dangumi = 0;
    s.Fukurotoji = 0;

    // Even sheet with mirrored top and bottom: the kept bottom margin is the top.
    s.EvenPageMargin = 2;
    decor.KeptBottomMargin = 200;
    ctx.composer.SheetNumber = 2;
    dev->Clear();
    DrawFooter(ctx, decor, *dev);
    EXPECT_EQ(dev->Ops()[0].v[1], 104 + 296 + 4795 + 283 + 4);  // MY(3 + 200) = 4795

    s.FooterPrint = 0;
    dev->Clear();
    DrawFooter(ctx, decor, *dev);
    EXPECT_TRUE(dev->Ops().empty());
}

}  // namespace
}  // namespace lumeko
