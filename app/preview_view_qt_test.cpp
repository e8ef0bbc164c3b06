// The preview widget offscreen: sheet geometry and window sizing, page turning at both ends,
// zoom limits with the toolbar's zoom buttons, hit tests on the band edges, dragging, even-page
// margins and the paint during a print job.
#include <string>

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "app/preview_view.h"
#include "app/toolbar.h"
#include "testsupport/test_dialog_host.h"
#include "job/composer.h"
#include "engine/geometry.h"
#include "platform/qt/qt_device.h"

namespace lumeko {
namespace {

using test::TestDialogHost;

// Lines "line 1" ... of a document.
std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Context& c = host.context();
        c.app.ScaleNumber = 2;
        c.options.AutoResize = 0;
        c.style.work.Length = 5;
        // The printer is the real PDF printer, so that its font metrics are the screen's.
        PrinterDeviceSettings pdf;
        pdf.outputFile = host.Folder() + "/unused.pdf";
        ReplacePrinterContext(c.device, MakePrinterDevice(pdf));
        c.device.PrinterDpiX = c.device.PrinterDC->DpiX();
        c.device.PrinterDpiY = c.device.PrinterDC->DpiY();
        c.device.PaperWidthMM = 210;
        c.device.PaperHeightMM = 297;
        host.RebuildFonts();
    }

    // Opens a document, counts it and shows page 1 in a visible preview.
    PreviewView& Open(const std::string& text) {
        Context& c = host.context();
        host.OpenDocument("doc.txt", text);
        CountPages(c, c.shell.CurrentFile);
        c.shell.CurrentPage = 1;
        view = std::make_unique<PreviewView>(c, [this](int command) { commands.push_back(command); });
        view->resize(400, 420);
        view->show();
        view->Refresh();
        return *view;
    }

    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint client,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Client coordinates count from the top of the toolbar's band.
        const QPointF local(client.x(), client.y() - kToolbarBand);
        QMouseEvent event(type, local, view->mapToGlobal(local), button, buttons, modifiers);
        QApplication::sendEvent(view.get(), &event);
    }

    TestDialogHost host;
    std::unique_ptr<PreviewView> view;
    std::vector<int> commands;
};

TEST_F(PreviewTest, SheetIsThePaperAtTheZoomAndAutoResizeFitsTheWindowToIt) {
    Context& c = host.context();
    c.options.AutoResize = 1;
    PreviewView& v = Open(Lines(3));
    const PreviewGeometry& g = v.Geometry();
    // A4 portrait at one pixel per millimetre: 210 wide and 297 high, whatever the preview
    // font's size (0.375 pixels a point at this zoom, rounded to even pixels, against 0.353 mm
    // a point on paper): what the composer draws is scaled to the paper.
    EXPECT_EQ(g.pageWidth, 210);
    EXPECT_EQ(g.pageHeight, 297);
    // The text area from the margins: 10 mm at one pixel per millimetre from the origin (24, 54),
    // the derived ones on the other sides.
    EXPECT_EQ(g.bodyLeft, 24 + 10 - 2);
    EXPECT_EQ(g.bodyTop, 54 + 10);
    ASSERT_NE(c.device.PrinterDC, nullptr);
    const DerivedMargins derived = ComputeStyleMargins(*c.device.PrinterDC, c.style.work, c.device, UiOf(c));
    EXPECT_NEAR(g.bodyRight, 24 + 210 - derived.right - 2, 1);
    EXPECT_NEAR(g.bodyBottom, 54 + 297 - derived.bottom, 1);
    EXPECT_EQ(v.ClientSize(), QSize(g.pageWidth + 50, g.pageHeight + 80));

    // Zooming resizes with it and puts the sheet back home.
    c.position.PreviewOrigin = DevicePoint{100, 100};
    v.ZoomIn();
    EXPECT_EQ(c.app.ScaleNumber, 3);
    EXPECT_EQ(c.position.PreviewOrigin, (DevicePoint{24, 54}));
    EXPECT_EQ(v.Geometry().pageWidth, 210 * 3 / 2);
    EXPECT_EQ(v.Geometry().pageHeight, 297 * 3 / 2);
    EXPECT_EQ(v.ClientSize(), QSize(v.Geometry().pageWidth + 50, v.Geometry().pageHeight + 80));
}

