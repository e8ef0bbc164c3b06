// The preview: the current sheet of the document as the printer will print it, at the zoom of
// ScaleNumber / 2 pixels per millimetre, with page turning, zoom, dragging and the hit tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QCursor>
#include <QImage>
#include <QWidget>

class QMenu;
class QPainter;
class QScrollBar;

namespace lumeko {

struct Context;
struct PageCheckpoints;
struct StyleValues;
class DeviceContext;

// Scroll codes of the page navigation (the values of the Windows scroll-bar codes).
constexpr int kLineUp = 0;         // previous page
constexpr int kLineDown = 1;       // next page
constexpr int kPageUp = 2;         // five pages back
constexpr int kPageDown = 3;       // five pages on
constexpr int kThumbPosition = 4;  // the page the thumb was released at
constexpr int kThumbTrack = 5;     // the thumb moving: nothing happens

// The toolbar's band above the preview. The preview's coordinates ("client" coordinates
// below) count from the top of that band, so the widget's own row 0 is client row 30.
constexpr int kToolbarBand = 30;

// The largest zoom step at which a sheet of `widthMM` x `heightMM`, with the 50 and 80 pixels
// the window keeps round it and `chrome` (the frame, the menu bar) more, fits into `area`;
// the smallest step when none does.
int32_t LargestFittingZoom(int widthMM, int heightMM, QSize area, QSize chrome);

// The rectangles of the last paint, in client coordinates.
struct PreviewGeometry {
    int pageWidth = 0;
    int pageHeight = 0;
    int bodyLeft = 0, bodyTop = 0, bodyRight = 0, bodyBottom = 0;
    int headerBand = 0;
    int footerBand = 0;
};

class PreviewView : public QWidget {
    Q_OBJECT
public:
    // sendCommand delivers a command number to the main window's dispatch (the context menu,
    // the scroll bar's steps).
    PreviewView(Context& context, std::function<void(int command)> sendCommand,
                QWidget* parent = nullptr);
    ~PreviewView() override;

    // Command 5: lays the current sheet out again and paints it.
    void Refresh();
    // Commands 29 and 30 (no beep at the limits).
    void ZoomIn();
    void ZoomOut();
    // Commands 4021 to 4024 and the scroll bar: kLineUp ... kThumbPosition (position for the
    // thumb).
    void ScrollPages(int sbCode, int position = 0);
    // Shows CurrentPage after it was set (commands 4025, 4026): the scroll bar follows.
    void ShowPage(int page);
    // The client area that fits the sheet as AutoResize sizes it (50 pixels wider and 80 higher
    // than the sheet, the toolbar's band included).
    QSize PreferredClientSize() const;
    // While the layout dialog is open, every edit changes the layout and the count's sheet
    // starts no longer fit it: the sheet shown is then composed from where it began under the
    // layout the dialog opened with (that count's start of CurrentPage) instead of from the
    // file's first byte. The exact count of the new layout follows when the dialog closes.
    void BeginLayoutEdit();
    void EndLayoutEdit();
    // A settings dialog's draft, shown instead of the working copy while the dialog is open
    // (none: the working copy). The preview keeps the pointer; the dialog ends it.
    void ShowDraft(const StyleValues* draft) { draft_ = draft; }
    // While a print job runs nothing is composed: the composer's state belongs to the job.
    void SetPrinting(bool printing);
    bool Printing() const;

    // What a click on the header (false) or footer (true) band opens: "SetHeader" or
    // "SetFooter". The preview repaints after it.
    void SetHeaderFooterOpener(std::function<void(bool footer)> opener) { openHeaderFooter_ = std::move(opener); }
    // Whether the document is still counted in the background, and what waits for that count
    // when a page turn needs PageCount: the thumb, and a sheet ahead that turns out to lie
    // beyond the text (a sheet ahead that is there shows at once).
    void SetCountWaiter(std::function<bool()> counting, std::function<void()> waiter) {
        counting_ = std::move(counting);
        awaitCount_ = std::move(waiter);
    }
    // The menu a right click on the text area opens (made on first use): the context-menu
    // table's items, each sending its command.
    QMenu* ContextMenu();

