// Tests of the device geometry: unit conversions, the cell, line width and pitch, fonts at
// device size, the header/footer cache, derived margins, the resolution check and the making
// of printer contexts.
#include "engine/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/codec_chars.h"
#include "platform/recording_device.h"
#include "testsupport/fake_printers.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

using CountingUi = test::RecordingUi;

// Remembers what it was asked to measure; every text is 64 x 10 by 20.
class SampleMeasurer final : public TextMeasurer {
public:
    Extent TextExtent(TextView chars) override {
        measured = CharsToCp932(chars);
        return {640, 20};
    }
    std::string measured;
};

DeviceState PrinterState(int dpi) {
    DeviceState device;
    device.PrinterDpiX = dpi;
    device.PrinterDpiY = dpi;
    device.PaperWidthMM = 210;
    device.PaperHeightMM = 297;
    return device;
}

DeviceState PreviewState(int scale) {
    DeviceState device = PrinterState(600);
    device.PreviewScale = scale;
    return device;
}

StyleValues JapaneseStyle() {
    StyleValues style = DefaultStyleValues(0, "");
    style.TextFont.lfCharSet = kShiftJisCharSet;
    return style;
}

// A recording device with a text font of device height `height` selected (cell width
// |height| / 2, cell height |height|).
struct MeasuredDevice {
    explicit MeasuredDevice(int height) {
        LogFont lf;
        lf.lfHeight = height;
        lf.lfCharSet = kShiftJisCharSet;
        font = dc.CreateFont(lf);
        dc.SelectFont(font.get());
    }
    ~MeasuredDevice() { dc.SelectFont(nullptr); }
    RecordingDevice dc;
    std::unique_ptr<DeviceFont> font;
};

TEST(UnitsTest, PrinterAndPreviewConversions) {
    DeviceState printer = PrinterState(600);
    EXPECT_EQ(MmToDeviceX(printer, 10), 236);     // 60000 / 254
    EXPECT_EQ(MmToDeviceY(printer, 10), 236);
    EXPECT_EQ(MmToDeviceY(printer, -3), -70);     // -70.9 truncated toward zero
    EXPECT_EQ(TenthMmToDeviceY(printer, 5), 12);  // (118 + 5) / 10
    EXPECT_EQ(TenthMmToDeviceY(printer, 20), 47);
    EXPECT_EQ(TenthMmToDeviceY(printer, -5), -11);

    printer.PrinterDpiX = 300;  // the axes have their own resolution
    EXPECT_EQ(MmToDeviceX(printer, 10), 118);
    EXPECT_EQ(MmToDeviceY(printer, 10), 236);

    DeviceState preview = PreviewState(3);
    EXPECT_EQ(MmToDeviceX(preview, 10), 15);
    EXPECT_EQ(MmToDeviceY(preview, -3), -4);      // -9 / 2 truncated toward zero
    EXPECT_EQ(TenthMmToDeviceY(preview, 20), 3);  // (30 + 5) / 10
    EXPECT_EQ(MmToDeviceX(PreviewState(2), 7), 7);  // one pixel per millimetre at scale 2

    CountingUi ui;
    EXPECT_EQ(DeviceToMmX(printer, ui, 1180), 99);   // 299720 / 300 = 999, / 10
    EXPECT_EQ(DeviceToMmY(printer, ui, 236), 9);     // 59944 / 600 = 99, / 10
    EXPECT_EQ(DeviceToMmY(preview, ui, 236), 9);     // the preview converts with the printer's
    EXPECT_EQ(DeviceToMmY(printer, ui, -236), -9);
    EXPECT_TRUE(ui.shown.empty());
}

TEST(UnitsTest, OutOfRangeValuesAreClampedNotOverflowed) {
    DeviceState printer = PrinterState(600);
    EXPECT_EQ(MmToDeviceX(printer, INT_MAX), INT_MAX);
    EXPECT_EQ(MmToDeviceY(printer, INT_MIN), INT_MIN);
    EXPECT_EQ(TenthMmToDeviceY(printer, INT_MAX), INT_MAX);
    DeviceState preview = PreviewState(0);
    EXPECT_EQ(MmToDeviceX(preview, 100), 0);
    EXPECT_EQ(TenthMmToDeviceY(preview, 100), 0);
}