TEST_F(PreviewTest, PageTurningStopsAtBothEndsWithoutRepaint) {
    Context& c = host.context();
    PreviewView& v = Open(Lines(60));  // 5 lines a sheet: 12 sheets
    ASSERT_EQ(c.shell.PageCount, 12);
    QScrollBar* bar = v.PageScrollBar();
    EXPECT_TRUE(bar->isVisibleTo(&v));
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 12);

    int composed = v.ComposeCount();
    v.ScrollPages(kLineUp);  // on page 1
    EXPECT_EQ(c.shell.CurrentPage, 1);
    EXPECT_EQ(v.ComposeCount(), composed);

    struct Step {
        int code, position, page;
        bool repaints;
    } steps[] = {
        {kLineDown, 0, 2, true},  {kPageDown, 0, 7, true},      {kPageDown, 0, 12, true},
        {kLineDown, 0, 12, false}, {kPageUp, 0, 7, true},       {kThumbTrack, 9, 7, false},
        {kThumbPosition, 9, 9, true}, {kPageUp, 0, 4, true},    {kPageUp, 0, 1, true},
        {kLineUp, 0, 1, false},
    };
    for (const Step& step : steps) {
        composed = v.ComposeCount();
        v.ScrollPages(step.code, step.position);
        EXPECT_EQ(c.shell.CurrentPage, step.page) << "code " << step.code;
        EXPECT_EQ(v.ComposeCount(), composed + (step.repaints ? 1 : 0)) << "code " << step.code;
        EXPECT_EQ(bar->value(), step.page) << "code " << step.code;
    }

    // The bar's own arrows turn pages the same way.
    c.shell.CurrentPage = 12;
    v.ShowPage(12);
    composed = v.ComposeCount();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(c.shell.CurrentPage, 12);
    EXPECT_EQ(v.ComposeCount(), composed);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(c.shell.CurrentPage, 11);
    EXPECT_EQ(bar->value(), 11);
}

TEST_F(PreviewTest, OnePageHidesTheScrollBar) {
    PreviewView& v = Open(Lines(3));
    EXPECT_FALSE(v.PageScrollBar()->isVisibleTo(&v));
    const int composed = v.ComposeCount();
    v.ScrollPages(kLineDown);
    EXPECT_EQ(host.context().shell.CurrentPage, 1);
    EXPECT_EQ(v.ComposeCount(), composed);
}

