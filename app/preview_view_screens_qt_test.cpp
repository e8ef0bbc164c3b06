// Pictures of the main window's preview as a user sees it, kept under artefacts/ (run under
// Xvfb they are screenshots of the X server), with pixel probes: a Japanese page at zoom 2 and
// 6, two framed columns, bag binding.
#include <string>

#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "app/preview_view.h"
#include "app/toolbar.h"
#include "testsupport/test_dialog_host.h"
#include "job/composer.h"
#include "engine/geometry.h"
#include "platform/codec.h"
#include "platform/qt/qt_device.h"
#include "testsupport/qt_test_support.h"

namespace lumeko {
namespace {

using test::TestDialogHost;

// Japanese lines with some ASCII, CP932.
std::string JapaneseText(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += "第" + std::to_string(i) + "行　日本語の文章を印刷します。漢字とかな、ABC 123。\n";
    return Utf8ToCp932(text);
}

// The window as the screen shows it: a screenshot under X, the widgets' own rendering
// elsewhere.
QImage Shot(QWidget& window) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QPixmap pixmap;
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window.screen())
        pixmap = window.screen()->grabWindow(window.winId());
    if (pixmap.isNull()) pixmap = window.grab();
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

int Gray(const QImage& image, QPoint p) { return qGray(image.pixel(p)); }

// Dark pixels inside a rectangle of the image: anything clearly darker than the paper.
int InkIn(const QImage& image, QRect area) { return test::InkCount(image, area, 210); }

class PreviewScreens : public ::testing::Test {
protected:
    void SetUp() override {
        Context& c = host.context();
        PrinterDeviceSettings pdf;
        pdf.outputFile = host.Folder() + "/unused.pdf";
        ReplacePrinterContext(c.device, MakePrinterDevice(pdf));
        c.device.PrinterDpiX = c.device.PrinterDC->DpiX();
        c.device.PrinterDpiY = c.device.PrinterDC->DpiY();
        c.device.PaperWidthMM = 210;
        c.device.PaperHeightMM = 297;
        c.options.AutoResize = 1;
        host.RebuildFonts();
    }

    // The main window with toolbar and preview of the document at a zoom; returns the
    // screenshot (saved as artefacts/NAME.png) and where the preview's client origin lies in it.
    QImage Show(const std::string& name, const std::string& text, int scale) {
        Context& c = host.context();
        c.app.ScaleNumber = scale;
        host.RebuildFonts();
        host.OpenDocument(name + ".txt", text);
        CountPages(c, c.shell.CurrentFile);
        c.shell.CurrentPage = 1;
        window = std::make_unique<QMainWindow>();
        window->setWindowTitle(QStringLiteral("Lumeko"));
        preview = new PreviewView(c, [](int) {});
        window->setCentralWidget(preview);
        toolbar = std::make_unique<LumekoToolBar>(window.get(), c, [](int) {});
        window->show();
        preview->Refresh();
        QImage image = Shot(*window);
        // Client coordinates are the preview's with the toolbar's band above them.
        offset = preview->mapTo(window.get(), QPoint(0, 0)) - QPoint(0, kToolbarBand);
        // On a screen of higher density the picture has more pixels than the window.
        ratio = qreal(image.width()) / window->width();
        const std::string suffix = ratio > 1.5 ? "@2x" : "";
        image.save(QString::fromStdString(test::ArtefactPath("preview-" + name + suffix + ".png")));
        return image;
    }

    QPoint At(int x, int y) const { return (offset + QPoint(x, y)) * ratio; }
    QRect Body() const {
        const PreviewGeometry& g = preview->Geometry();
        return QRect(At(g.bodyLeft, g.bodyTop), At(g.bodyRight - 1, g.bodyBottom - 1));
    }
    int Px(int logical) const { return int(logical * ratio); }