TEST(ResolutionCheckTest, ZeroResolutionIsReportedOnceThenThreeHundredIsUsed) {
    CountingUi ui;
    DeviceState device = PrinterState(600);
    device.PrinterDpiX = 0;
    EXPECT_EQ(DeviceToMmX(device, ui, 600), 50);  // 600 x 254 / 300 = 508, / 10
    EXPECT_EQ(DeviceToMmY(device, ui, 600), 50);  // y was fine, but both become 300
    EXPECT_EQ(device.PrinterDpiX, 300);
    EXPECT_EQ(device.PrinterDpiY, 300);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "\x83\x76\x83\x8a\x83\x93\x83\x5e\x82\xcc\x89\xf0\x91\x9c\x93\x78"
                           "\x82\xaa\x95\x73\x90\xb3\x82\xc5\x82\xb7");
    EXPECT_EQ(ui.shown[0].caption, kErrorCaption);
    EXPECT_EQ(ui.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(ui.beeps, std::vector<Sound>{Sound::Warning});

    // A printer set up later that reports 0 again (or a negative value) is reported again.
    device.PrinterDpiY = -600;
    SampleMeasurer measurer;
    ComputeRightMargin(measurer, JapaneseStyle(), device, ui, 10, 80, 0, 0, 0);
    EXPECT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(device.PrinterDpiY, 300);
}

TEST(CellTest, MeasuresTheSampleOfTheTextFontsCharacterSet) {
    SampleMeasurer measurer;
    StyleValues style = JapaneseStyle();
    EXPECT_EQ(CellWidth(measurer, style), 10);
    EXPECT_EQ(measurer.measured, std::string(kShiftJisSample, 64));
    EXPECT_EQ(CellHeight(measurer, style), 20);
    // Any other character set takes the single-byte sample, whatever the text holds.
    style.TextFont.lfCharSet = 0;
    CellWidth(measurer, style);
    EXPECT_EQ(measurer.measured,
              "!?-+*/()ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz:;,.");

    MeasuredDevice device(-34);
    EXPECT_EQ(CellWidth(device.dc, JapaneseStyle()), 17);  // 32 x 34 / 64
    EXPECT_EQ(CellHeight(device.dc, JapaneseStyle()), 34);
}

TEST(LineWidthTest, CellsLineNumbersAndLetterSpacing) {
    MeasuredDevice m(-34);  // cell width 17
    struct Case {
        bool preview;
        int lineNumber, justification, cells, letterSpace, expected;
    } cases[] = {
        {false, 0, 0, 80, 0, 80 * 17},
        {false, 0, 0, 80, 5, 80 * 17 + 79 * 5},
        {false, 1, 0, 80, 5, 86 * 17 + 85 * 5},  // six prefix cells, spaced like the rest
        {false, 1, 0, 80, 0, 86 * 17},
        {false, 0, 1, 80, 5, 80 * 17},           // justification: no letter spacing
        {true, 0, 0, 80, 5, 80 * 17},            // the preview shows no letter spacing
        {false, 0, 0, 1, 5, 17},
    };
    for (const Case& c : cases) {
        StyleValues style = JapaneseStyle();
        style.LineNumber = c.lineNumber;
        style.Justification = c.justification;
        DeviceState device = c.preview ? PreviewState(2) : PrinterState(600);
        EXPECT_EQ(LineWidth(m.dc, style, device, c.cells, c.letterSpace), c.expected)
            << c.preview << c.lineNumber << c.justification << " " << c.cells << " "
            << c.letterSpace;
    }
}

TEST(LinePitchTest, CellHeightPlusLineSpacing) {
    MeasuredDevice m(-34);
    StyleValues style = JapaneseStyle();
    style.LineSpace = 20;
    EXPECT_EQ(LinePitch(m.dc, style, PrinterState(600)), 34 + 47);
    EXPECT_EQ(LinePitch(m.dc, style, PreviewState(3)), 34 + 3);
}