TEST_F(PreviewTest, ZoomLimitsBeepOnlyFromTheMouseAndSetTheZoomButtons) {
    Context& c = host.context();
    host.OpenDocument("doc.txt", Lines(3));
    CountPages(c, c.shell.CurrentFile);
    c.app.ScaleNumber = 7;
    QMainWindow window;
    auto* preview = new PreviewView(c, [](int) {});
    window.setCentralWidget(preview);
    LumekoToolBar toolbar(&window, c, [](int) {});
    window.resize(600, 600);
    window.show();
    preview->Refresh();
    QAction* in = toolbar.Action(29);
    QAction* out = toolbar.Action(30);
    ASSERT_TRUE(in && out);

    preview->ZoomIn();  // command 29: 7 -> 8
    EXPECT_EQ(c.app.ScaleNumber, 8);
    EXPECT_FALSE(in->isEnabled());
    EXPECT_TRUE(out->isEnabled());
    preview->ZoomIn();  // at the limit: no beep from the command
    EXPECT_EQ(c.app.ScaleNumber, 8);
    EXPECT_TRUE(host.ui.beeps.empty());

    // A click on the margin of the sheet zooms in: at 8 it beeps and recentres.
    c.position.PreviewOrigin = DevicePoint{10, 40};
    preview->Refresh();
    const PreviewGeometry g = preview->Geometry();
    const QPoint margin(c.position.PreviewOrigin.x + 2, c.position.PreviewOrigin.y + 2);
    ASSERT_TRUE(preview->HitPage(margin.x(), margin.y()));
    ASSERT_FALSE(preview->HitBody(margin.x(), margin.y()));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(margin.x(), margin.y() - kToolbarBand),
                      preview->mapToGlobal(QPointF(margin.x(), margin.y() - kToolbarBand)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(preview, &press);
    EXPECT_EQ(c.app.ScaleNumber, 8);
    EXPECT_EQ(host.ui.beeps, (std::vector<Sound>{Sound::Warning}));
    EXPECT_EQ(c.position.PreviewOrigin, (DevicePoint{24, 54}));
    EXPECT_EQ(preview->Geometry().pageWidth, g.pageWidth);

    // The Toolbar dialog's OK with the zoom buttons shown enables zoom in again; pressing it
    // then only recentres.
    toolbar.Rebuild();
    EXPECT_TRUE(in->isEnabled());
    c.position.PreviewOrigin = DevicePoint{10, 40};
    preview->ZoomIn();
    EXPECT_EQ(c.position.PreviewOrigin, (DevicePoint{24, 54}));
    EXPECT_EQ(c.app.ScaleNumber, 8);
    EXPECT_FALSE(in->isEnabled());

    for (int step = 8; step > 1; --step) preview->ZoomOut();
    EXPECT_EQ(c.app.ScaleNumber, 1);
    EXPECT_FALSE(out->isEnabled());
    EXPECT_TRUE(in->isEnabled());
    // A right click on the sheet outside the text area zooms out: at 1 it beeps.
    host.ui.beeps.clear();
    const QPoint corner(c.position.PreviewOrigin.x + 1, c.position.PreviewOrigin.y + 1);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(corner.x(), corner.y() - kToolbarBand),
                      preview->mapToGlobal(QPointF(corner.x(), corner.y() - kToolbarBand)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(preview, &right);
    EXPECT_EQ(c.app.ScaleNumber, 1);
    EXPECT_EQ(host.ui.beeps, (std::vector<Sound>{Sound::Warning}));
}

TEST_F(PreviewTest, HitTestsIncludeTheBandEdges) {
    Context& c = host.context();
    c.style.work.HeaderPrint = 1;
    c.style.work.FooterPrint = 1;
    PreviewView& v = Open(Lines(3));
    const PreviewGeometry g = v.Geometry();
    const DevicePoint o = c.position.PreviewOrigin;
    ASSERT_GT(g.headerBand, 2);
    ASSERT_GT(g.footerBand, 2);
    const int midX = (g.bodyLeft + g.bodyRight) / 2;
    const int midY = (g.bodyTop + g.bodyBottom) / 2;
    struct Probe {
        int x, y;
        bool header, footer, body, page;
        PreviewView::CursorKind cursor;
    } probes[] = {
        {g.bodyLeft, g.bodyTop, true, false, false, true, PreviewView::CursorKind::SizeWE},
        {g.bodyRight, g.bodyTop + g.headerBand, true, false, false, true, PreviewView::CursorKind::SizeWE},
        {g.bodyLeft - 1, g.bodyTop, false, false, false, true, PreviewView::CursorKind::Zoom},
        {g.bodyRight + 1, g.bodyTop, false, false, false, true, PreviewView::CursorKind::Zoom},
        {midX, g.bodyTop - 1, false, false, false, true, PreviewView::CursorKind::Zoom},
        {midX, g.bodyTop + g.headerBand + 1, false, false, true, true, PreviewView::CursorKind::Move},
        {midX, midY, false, false, true, true, PreviewView::CursorKind::Move},
        {midX, g.bodyBottom - g.footerBand - 1, false, false, true, true, PreviewView::CursorKind::Move},
        {midX, g.bodyBottom - g.footerBand, false, true, false, true, PreviewView::CursorKind::SizeWE},
        {g.bodyRight, g.bodyBottom, false, true, false, true, PreviewView::CursorKind::SizeWE},
        {midX, g.bodyBottom + 1, false, false, false, true, PreviewView::CursorKind::Zoom},
        {o.x, o.y, false, false, false, true, PreviewView::CursorKind::Zoom},
        {o.x + g.pageWidth, o.y + g.pageHeight, false, false, false, true, PreviewView::CursorKind::Zoom},
        {o.x + g.pageWidth + 1, o.y, false, false, false, false, PreviewView::CursorKind::Arrow},
        {o.x, o.y - 1, false, false, false, false, PreviewView::CursorKind::Arrow},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
        EXPECT_EQ(v.HitHeader(p.x, p.y), p.header);
        EXPECT_EQ(v.HitFooter(p.x, p.y), p.footer);
        EXPECT_EQ(v.HitBody(p.x, p.y), p.body);
        EXPECT_EQ(v.HitPage(p.x, p.y), p.page);
        EXPECT_EQ(v.CursorAt(p.x, p.y), p.cursor);
    }

    // Without a header the header's place is text area.
    c.style.work.HeaderPrint = 0;
    EXPECT_FALSE(v.HitHeader(g.bodyLeft, g.bodyTop));
    EXPECT_TRUE(v.HitBody(g.bodyLeft, g.bodyTop));
}

TEST_F(PreviewTest, TheMouseShowsTheCursorOfWhatLiesUnderIt) {
    Context& c = host.context();
    c.style.work.HeaderPrint = 1;
    PreviewView& v = Open(Lines(3));
    const PreviewGeometry g = v.Geometry();
    const DevicePoint o = c.position.PreviewOrigin;
    const int midX = (g.bodyLeft + g.bodyRight) / 2;
    struct Place {
        QPoint at;
        Qt::CursorShape shape;
        QPoint hotSpot;  // of the bundled cursors
    } places[] = {
        {{midX, g.bodyTop + 1}, Qt::SizeHorCursor, {}},
        {{midX, (g.bodyTop + g.bodyBottom) / 2}, Qt::BitmapCursor, {16, 16}},
        {{o.x + 2, o.y + 2}, Qt::BitmapCursor, {9, 9}},
        {{2, kToolbarBand + 2}, Qt::ArrowCursor, {}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(testing::Message() << p.at.x() << "," << p.at.y());
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, p.at);
        EXPECT_EQ(v.cursor().shape(), p.shape);
        if (p.shape == Qt::BitmapCursor) {
            EXPECT_FALSE(v.cursor().pixmap().isNull());
            EXPECT_EQ(v.cursor().hotSpot(), p.hotSpot);
        }
    }
}

TEST_F(PreviewTest, ClicksOnTheBandsOpenTheirDialogsAndTheTextAreaItsMenu) {
    Context& c = host.context();
    c.style.work.HeaderPrint = 1;
    c.style.work.FooterPrint = 1;
    PreviewView& v = Open(Lines(3));
    std::vector<bool> opened;
    v.SetHeaderFooterOpener([&](bool footer) { opened.push_back(footer); });
    const PreviewGeometry g = v.Geometry();
    const int midX = (g.bodyLeft + g.bodyRight) / 2;
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {midX, g.bodyTop + 1});
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {midX, g.bodyTop + 1});
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {midX, g.bodyBottom - 1});
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {midX, g.bodyBottom - 1});
    EXPECT_EQ(opened, (std::vector<bool>{false, true}));

    // A right click on the header zooms out; on the text area it opens the menu, whose items
    // send their commands.
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {midX, g.bodyTop + 1});
    EXPECT_EQ(c.app.ScaleNumber, 1);
    const PreviewGeometry small = v.Geometry();
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
          {(small.bodyLeft + small.bodyRight) / 2, (small.bodyTop + small.bodyBottom) / 2});
    QMenu* menu = v.ContextMenu();
    EXPECT_TRUE(menu->isVisible());
    std::vector<int> items;
    for (QAction* action : menu->actions()) items.push_back(action->objectName().mid(1).toInt());
    EXPECT_EQ(items, (std::vector<int>{400, 601, 500, 28, 17, 7, 700}));
    menu->actions()[6]->trigger();
    menu->hide();
    EXPECT_EQ(commands, (std::vector<int>{700}));
}