    TestDialogHost host;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<LumekoToolBar> toolbar;
    PreviewView* preview = nullptr;
    QPoint offset;
    qreal ratio = 1;
};

TEST_F(PreviewScreens, JapanesePageAtZoomTwoAndSix) {
    for (int scale : {2, 4, 6}) {
        SCOPED_TRACE(scale);
        Context& c = host.context();
        c.style.work.HeaderPrint = 1;
        SetFixedText(c.style.work.HeaderForm, Utf8ToCp932("日本語の見出し %p"));
        QImage image = Show("japanese-zoom" + std::to_string(scale), JapaneseText(20), scale);
        const PreviewGeometry g = preview->Geometry();
        const DevicePoint o = c.position.PreviewOrigin;
        // The sheet is A4 at ScaleNumber / 2 pixels per millimetre.
        EXPECT_EQ(g.pageWidth, 210 * scale / 2);
        EXPECT_EQ(g.pageHeight, 297 * scale / 2);
        const QSize wanted(g.pageWidth + 50, g.pageHeight + 80);
        const QRect area = window->screen()->availableGeometry();
        const int frameAndBars = window->frameGeometry().height() - preview->ClientSize().height();
        if (frameAndBars + wanted.height() > area.height()) {
            // Taller than the screen: the window ends at the screen's edge and the sheet
            // scrolls; its top is shown.
            EXPECT_LE(window->frameGeometry().height(), area.height());
            EXPECT_LT(preview->ClientSize().height(), wanted.height());
            EXPECT_EQ(preview->ClientSize().width(), wanted.width());
            EXPECT_NEAR(Gray(image, At(o.x + 3, o.y + 100)), 192, 8);
            EXPECT_GT(InkIn(image, QRect(Body().left(), Body().top(), Body().width(), Px(g.headerBand))), 5 * scale);
            continue;
        }
        // The window fits the sheet: 50 pixels wider and 80 higher (toolbar band included).
        EXPECT_EQ(preview->ClientSize(), wanted);
        // Shadow right of and below the sheet, the grey margin, the white text area.
        EXPECT_LT(Gray(image, At(o.x + g.pageWidth + 1, o.y + g.pageHeight / 2)), 40);
        EXPECT_LT(Gray(image, At(o.x + g.pageWidth / 2, o.y + g.pageHeight + 1)), 40);
        EXPECT_NEAR(Gray(image, At(o.x + 3, o.y + g.pageHeight / 2)), 192, 8);
        EXPECT_EQ(Gray(image, At(g.bodyRight - 3, g.bodyBottom - 3)), 255);
        // Text: ink in the header band and in the first rows, none below the twentieth.
        const QRect body = Body();
        EXPECT_GT(InkIn(image, QRect(body.left(), body.top(), body.width(), Px(g.headerBand))), 5 * scale);
        const int rows = body.height() / 3;
        EXPECT_GT(InkIn(image, QRect(body.left(), body.top() + Px(g.headerBand), body.width(), rows)), 100 * scale);
        EXPECT_EQ(InkIn(image, QRect(body.left(), body.bottom() - Px(20), body.width(), Px(18))), 0);
    }
}

TEST_F(PreviewScreens, TwoColumnsWithFrames) {
    Context& c = host.context();
    StyleValues& s = c.style.work;
    s.Dangumi = 1;
    s.Width = 40;
    s.Length = 40;
    s.TextBorder = 1;
    s.TextBorderWidth = 6;
    QImage image = Show("two-columns-framed", JapaneseText(60), 4);
    const QRect body = Body();
    // Both columns hold text.
    const QRect left(body.left(), body.top(), body.width() / 2, body.height() / 3);
    const QRect right(body.center().x(), body.top(), body.width() / 2, body.height() / 3);
    EXPECT_GT(InkIn(image, left), 500);
    EXPECT_GT(InkIn(image, right), 500);
    // Between the frames' tops and the first rows only the frames' sides are dark: four.
    int lines = 0;
    bool inLine = false;
    const int y = body.top() + Px(6);
    for (int x = body.left() - Px(3); x <= body.right() + Px(3); ++x) {
        const bool dark = Gray(image, QPoint(x, y)) < 128;
        if (dark && !inLine) ++lines;
        inLine = dark;
    }
    EXPECT_EQ(lines, 4);
}

TEST_F(PreviewScreens, BagBindingHalvesHaveTheirOwnHeaders) {
    Context& c = host.context();
    StyleValues& s = c.style.work;
    s.Fukurotoji = 1;
    s.Dangumi = 1;
    s.Width = 40;
    s.Length = 30;
    s.HeaderPrint = 1;
    s.LeftMargin = 15;
    s.DankanMargin = 20;
    SetFixedText(s.HeaderForm, "- %p -");
    QImage image = Show("bag-binding", JapaneseText(50), 3);
    const PreviewGeometry g = preview->Geometry();
    const QRect body = Body();
    const QRect leftHeader(body.left(), body.top(), body.width() / 2 - Px(10), Px(g.headerBand));
    const QRect rightHeader(body.center().x() + Px(10), body.top(), body.width() / 2 - Px(10), Px(g.headerBand));
    EXPECT_GE(InkIn(image, leftHeader), 3);
    EXPECT_GE(InkIn(image, rightHeader), 3);
    // The gap between the halves is white from top to bottom.
    const int gapX = body.center().x();
    EXPECT_EQ(InkIn(image, QRect(gapX - Px(1), body.top(), Px(3), body.height())), 0);
}

}  // namespace
}  // namespace lumeko