TEST(FontHeightTest, TextFontsRoundToEvenHeightsInOppositeDirections) {
    struct Case {
        int stored, screenDpi, printerDpi, scale;
        int printer, preview, headerPrinter, headerPreview;
    } cases[] = {
        // stored -16 at 96 dpi is -12 points; 270 dpi gives -45, scale 3 gives -6.75 -> -7.
        {-16, 96, 270, 3, -46, -6, -45, -7},
        {16, 96, 270, 3, 44, 8, 45, 7},
        {-16, 96, 600, 2, -100, -4, -100, -5},  // -4.5 rounds away from zero to -5
        {-44, 96, 600, 2, -276, -12, -275, -12},    // -33 points: -275 -> -276
        {0, 96, 600, 2, 0, 0, 0, 0},
        {-16, 0, 600, 2, -8, 0, -8, 0},  // no screen resolution: MulDiv gives -1 point
    };
    for (const Case& c : cases) {
        StyleValues style = JapaneseStyle();
        style.TextFont.lfHeight = c.stored;
        DeviceState device = PrinterState(c.printerDpi);
        device.ScreenDpiY = c.screenDpi;
        EXPECT_EQ(PrinterTextFontHeight(device, style), c.printer) << c.stored;
        EXPECT_EQ(DeviceFontHeight(device, c.stored), c.headerPrinter) << c.stored;
        device.PreviewScale = c.scale;
        EXPECT_EQ(PreviewTextFontHeight(device, style), c.preview) << c.stored;
        EXPECT_EQ(DeviceFontHeight(device, c.stored), c.headerPreview) << c.stored;
    }
}

TEST(PrinterTextFontTest, ReplacesTheFontItMadeBeforeAndRestoresTheOriginal) {
    StyleValues style = JapaneseStyle();
    style.TextFont.lfHeight = -16;
    DeviceState device = PrinterState(600);
    SelectPrinterTextFont(device, style);  // no printer: nothing happens
    EXPECT_EQ(device.PrinterTextFont.font, nullptr);

    auto owned = std::make_unique<RecordingDevice>();
    RecordingDevice& dc = *owned;
    LogFont original;
    auto originalFont = dc.CreateFont(original);
    dc.SelectFont(originalFont.get());
    ReplacePrinterContext(device, std::move(owned));

    SelectPrinterTextFont(device, style);
    ASSERT_NE(dc.SelectedFont(), nullptr);
    EXPECT_EQ(dc.SelectedFont()->Record().lfHeight, -100);
    EXPECT_EQ(style.TextFont.lfHeight, -16);
    style.TextFont.lfHeight = -32;
    SelectPrinterTextFont(device, style);
    EXPECT_EQ(dc.SelectedFont()->Record().lfHeight, -200);
    EXPECT_EQ(dc.LiveFonts(), 2);  // the original and the new text font
    ReleasePrinterTextFont(device);
    EXPECT_EQ(dc.SelectedFont(), originalFont.get());
    EXPECT_EQ(dc.LiveFonts(), 1);
    EXPECT_EQ(dc.Misuses(), 0);

    // Replacing the context takes the font out first; the new context gets its own.
    SelectPrinterTextFont(device, style);
    dc.SelectFont(nullptr);
    originalFont.reset();
    ReplacePrinterContext(device, std::make_unique<RecordingDevice>(300, 300));
    SelectPrinterTextFont(device, style);
    EXPECT_EQ(device.PrinterDC->SelectedFont()->Record().lfHeight, -200);  // still 600 dpi state
}

TEST(PreviewTextFontTest, MadeAtPreviewSizeOnTheGivenContext) {
    RecordingDevice dc;
    StyleValues style = JapaneseStyle();
    style.TextFont.lfHeight = -16;
    auto font = MakePreviewTextFont(dc, style, PreviewState(3));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Record().lfHeight, -6);
    EXPECT_EQ(font->Record().lfCharSet, kShiftJisCharSet);
}