TEST_F(PreviewTest, DragScrollsAndRepaintsOnlyWhenAnEdgeComesIntoView) {
    Context& c = host.context();
    PreviewView& v = Open(Lines(3));
    const PreviewGeometry g = v.Geometry();
    const QPoint start((g.bodyLeft + g.bodyRight) / 2, (g.bodyTop + g.bodyBottom) / 2);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    ASSERT_TRUE(v.Dragging());
    int composed = v.ComposeCount();
    // Within the window: only the pixels move.
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + QPoint(5, 3));
    EXPECT_EQ(c.position.PreviewOrigin, (DevicePoint{29, 57}));
    EXPECT_EQ(v.ComposeCount(), composed);
    // A move with a key held down is no drag step.
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + QPoint(50, 3), Qt::ShiftModifier);
    EXPECT_EQ(c.position.PreviewOrigin, (DevicePoint{29, 57}));
    // Left edge out of the window, then back: the sheet is laid out again.
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + QPoint(-35, 3));
    EXPECT_EQ(c.position.PreviewOrigin.x, -11);
    EXPECT_EQ(v.ComposeCount(), composed);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + QPoint(-30, 3));
    EXPECT_EQ(v.ComposeCount(), composed + 1);
    // During the drag the sheet keeps its size and the window is not resized.
    EXPECT_EQ(v.Geometry().pageWidth, g.pageWidth);

    // Releasing ends the drag, repaints, and the cursor is the one of the point again.
    composed = v.ComposeCount();
    const QPoint outside(2, kToolbarBand + 2);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, outside);
    EXPECT_FALSE(v.Dragging());
    EXPECT_EQ(v.ComposeCount(), composed + 1);
    EXPECT_EQ(v.cursor().shape(), Qt::ArrowCursor);
    // A release without a drag repaints as well.
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, outside);
    EXPECT_EQ(v.ComposeCount(), composed + 2);
}