    // Hit tests on the rectangles of the last paint, client coordinates, bounds inclusive.
    bool HitHeader(int x, int y) const;
    bool HitFooter(int x, int y) const;
    bool HitPage(int x, int y) const;
    bool HitBody(int x, int y) const;
    // The cursor a point of the client area shows.
    enum class CursorKind { Arrow, Zoom, Move, SizeWE };
    CursorKind CursorAt(int x, int y) const;

    const PreviewGeometry& Geometry() const { return geometry_; }
    bool Dragging() const { return dragging_; }
    QScrollBar* PageScrollBar() const { return scrollBar_; }
    // The picture the last paint made (widget pixels times the device pixel ratio).
    const QImage& Picture() const { return picture_; }
    // How often the sheet was laid out (composer passes) and pictures made, for tests.
    int ComposeCount() const { return composeCount_; }
    // The bounds of the text area's part off the sheet in the last picture (empty when the
    // text fits), which is marked as not printed.
    QRect OffSheetArea() const { return offSheet_; }
    int RenderCount() const { return renderCount_; }
    // The client rectangle's size (the widget without the scroll bar, with the toolbar band).
    QSize ClientSize() const;

    // The cursors "ZOOM" and "MOVE".
    static QCursor ZoomCursor();
    static QCursor MoveCursor();

signals:
    // The current page changed (the main window updates its page indicator).
    void PageShown();
    // ScaleNumber changed or was confirmed at a limit (the toolbar updates its zoom buttons).
    void Zoomed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The whole paint: geometry, window size, picture. compose: run the composer for the text.
    void Paint(bool allowResize);
    void MarkOffSheet(QPainter& painter, const QRect& sheet);
    void Render();
    // The composer's pass of the sheet shown from the start kept by BeginLayoutEdit; false
    // when that start does not serve (the layout as it stands was counted, the file changed,
    // rows measured in a proportional font), and nothing was drawn.
    bool PaintFromEditStart(DeviceContext& dc);
    void AutoResizeWindow();
    QSize PictureLimit() const;
    void ComputePageRect();
    void DragStep(int x, int y);
    // The cursor CursorAt gives for a client point, shown.
    void ShowCursorAt(int x, int y);
    void ZoomStep(bool in, bool beep);
    // One notch of the wheel: the sheet scrolls while part of it lies beyond the window, and
    // at its end (or top) the next (or previous) sheet comes, from its top (or bottom).
    void WheelStep(bool down);
    void UpdateScrollBar();
    void LayoutScrollBar();
    void OnScrollAction(int action);
    bool Counting() const { return counting_ && counting_(); }
    void AwaitCount() {
        if (awaitCount_) awaitCount_();
    }
    // While the document is counted: shows a sheet after the one shown when its paint finds it,
    // else waits for the count and shows the last sheet.
    void ShowPageAhead(int page);
    QPoint ClientPoint(const QPoint& widgetPoint) const;

    Context& context_;
    const StyleValues* draft_ = nullptr;
    std::function<void(int)> sendCommand_;
    std::function<void(bool)> openHeaderFooter_;
    std::function<bool()> counting_;
    std::function<void()> awaitCount_;
    QMenu* contextMenu_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    PreviewGeometry geometry_;
    QImage picture_;
    // The start of the sheet shown under the layout the layout dialog opened with, as a
    // table of two equal checkpoints (a pass resumes at the second), or none.
    std::unique_ptr<PageCheckpoints> editStart_;
    bool printing_ = false;
    bool dragging_ = false;
    bool adjustingScrollBar_ = false;
    QPoint lastMouse_;
    int wheelAngle_ = 0;  // eighths of a degree not yet taken as a notch
    int composeCount_ = 0;
    int renderCount_ = 0;
    // The sheet as the composer lays it out (screen font metrics), and the scale that shows it
    // as the paper at the zoom.
    int64_t composedWidth_ = 0, composedHeight_ = 0;
    // The header and footer heights in preview pixels, as the sheet was last measured.
    int headerHeight_ = 0, footerHeight_ = 0;
    double scaleX_ = 1.0, scaleY_ = 1.0;
    int64_t textLeft_ = 0, textTop_ = 0;  // the text area's corner from the sheet's, pixels
    // The margins of the last paint (millimetres, mirrored on even sheets).
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    QRect offSheet_;
};

}  // namespace lumeko