// A paint's device: the printer's values in the preview's mode, without its device context;
// the printer's own description stays in the printer's mode.
TEST(PreviewDeviceTest, ThePrintersValuesInThePreviewsMode) {
    DeviceState printer = PrinterState(600);
    printer.DeviceName = "Queue";
    printer.PaperWidthMM = 210;
    printer.PaperHeightMM = 297;
    printer.ScreenDpiY = 120;
    printer.HeaderFooterHeightCache[0][0] = 100;
    printer.HeaderFooterHeightCache[1][1] = 14;
    printer.PrinterDC = std::make_unique<RecordingDevice>(600, 600, 200, 287);
    const DeviceState preview = PreviewDevice(printer, 3);
    EXPECT_TRUE(preview.PreviewMode());
    EXPECT_EQ(MmToDeviceX(preview, 10), 15);
    EXPECT_EQ(preview.DeviceName, "Queue");
    EXPECT_EQ(preview.PaperWidthMM, 210);
    EXPECT_EQ(preview.PaperHeightMM, 297);
    EXPECT_EQ(preview.ScreenDpiY, 120);
    EXPECT_EQ(preview.PrinterDpiX, 600);
    EXPECT_EQ(HeaderFooterHeight(preview, 1), 14);
    EXPECT_EQ(preview.PrinterDC, nullptr);
    EXPECT_FALSE(printer.PreviewMode());
    EXPECT_EQ(MmToDeviceX(printer, 10), 236);
    EXPECT_NE(printer.PrinterDC, nullptr);
}

TEST(HeaderFooterFontTest, MeasuresIntoOneSlotPerFontAndMode) {
    RecordingDevice dc;
    StyleValues style = JapaneseStyle();
    style.HeaderFont.lfHeight = -16;  // -12 points
    style.FooterFont.lfHeight = -32;  // -24 points
    DeviceState device = PrinterState(600);
    EXPECT_EQ(MeasureHeaderFooterFont(dc, style, device, 0), 100);
    EXPECT_EQ(MeasureHeaderFooterFont(dc, style, device, 1), 200);
    device.PreviewScale = 3;
    EXPECT_EQ(HeaderFooterHeight(device, 0), 0);  // the preview slots are not measured yet
    EXPECT_EQ(MeasureHeaderFooterFont(dc, style, device, 1), 14);  // -13.5 -> -14
    EXPECT_EQ(HeaderFooterHeight(device, 1), 14);
    device.PreviewScale.reset();
    EXPECT_EQ(HeaderFooterHeight(device, 0), 100);
    EXPECT_EQ(HeaderFooterHeight(device, 1), 200);
    EXPECT_EQ(dc.SelectedFont(), nullptr);  // the measuring font is gone again
    EXPECT_EQ(dc.LiveFonts(), 0);
    EXPECT_TRUE(dc.Ops().empty());
}

// Resolutions of any 32-bit size: the product of millimetres and dots per inch times ten
// leaves the 64-bit range; the conversion stays exact where it can and saturates where not.
TEST(UnitsTest, HugeResolutionsDoNotOverflow) {
    DeviceState printer = PrinterState(1 << 30);
    EXPECT_EQ(MmToDeviceX(printer, 1), 42273300);  // 1073741824 x 10 / 254
    EXPECT_EQ(MmToDeviceY(printer, -1), -42273300);
    printer.PrinterDpiX = printer.PrinterDpiY = INT_MAX;
    EXPECT_EQ(MmToDeviceX(printer, INT_MAX), INT_MAX);
    EXPECT_EQ(MmToDeviceY(printer, INT_MIN), INT_MIN);
    EXPECT_EQ(TenthMmToDeviceY(printer, INT_MAX), INT_MAX);
    EXPECT_EQ(TenthMmToDeviceY(printer, INT_MIN), INT_MIN);
}