TEST_F(PreviewTest, EvenSheetsMirrorTheMargins) {
    Context& c = host.context();
    c.style.work.EvenPageMargin = 1;
    c.style.work.LeftMargin = 30;
    c.style.work.Width = 60;
    PreviewView& v = Open(Lines(10));
    const PreviewGeometry odd = v.Geometry();
    const DevicePoint o = c.position.PreviewOrigin;
    const int oddLeftGap = odd.bodyLeft + 2 - o.x;
    const int oddRightGap = o.x + odd.pageWidth - 2 - odd.bodyRight;
    ASSERT_EQ(oddLeftGap, 30);
    ASSERT_GT(std::abs(oddRightGap - oddLeftGap), 5);
    v.ScrollPages(kLineDown);
    const PreviewGeometry even = v.Geometry();
    EXPECT_EQ(even.bodyLeft + 2 - o.x, oddRightGap);
    EXPECT_EQ(o.x + even.pageWidth - 2 - even.bodyRight, oddLeftGap);
}

TEST_F(PreviewTest, NothingIsComposedWhileAPrintJobRuns) {
    Context& c = host.context();
    c.style.work.Length = 40;
    PreviewView& v = Open(Lines(30));
    const PreviewGeometry g = v.Geometry();
    const QRect body(QPoint(g.bodyLeft, g.bodyTop - kToolbarBand), QPoint(g.bodyRight - 1, g.bodyBottom - kToolbarBand - 1));
    auto inkInBody = [&] {
        const QImage picture = v.Picture();
        const qreal ratio = picture.devicePixelRatio();
        for (int y = body.top() + 1; y < body.bottom(); ++y)
            for (int x = body.left() + 1; x < body.right(); ++x)
                if (qGray(picture.pixel(int(x * ratio), int(y * ratio))) < 220) return true;
        return false;
    };
    EXPECT_TRUE(inkInBody());
    const int composed = v.ComposeCount();
    v.SetPrinting(true);
    v.Refresh();
    EXPECT_EQ(v.ComposeCount(), composed);
    EXPECT_FALSE(inkInBody());
    v.SetPrinting(false);
    v.Refresh();
    EXPECT_EQ(v.ComposeCount(), composed + 1);
    // The print settings the paint borrowed are given back.
    EXPECT_EQ(c.print.RangeKind, 0);
    EXPECT_EQ(c.print.FromPage, 1);
}

