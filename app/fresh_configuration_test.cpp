// A new configuration's first style: seeded once (kinsoku, whole words, the page number in the
// footer, the text block centred), stored at once, never over a style that is stored or set in
// LUMEKO.INI; the window opens at the largest zoom step that shows the whole sheet.
#include <gtest/gtest.h>

#include <fstream>

#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>

#include "app/commands.h"
#include "app/preview_view.h"
#include "testsupport/test_dialog_host.h"
#include "engine/geometry.h"

namespace lumeko {
namespace {

struct Started {
    explicit Started(const std::string& home) : session(home, ui, printers) {
        session.LoadState();
        session.StartStyle();
    }
    test::ScriptedUi ui;
    FakePrinterService printers;
    Session session;
};

TEST(FreshConfigurationTest, FirstStyleIsSeededCentredAndStoredOnce) {
    test::TempDir home("lumeko-fresh");
    {
        Started s(home.Path());
        Context& c = s.session.context;
        EXPECT_TRUE(s.session.FreshConfiguration);
        const StyleValues& w = c.style.work;
        EXPECT_EQ(w.Kinsoku, 1);
        EXPECT_EQ(w.WordWrapping, 1);
        EXPECT_EQ(w.FooterPrint, 1);
        EXPECT_EQ(std::string(FixedText(w.FooterForm)), "|- %p -");
        EXPECT_FALSE(StyleChanged(c.style));
        // Centred: the margins opposite the top and left ones are the same up to rounding.
        const DerivedMargins m = ComputeStyleMargins(*c.device.PrinterDC, w, c.device, s.ui);
        EXPECT_LE(std::abs(m.bottom - w.TopMargin), 1) << m.bottom << " " << w.TopMargin;
        EXPECT_LE(std::abs(m.right - w.LeftMargin), 1) << m.right << " " << w.LeftMargin;
        EXPECT_GT(w.LeftMargin, 10);
        EXPECT_TRUE(s.ui.asked.empty());
        // The record's defaults are untouched for everything else.
        const StyleValues defaults = DefaultStyleValues(0, "");
        EXPECT_EQ(defaults.Kinsoku, 0);
        EXPECT_EQ(defaults.TopMargin, 10);
        EXPECT_EQ(defaults.FooterPrint, 0);
        s.session.Exit();
    }
    // Stored: the next start reads it back and seeds nothing.
    Started again(home.Path());
    EXPECT_FALSE(again.session.FreshConfiguration);
    EXPECT_EQ(again.session.context.style.work.Kinsoku, 1);
    EXPECT_NE(again.session.context.style.work.LeftMargin, 10);
}

// A configuration that has its style 0 in LUMEKO.INI (or in the store) is no new one: its
// values read as they always did.
TEST(FreshConfigurationTest, AStyleGivenInTheIniFileIsNotSeeded) {
    test::TempDir home("lumeko-fresh");
    home.Write("LUMEKO.INI", "[STYLE0]\nWidth=70\n");
    Started s(home.Path());
    EXPECT_FALSE(s.session.FreshConfiguration);
    const StyleValues& w = s.session.context.style.work;
    EXPECT_EQ(w.Width, 70);
    EXPECT_EQ(w.Kinsoku, 0);
    EXPECT_EQ(w.TopMargin, 10);
    EXPECT_EQ(w.LeftMargin, 10);
    EXPECT_EQ(w.FooterPrint, 0);
}

// A paper too small for 80 characters and 60 lines at the default size: the seeded style
// takes the largest font that fits before it is centred.
TEST(FreshConfigurationTest, ASmallSheetGetsAFontThatFits) {
    test::TempDir home("lumeko-fresh");
    test::ScriptedUi ui;
    FakePrinterService printers;
    FakePrinterService::Printer pdf;
    pdf.name = kPdfPrinterName;
    pdf.dpiX = pdf.dpiY = 600;
    // A sheet 210 mm high: 60 lines do not fit at 10 points.
    pdf.horzMM = 297;
    pdf.vertMM = 210;
    printers.AddPrinter(pdf);
    Session session(home.Path(), ui, printers);
    session.LoadState();
    session.StartStyle();
    Context& c = session.context;
    ASSERT_TRUE(session.FreshConfiguration);
    ASSERT_EQ(c.device.PaperHeightMM, 210);
    const StyleValues& w = c.style.work;
    EXPECT_GT(w.TextFont.lfHeight, -13);  // smaller than the default
    const DerivedMargins m = ComputeStyleMargins(*c.device.PrinterDC, w, c.device, ui);
    EXPECT_GE(m.bottom, 0);
    EXPECT_GE(m.right, 0);
    EXPECT_LE(std::abs(m.bottom - w.TopMargin), 1);
    EXPECT_LE(std::abs(m.right - w.LeftMargin), 1);
}

TEST(FreshConfigurationTest, LargestZoomThatShowsTheWholeSheet) {
    const QSize chrome(16, 65);
    struct Case {
        int w, h;
        QSize area;
        int want;
    } cases[] = {
        {210, 297, {1280, 1024}, 5},  // 742 + 145 rows fit, 891 + 145 do not
        {210, 297, {1920, 1080}, 6},
        {210, 297, {1920, 1200}, 7},
        {297, 210, {1280, 1024}, 8},  // 1188 + 70 columns still fit
        {210, 297, {400, 300}, 1},    // no step fits: the smallest
        {148, 210, {3840, 2160}, 8},  // the largest step at most
    };
    for (const Case& k : cases)
        EXPECT_EQ(LargestFittingZoom(k.w, k.h, k.area, chrome), k.want)
            << k.w << "x" << k.h << " on " << k.area.width() << "x" << k.area.height();
}

}  // namespace
}  // namespace lumeko