// Cell 25 x 50 on a 600 dpi printer with 210 x 297 mm paper.
class MarginTest : public ::testing::Test {
protected:
    MarginTest() : m(-50), device(PrinterState(600)), style(JapaneseStyle()) {}
    MeasuredDevice m;
    DeviceState device;
    StyleValues style;
    CountingUi ui;
};

TEST_F(MarginTest, BottomMarginFromLinesSpacingHeaderFooterAndBorder) {
    // 60 x 50 + 59 x 47 = 5773 dots = 244 mm.
    EXPECT_EQ(ComputeBottomMargin(m.dc, style, device, ui, 10, 60, 20, 10), 297 - 10 - 244);
    style.Fukurotoji = 1;  // halves side by side: nothing changes vertically
    EXPECT_EQ(ComputeBottomMargin(m.dc, style, device, ui, 10, 60, 20, 10), 43);
    style.Fukurotoji = 2;  // halves stacked: twice the text and the gap; may go negative
    EXPECT_EQ(ComputeBottomMargin(m.dc, style, device, ui, 10, 60, 20, 10), 297 - 10 - 498);

    style.Fukurotoji = 0;
    style.HeaderPrint = 1;
    style.FooterPrint = 1;
    style.TextBorder = 1;  // TextBorderMargin 5, HeaderMargin 10, FooterMargin 10
    device.HeaderFooterHeightCache[0][0] = 100;
    device.HeaderFooterHeightCache[1][0] = 100;
    device.HeaderFooterHeightCache[1][1] = 9999;  // the preview slot is not read when printing
    // 5773 + 200 = 5973 dots = 252 mm; + 10 border + 10 + 10.
    EXPECT_EQ(ComputeBottomMargin(m.dc, style, device, ui, 10, 60, 20, 10), 297 - 10 - 282);
    // No lines: -47 + 200 = 153 dots = 6 mm.
    EXPECT_EQ(ComputeBottomMargin(m.dc, style, device, ui, 10, 0, 20, 10), 297 - 10 - 36);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(MarginTest, SwitchesAreSwitchesAndExtremeCountsSaturate) {
    const int plain = ComputeBottomMargin(m.dc, style, device, ui, 10, 60, 20, 10);
    style.HeaderPrint = style.FooterPrint = style.TextBorder = 1;
    const int on = ComputeBottomMargin(m.dc, style, device, ui, 10, 60, 20, 10);
    EXPECT_NE(on, plain);
    style.HeaderPrint = -1;
    style.FooterPrint = 2;
    style.TextBorder = INT_MAX;
    EXPECT_EQ(ComputeBottomMargin(m.dc, style, device, ui, 10, 60, 20, 10), on);

    // Columns, frame margin and gap at the ends of the range: the margin saturates.
    style.TextBorderMargin = INT_MAX;
    EXPECT_EQ(ComputeRightMargin(m.dc, style, device, ui, 10, 80, 0, INT_MAX, INT_MAX), INT_MIN);
    EXPECT_EQ(ComputeBottomMargin(m.dc, style, device, ui, INT_MIN, INT_MAX, INT_MAX, 0), INT_MIN);
}

TEST_F(MarginTest, RightMarginFromColumnsLineNumbersSpacingAndBorder) {
    struct Case {
        int fukurotoji, dangumi, lineNumber, justification, letterSpace, textBorder, expected;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 210 - 10 - 84},             // 2000 dots = 84 mm
        {0, 1, 0, 0, 0, 0, 210 - 10 - 169 - 5},        // two columns: 4000 dots and one gap
        {2, 1, 0, 0, 0, 0, 210 - 10 - 84},             // stacked halves ignore the columns
        {0, 0, 1, 0, 0, 0, 210 - 10 - 91},             // 86 cells: 2150 dots
        {0, 0, 0, 0, 5, 0, 210 - 10 - 101},            // 2000 + 79 x 5 = 2395 dots
        {0, 0, 0, 1, 5, 0, 210 - 10 - 84},             // justified: no letter spacing
        {0, 1, 0, 0, 0, 1, 210 - 10 - 169 - 5 - 20},   // a 5 mm border each side of each column
        {2, 1, 0, 0, 0, 1, 210 - 10 - 84 - 10},
        // A switch is on whatever its value but 0.
        {0, 1, 0, 0, 0, 7, 210 - 10 - 169 - 5 - 20},
        {0, 1, 0, 0, 0, INT_MIN, 210 - 10 - 169 - 5 - 20},
    };
    for (const Case& c : cases) {
        style.Fukurotoji = c.fukurotoji;
        style.LineNumber = c.lineNumber;
        style.Justification = c.justification;
        style.TextBorder = c.textBorder;
        EXPECT_EQ(ComputeRightMargin(m.dc, style, device, ui, 10, 80, c.letterSpace, c.dangumi, 5),
                  c.expected)
            << c.fukurotoji << c.dangumi << c.lineNumber << c.justification << c.letterSpace
            << c.textBorder;
    }
}