// Text that runs off the sheet: the part of the text area beyond the sheet's edge is marked
// red in the picture, and nothing is marked when the layout fits.
TEST_F(PreviewTest, TextAreaOffTheSheetIsMarked) {
    Context& c = host.context();
    PreviewView& fits = Open(Lines(5));
    EXPECT_TRUE(fits.OffSheetArea().isEmpty());

    c.style.work.Width = 150;
    host.RebuildFonts();
    view->Refresh();
    const QRect off = view->OffSheetArea();
    ASSERT_FALSE(off.isEmpty());
    const PreviewGeometry& g = view->Geometry();
    const DevicePoint origin = c.position.PreviewOrigin;
    EXPECT_EQ(off.left(), origin.x + g.pageWidth);  // from the sheet's right edge
    EXPECT_EQ(off.right(), g.bodyRight - 1);
    EXPECT_EQ(off.top(), g.bodyTop);
    // A pixel inside the marked part (below the first rows, where nothing is written) is red
    // rather than the sheet's white or the window's colour.
    const QImage& picture = view->Picture();
    picture.save(QString::fromStdString(test::ArtefactPath("preview-off-sheet.png")));  // for a look
    const qreal ratio = picture.devicePixelRatio();
    const QPoint inside(off.left() + off.width() / 2, off.bottom() - 3 - kToolbarBand);
    if (inside.x() < picture.width() / ratio) {
        const QColor colour = picture.pixelColor(QPoint(int(inside.x() * ratio), int(inside.y() * ratio)));
        EXPECT_GT(colour.red(), colour.green() + 40) << colour.name().toStdString();
    }
}

// The preview's pass lays the sheet out on its own: whatever it measures for stacked halves,
// double-sided printing or the sheet shown, the working style is the user's and stays as it was.
TEST_F(PreviewTest, PaintingLeavesTheWorkingStyleAsItWas) {
    Context& c = host.context();
    struct Case {
        int32_t fukurotoji, dangumi, doubleSide, evenPageMargin;
    } cases[] = {
        {2, 2, 0, 0},  // halves stacked on the sheet, three columns chosen for later
        {2, 3, 1, 2},  // the same, double-sided, even sheets with top and bottom exchanged
        {1, 1, 1, 1},  // halves side by side
        {0, 2, 1, 1},  // three columns on a whole sheet
    };
    for (const Case& k : cases) {
        StyleValues& s = c.style.work;
        s.Fukurotoji = k.fukurotoji;
        s.Dangumi = k.dangumi;
        s.DoubleSide = k.doubleSide;
        s.EvenPageMargin = k.evenPageMargin;
        const StyleValues before = s;
        PreviewView& v = Open(Lines(30));
        v.ScrollPages(kLineDown);  // an even sheet
        v.ZoomOut();
        v.Refresh();
        EXPECT_EQ(c.style.work.Dangumi, k.dangumi) << "Fukurotoji " << k.fukurotoji;
        EXPECT_EQ(c.style.work.DoubleSide, k.doubleSide) << "Fukurotoji " << k.fukurotoji;
        Style compared;
        compared.work = c.style.work;
        compared.saved = before;
        EXPECT_FALSE(StyleChanged(compared)) << "Fukurotoji " << k.fukurotoji;
        view.reset();
    }
}

}  // namespace
}  // namespace lumeko