TEST(BadValuesTest, DegenerateFontsScalesAndWidthsGiveDefinedResults) {
    RecordingDevice dc;  // no font selected: cells of 0 x 0
    StyleValues style = JapaneseStyle();
    DeviceState device = PrinterState(600);
    CountingUi ui;
    EXPECT_EQ(CellWidth(dc, style), 0);
    EXPECT_EQ(LineWidth(dc, style, device, 80, 5), 79 * 5);
    EXPECT_EQ(LinePitch(dc, style, device), 0);
    EXPECT_EQ(ComputeRightMargin(dc, style, device, ui, 10, 0, 0, 0, 0), 200);
    EXPECT_EQ(ComputeBottomMargin(dc, style, device, ui, 10, 0, 0, 0), 287);
    style.HeaderFont.lfHeight = 0;
    EXPECT_EQ(MeasureHeaderFooterFont(dc, style, device, 0), 0);
    // Any other value is the footer (the default font: -10 points, 83 dots).
    EXPECT_EQ(MeasureHeaderFooterFont(dc, style, device, 7), 83);
    EXPECT_EQ(HeaderFooterHeight(device, 1), 83);
    EXPECT_EQ(HeaderFooterHeight(device, 0), 0);

    DeviceState preview = PreviewState(-2);
    style.TextFont.lfHeight = -16;  // -12 points at -150 / 400: 4.5 -> 5 -> 6
    EXPECT_EQ(MmToDeviceX(preview, 10), -10);
    EXPECT_EQ(PreviewTextFontHeight(preview, style), 6);
    EXPECT_TRUE(ui.shown.empty());
}

// Fit to paper, for the common sheets both ways up: the fitted layout's derived margins are at
// least its top and left margins, and the next larger stored size would not fit.
TEST(FitStyleToPaperTest, LargestFontThatFitsForEachPaperAndOrientation) {
    struct Paper {
        int width, height;
    };
    const Paper papers[] = {{210, 297}, {297, 210}, {148, 210}, {210, 148}, {216, 279}, {279, 216}};
    for (const Paper& paper : papers) {
        for (int lineSpace : {0, 20}) {
            SCOPED_TRACE(std::to_string(paper.width) + "x" + std::to_string(paper.height) +
                         " line space " + std::to_string(lineSpace));
            DeviceState device = PrinterState(600);
            device.PaperWidthMM = paper.width;
            device.PaperHeightMM = paper.height;
            ReplacePrinterContext(device, std::make_unique<RecordingDevice>(600, 600, paper.width, paper.height));
            CountingUi ui;
            StyleValues style = JapaneseStyle();
            style.LineSpace = lineSpace;
            style.LetterSpace = 4;
            style.TextFont.lfHeight = -40;  // far too large for 80 x 60 on any of these
            ASSERT_TRUE(FitStyleToPaper(device, ui, style));
            ASSERT_NE(device.PrinterDC->SelectedFont(), nullptr);
            EXPECT_EQ(device.PrinterDC->SelectedFont()->Record().lfHeight, PrinterTextFontHeight(device, style));
            const DerivedMargins fitted = ComputeStyleMargins(*device.PrinterDC, style, device, ui);
            EXPECT_GE(fitted.right, style.LeftMargin);
            EXPECT_GE(fitted.bottom, style.TopMargin);
            EXPECT_LT(style.TextFont.lfHeight, 0);  // a character height stays one
            // Spacing follows the font.
            EXPECT_EQ(style.LineSpace, lineSpace * -style.TextFont.lfHeight / 40);
            EXPECT_EQ(style.LetterSpace, 4 * -style.TextFont.lfHeight / 40);

            StyleValues larger = JapaneseStyle();
            larger.TextFont.lfHeight = style.TextFont.lfHeight - 1;
            larger.LineSpace = lineSpace * -larger.TextFont.lfHeight / 40;
            larger.LetterSpace = 4 * -larger.TextFont.lfHeight / 40;
            RebuildStyleFonts(device, larger);
            const DerivedMargins over = ComputeStyleMargins(*device.PrinterDC, larger, device, ui);
            EXPECT_TRUE(over.right < larger.LeftMargin || over.bottom < larger.TopMargin)
                << over.right << " " << over.bottom;
        }
    }
}

// Margins that leave no room for a balanced page still get text on the paper; what cannot fit
// at all, or without a printer, is left as it was.
TEST(FitStyleToPaperTest, FallsBackToThePaperEdgeAndLeavesWhatCannotFit) {
    DeviceState device = PrinterState(600);
    CountingUi ui;
    StyleValues style = JapaneseStyle();
    EXPECT_FALSE(FitStyleToPaper(device, ui, style));  // no printer
    ReplacePrinterContext(device, std::make_unique<RecordingDevice>());
    style.TopMargin = 160;  // more than half the sheet
    ASSERT_TRUE(FitStyleToPaper(device, ui, style));
    const DerivedMargins m = ComputeStyleMargins(*device.PrinterDC, style, device, ui);
    EXPECT_GE(m.bottom, 0);
    EXPECT_LT(m.bottom, 160);

    StyleValues hopeless = JapaneseStyle();
    hopeless.TopMargin = 400;
    const StyleValues before = hopeless;
    EXPECT_FALSE(FitStyleToPaper(device, ui, hopeless));
    EXPECT_EQ(hopeless.TextFont.lfHeight, before.TextFont.lfHeight);
    EXPECT_EQ(device.PrinterDC->SelectedFont()->Record().lfHeight, PrinterTextFontHeight(device, before));
}

TEST(CreatePrinterContextTest, SplitsTheDevicesEntryIntoDriverAndPort) {
    FakePrinterService printers;
    FakePrinterService::Printer laser;
    laser.name = "Laser";
    laser.driver = "winspool";
    laser.port = "LPT1:,15,45";
    printers.AddPrinter(laser);
    PrinterSettings settings;
    settings.dmDeviceName = "Laser";
    EXPECT_NE(CreatePrinterContext(printers, "Laser", settings), nullptr);
    laser.driver = std::string(70, 'd');  // the entry is read into 64 bytes
    laser.port = "P:";
    printers.AddPrinter(laser);
    CreatePrinterContext(printers, "Laser", settings);
    EXPECT_EQ(CreatePrinterContext(printers, "Broken", settings), nullptr);
    const auto& calls = printers.CreateCalls();
    ASSERT_EQ(calls.size(), 3u);
    ASSERT_EQ(printers.CreatedWith().size(), 3u);
    auto call = [&](size_t i) {
        return calls[i].driver + "|" + calls[i].deviceName + "|" + calls[i].port + "|" +
               printers.CreatedWith()[i].dmDeviceName;
    };
    EXPECT_EQ(call(0), "winspool|Laser|LPT1:|Laser");
    EXPECT_EQ(call(1), std::string(63, 'd') + "|Laser||Laser");
    EXPECT_EQ(call(2), "|Broken||Laser");  // no entry: the service decides
}

}  // namespace
}  // namespace lumeko
