// The preview widget: lays out the current sheet with the page composer in preview mode and
// keeps the picture, so that exposures and drags move pixels instead of composing again.
#include "app/preview_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <QCoreApplication>
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

#include "app/commands.h"
#include "app/command_registry.h"
#include "job/checkpoints.h"
#include "job/composer.h"
#include "job/context.h"
#include "job/passes.h"
#include "engine/geometry.h"
#include "engine/rows.h"
#include "platform/codec.h"
#include "platform/saturate.h"
#include "platform/qt/qt_device.h"

namespace lumeko {
namespace {

// A millimetre sum at ScaleNumber / 2 pixels per millimetre, truncated toward zero.
int64_t Scaled(int64_t mm, int scale) { return mm * scale / 2; }

// The cursors are bundled pictures at 1x and 2x; the hot spot is given at 1x.
QCursor CursorFromPicture(const QString& path, int hotX, int hotY, Qt::CursorShape fallback) {
    // Without an application object the ratio falls back to 1, so the plain picture is loaded.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap;
    if (ratio > 1.0) {
        pixmap.load(QString(path).replace(QStringLiteral(".png"), QStringLiteral("@2x.png")));
        // Marking the picture as 2x keeps its logical size equal to the 1x one, so the same hot
        // spot numbers fit both. If the 2x file fails to load, the plain one below is tried, and
        // after that the system shape.
        if (!pixmap.isNull()) pixmap.setDevicePixelRatio(2.0);
    }
    if (pixmap.isNull()) pixmap.load(path);
    if (pixmap.isNull()) return QCursor(fallback);
    return QCursor(pixmap, hotX, hotY);
}

// The layout a preview pass composes with (see PaintPreviewSheet): one side, and the two
// stacked halves of Fukurotoji 2 one column each.
StyleValues PreviewPassLayout(const StyleValues& work) {
    StyleValues s = work;
    s.DoubleSide = 0;
    if (s.Fukurotoji == 2) s.Dangumi = 1;
    return s;
}

}  // namespace

PreviewView::PreviewView(Context& context, std::function<void(int)> sendCommand, QWidget* parent)
    : QWidget(parent), context_(context), sendCommand_(std::move(sendCommand)) {
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so paintEvent must cover the whole widget
    // itself, which it does by filling rect() first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setObjectName(QStringLiteral("previewScrollBar"));
    // With tracking off the bar's value stays put while the thumb is dragged, so pages are not
    // composed for every position passed. The release handler below therefore reads
    // sliderPosition(), as value() still holds the old page at that moment.
    scrollBar_->setTracking(false);
    scrollBar_->setSingleStep(1);
    scrollBar_->setPageStep(5);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::actionTriggered, this, &PreviewView::OnScrollAction);
    connect(scrollBar_, &QScrollBar::sliderReleased, this,
            [this] { ScrollPages(kThumbPosition, scrollBar_->sliderPosition()); });
    // Anything else that moves the bar (the wheel) shows the page it comes to.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        // Changes made by this class run under adjustingScrollBar_ and must not come back as page
        // turns. A held thumb is left to sliderReleased.
        if (adjustingScrollBar_ || scrollBar_->isSliderDown()) return;
        if (value != context_.shell.CurrentPage) ScrollPages(kThumbPosition, value);
    });
}

PreviewView::~PreviewView() = default;

QCursor PreviewView::ZoomCursor() {
    // Built on the first call and kept until the program ends, so the choice between the 1x and 2x
    // picture is made once, from the ratio at that time.
    static const QCursor cursor =
        CursorFromPicture(QStringLiteral(":/cursors/zoom.png"), 9, 9, Qt::CrossCursor);
    return cursor;
}

QCursor PreviewView::MoveCursor() {
    static const QCursor cursor =
        CursorFromPicture(QStringLiteral(":/cursors/move.png"), 16, 16, Qt::SizeAllCursor);
    return cursor;
}

QSize PreviewView::ClientSize() const {
    // isVisibleTo() also answers true for a bar that will show once its parent does, so the width
    // is right before the window is first shown. The height includes a band of kToolbarBand above
    // the widget: client coordinates start there, not at the widget's top edge.
    int width = this->width() - (scrollBar_->isVisibleTo(this) ? scrollBar_->sizeHint().width() : 0);
    return QSize(std::max(0, width), height() + kToolbarBand);
}

QSize PreviewView::PreferredClientSize() const {
    return QSize(geometry_.pageWidth + 50, geometry_.pageHeight + 80);
}

// The inverse of the shift Render gives its painter: widget row 0 is client row kToolbarBand.
// Geometry, origin and hit tests all use client coordinates, so mouse points must pass through
// here first.
QPoint PreviewView::ClientPoint(const QPoint& p) const { return QPoint(p.x(), p.y() + kToolbarBand); }

int32_t LargestFittingZoom(int widthMM, int heightMM, QSize area, QSize chrome) {
    for (int32_t scale = kMaxScaleNumber; scale > kMinScaleNumber; --scale) {
        const int64_t w = int64_t(widthMM) * scale / 2 + 4 + 50 + chrome.width();
        const int64_t h = int64_t(heightMM) * scale / 2 + 80 + chrome.height();
        if (w <= area.width() && h <= area.height()) return scale;
    }
    return kMinScaleNumber;
}

void PreviewView::SetPrinting(bool printing) { printing_ = printing; }

bool PreviewView::Printing() const { return printing_ || context_.ProgressWindow != nullptr; }

// ---- Painting -------------------------------------------------------------------------------

void PreviewView::Refresh() { Paint(true); }

void PreviewView::Paint(bool allowResize) {
    // The order matters: the geometry feeds every later step, and the scroll bar must be shown or
    // hidden before the window is fitted, because ClientSize subtracts its width. Rendering comes
    // last, when page, bar and window size are settled.
    ComputePageRect();
    UpdateScrollBar();
    if (allowResize) AutoResizeWindow();
    Render();
    update();
}

// Steps that need no window: the margins, the sheet's size and the band heights, measured with
// the preview fonts on a measuring device.
void PreviewView::ComputePageRect() {
    Context& c = context_;
    // Read only: the preview measures the sheet as the pass lays it out, never by changing the
    // user's working style.
    const StyleValues& s = draft_ ? *draft_ : c.style.work;
    DeviceState& device = c.device;
    const int scale = PreviewZoom(c.app);

    // The derived margins on the printer, kept for the composer's even sheets.
    int right = 0, bottom = 0;
    if (device.PrinterDC) {
        const DerivedMargins derived = ComputeStyleMargins(*device.PrinterDC, s, device, UiOf(c));
        right = derived.right;
        bottom = derived.bottom;
        c.decor.KeptRightMargin = right;
        c.decor.KeptBottomMargin = bottom;
    }
    int left = s.LeftMargin, top = s.TopMargin;
    if (c.shell.CurrentPage % 2 == 0) {
        if (s.EvenPageMargin == 1) std::swap(left, right);
        if (s.EvenPageMargin == 2) std::swap(top, bottom);
    }
    left_ = left, top_ = top, right_ = right, bottom_ = bottom;

    if (!dragging_) {
        QImage probe(1, 1, QImage::Format_RGB32);
        std::unique_ptr<DeviceContext> dc = MakeImageDevice(probe, logicalDpiY());
        DeviceState preview = PreviewDevice(device, scale);
        std::unique_ptr<DeviceFont> font = MakePreviewTextFont(*dc, s, preview);
        FontSelection selection(*dc, font.get());
        const bool stacked = s.Fukurotoji == 2;
        const int64_t r = stacked ? 0 : s.Dangumi;  // two stacked halves are one column each
        const int64_t o = stacked ? 2 : 1;
        const int64_t border = int64_t(s.TextBorderMargin) * s.TextBorder;
        int64_t width = Scaled(r * s.DankanMargin + 2 * (r + 1) * border + left + right, scale) +
                        (r + 1) * LineWidth(*dc, s, preview, s.Width, s.LetterSpace) + 4;
        const int64_t fh = MeasureHeaderFooterFont(*dc, s, preview, 1);
        const int64_t hh = MeasureHeaderFooterFont(*dc, s, preview, 0);
        headerHeight_ = static_cast<int>(hh);
        footerHeight_ = static_cast<int>(fh);
        const int64_t textHeight = int64_t(s.FooterPrint) * (fh + 4) + int64_t(s.HeaderPrint) * (hh + 4) +
                                   int64_t(s.Length) * CellHeight(*dc, s) +
                                   int64_t(s.Length - 1) * TenthMmToDeviceY(preview, s.LineSpace);
        const int64_t mmHeight = o * (int64_t(s.HeaderMargin) * s.HeaderPrint + 2 * border +
                                      int64_t(s.FooterMargin) * s.FooterPrint) +
                                 (o - 1) * s.DankanMargin + top + bottom;
        int64_t height = o * textHeight + Scaled(mmHeight, scale);
        composedWidth_ = width;
        composedHeight_ = height;
        // The screen fonts' sizes are whole (even) pixels, so the sheet the composer lays out
        // is only roughly the paper. The sheet is shown as the paper at the zoom, its margins
        // as typed, and what the composer draws between them scaled to the room they leave.
        const int64_t paperWidth = Scaled(device.PaperWidthMM, scale);
        const int64_t paperHeight = Scaled(device.PaperHeightMM, scale);
        const int64_t marginsX = Scaled(left, scale) + Scaled(right, scale);
        const int64_t marginsY = Scaled(top, scale) + Scaled(bottom, scale);
        const int64_t roomX = paperWidth - marginsX, roomY = paperHeight - marginsY;
        const int64_t textX = width - marginsX, textY = height - marginsY;
        if (paperWidth > 0 && paperHeight > 0 && roomX > 0 && roomY > 0 && textX > 0 && textY > 0) {
            scaleX_ = double(roomX) / double(textX);
            scaleY_ = double(roomY) / double(textY);
            width = paperWidth;
            height = paperHeight;
        } else {
            scaleX_ = scaleY_ = 1.0;
        }
        textLeft_ = Scaled(left, scale);
        textTop_ = Scaled(top, scale);
        geometry_.pageWidth = ClampToInt(width);
        geometry_.pageHeight = ClampToInt(height);
    }

    // The text area and the bands as the composer places them, from the origin as it stands
    // (a drag moves it), then shown at the paper's scale.
    const DevicePoint origin = c.position.PreviewOrigin;
    const int64_t ax = int64_t(origin.x) + textLeft_, ay = int64_t(origin.y) + textTop_;
    const auto showX = [&](int64_t x) { return ClampToInt(ax + std::llround(double(x - ax) * scaleX_)); };
    const auto showY = [&](int64_t y) { return ClampToInt(ay + std::llround(double(y - ay) * scaleY_)); };
    geometry_.bodyLeft = showX(int64_t(origin.x) + Scaled(left, scale) - 2);
    geometry_.bodyTop = showY(int64_t(origin.y) + Scaled(top, scale));
    geometry_.bodyRight = showX(int64_t(origin.x) + composedWidth_ - Scaled(right, scale) - 2);
    geometry_.bodyBottom = showY(int64_t(origin.y) + composedHeight_ - Scaled(bottom, scale));
    geometry_.headerBand = ClampToInt(std::llround((int64_t{headerHeight_} + 2) * scaleY_));
    geometry_.footerBand = ClampToInt(std::llround((int64_t{footerHeight_} + 2) * scaleY_));
}

// With AutoResize the window is made to fit the sheet: the client area 50 pixels wider and 80
// higher than it. Asked twice, since a menu bar that wraps changes the client height.
void PreviewView::AutoResizeWindow() {
    if (dragging_ || !context_.options.AutoResize) return;
    QWidget* top = window();
    if (!top || top->isMinimized() || top->isMaximized() || top->isFullScreen()) return;
    for (int round = 0; round < 2; ++round) {
        const QSize client = ClientSize();
        const QSize wanted = PreferredClientSize();
        const QSize delta(wanted.width() - client.width(), wanted.height() - client.height());
        if (delta.isNull()) break;
        if (top == this) {
            resize(size() + delta);
            break;
        }
        // The window never grows past the screen's free area (frame included): the sheet
        // is then scrolled (wheel, drag) instead.
        QSize target(ClampToInt(SatAdd(top->width(), delta.width())),
                     ClampToInt(SatAdd(top->height(), delta.height())));
        const QRect area = top->screen() ? top->screen()->availableGeometry() : QRect();
        if (area.isValid()) {
            const QSize frame = top->frameGeometry().size() - top->size();
            target = target.boundedTo(area.size() - frame).expandedTo(top->minimumSize());
        }
        if (target == top->size()) break;
        top->resize(target);
        if (top->layout()) top->layout()->activate();
        // A window system that resizes later (X11 without a window manager) has not laid the
        // window out yet: asking again would add the same difference twice.
        if (ClientSize() == client) break;
    }
}

// The picture's largest size: what the screen can show of the preview. A typed layout far
// beyond any paper must not ask for a picture its size.
QSize PreviewView::PictureLimit() const {
    const QScreen* s = screen();
    const QSize area = s ? s->availableGeometry().size() : QSize(4096, 4096);
    return area.expandedTo(size());
}

void PreviewView::Render() {
    Context& c = context_;
    ++renderCount_;

    const qreal ratio = devicePixelRatioF();
    // A window that is still to grow to its new size gets the picture at that size now.
    QSize logical = size();
    if (!dragging_ && c.options.AutoResize && window() && !window()->isMinimized()) {
        QSize wanted = PreferredClientSize() - QSize(0, kToolbarBand);
        if (scrollBar_->isVisibleTo(this)) wanted.rwidth() += scrollBar_->sizeHint().width();
        logical = logical.expandedTo(wanted.boundedTo(PictureLimit()));
    }
    logical = logical.expandedTo(QSize(1, 1));
    const QColor windowColour = palette().color(QPalette::Base);
    if (picture_.size() != logical * ratio || picture_.devicePixelRatio() != ratio) {
        picture_ = QImage(logical * ratio, QImage::Format_RGB32);
        picture_.setDevicePixelRatio(ratio);
    }
    picture_.fill(windowColour);

    const int clientRight = logical.width() - (scrollBar_->isVisibleTo(this) ? scrollBar_->sizeHint().width() : 0);
    const int clientBottom = logical.height() + kToolbarBand;

    QPainter painter(&picture_);
    painter.translate(0, -kToolbarBand);
    painter.setClipRect(QRect(QPoint(1, kToolbarBand + 1), QPoint(clientRight - 2, clientBottom - 2)));

    painter.fillRect(QRect(QPoint(0, kToolbarBand), QPoint(clientRight - 1, clientBottom - 1)), windowColour);
    const DevicePoint origin = c.position.PreviewOrigin;
    const int64_t pw = geometry_.pageWidth, ph = geometry_.pageHeight;
    // Every rectangle is cut to the picture first (a little beyond it, so that an edge outside
    // stays outside): a sheet far larger than the window is never painted whole.
    const QRect area(QPoint(-4, kToolbarBand - 4), QPoint(clientRight + 4, clientBottom + 4));
    auto visible = [&area](int64_t left, int64_t top, int64_t right, int64_t bottom) {
        const int64_t l = std::max<int64_t>(left, area.left()), t = std::max<int64_t>(top, area.top());
        const int64_t r = std::min<int64_t>(right, area.right()), b = std::min<int64_t>(bottom, area.bottom());
        return r < l || b < t ? QRect() : QRect(QPoint(int(l), int(t)), QPoint(int(r), int(b)));
    };
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    // Shadow, then the sheet with its outline: rectangles as the Windows calls fill them, the
    // right and bottom edges outside.
    const QRect shadow = visible(int64_t(origin.x) + 2, int64_t(origin.y) + 2, int64_t(origin.x) + pw,
                                 int64_t(origin.y) + ph);
    if (!shadow.isNull()) painter.drawRect(shadow);
    painter.setBrush(QColor(192, 192, 192));
    const QRect sheet = visible(origin.x, origin.y, int64_t(origin.x) + pw - 2, int64_t(origin.y) + ph - 2);
    if (!sheet.isNull()) painter.drawRect(sheet);
    const QRect body = visible(geometry_.bodyLeft, geometry_.bodyTop, int64_t(geometry_.bodyRight) - 1,
                               int64_t(geometry_.bodyBottom) - 1);
    if (!body.isNull()) painter.fillRect(body, Qt::white);

    // The page composer draws the sheet's header, text and footer, unless a print job owns it.
    if (!Printing() && !c.shell.CurrentFile.empty()) {
        // The composer's text area onto the paper's: scaled about its top left corner.
        const double ax = double(origin.x) + double(textLeft_), ay = double(origin.y) + double(textTop_);
        painter.save();
        painter.translate(ax, ay);
        painter.scale(scaleX_, scaleY_);
        painter.translate(-ax, -ay);
        std::unique_ptr<DeviceContext> dc =
            MakePainterDevice(painter, logicalDpiX(), logicalDpiY(), 0, 0);
        ++composeCount_;
        // The composer reads the working copy: a dialog's draft stands in it for this one pass
        // and the working copy is back before anything else runs.
        struct DraftInPlace {
            StyleValues& work;
            const StyleValues* draft;
            StyleValues kept{};
            DraftInPlace(StyleValues& w, const StyleValues* d) : work(w), draft(d) {
                if (draft) kept = std::exchange(work, *draft);
            }
            ~DraftInPlace() {
                if (draft) work = kept;
            }
        } drafted(c.style.work, draft_);
        if (!editStart_ || !PaintFromEditStart(*dc)) PaintPreviewSheet(c, *dc, c.shell.CurrentPage);
        // The mark is in the sheet's own units, not the text area's scale.
        painter.restore();
    }
    MarkOffSheet(painter, QRect(origin.x, origin.y, pw, ph));
}

// The part of the text area that lies beyond the sheet is not printed: it is shaded red and
// hatched over whatever was drawn there, and the sheet's edge stays visible across it.
void PreviewView::MarkOffSheet(QPainter& painter, const QRect& sheet) {
    const QRect body(QPoint(geometry_.bodyLeft, geometry_.bodyTop),
                     QPoint(geometry_.bodyRight - 1, geometry_.bodyBottom - 1));
    const QRegion off = QRegion(body).subtracted(QRegion(sheet));
    offSheet_ = off.boundingRect();
    if (off.isEmpty()) return;
    painter.save();
    painter.setClipRegion(off, Qt::IntersectClip);
    painter.fillRect(off.boundingRect(), QColor(255, 0, 0, 70));
    painter.fillRect(off.boundingRect(), QBrush(QColor(200, 0, 0), Qt::BDiagPattern));
    painter.restore();
    painter.save();
    QPen edge(QColor(200, 0, 0), 1, Qt::DashLine);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    painter.restore();
}

// ---- Live layout edits ----------------------------------------------------------------------

void PreviewView::BeginLayoutEdit() {
    editStart_.reset();
    Context& c = context_;
    PageCheckpoints& k = c.checkpoints;
    const int sheet = c.shell.CurrentPage;
    FileStamp now;
    const bool stamped = FileStampOf(c.shell.CurrentFile, now);
    // The first sheet starts at the file's start anyway.
    if (sheet < 2 || static_cast<size_t>(sheet) > k.sheets.size()) return;
    if (!CheckpointsFit(k, c.shell.CurrentFile, stamped ? &now : nullptr, PreviewPassLayout(c.style.work),
                        true, 0, 0))
        return;
    auto start = std::make_unique<PageCheckpoints>();
    start->valid = true;
    start->path = k.path;
    start->file = k.file;
    start->measureDpiX = k.measureDpiX;
    start->measureDpiY = k.measureDpiY;
    start->finalTopLine = k.finalTopLine;
    PageCheckpoint p = k.sheets[static_cast<size_t>(sheet) - 1];
    const auto pushed = k.pushBack.begin() + p.pushBackAt;
    start->pushBack.assign(pushed, pushed + p.pushBackCount);
    p.pushBackAt = 0;
    // A pass resumes at the start of the sheet it draws (the table's second entry at most).
    start->sheets = {p, p};
    editStart_ = std::move(start);
}

void PreviewView::EndLayoutEdit() { editStart_.reset(); }

bool PreviewView::PaintFromEditStart(DeviceContext& dc) {
    Context& c = context_;
    const StyleValues layout = PreviewPassLayout(c.style.work);
    // Rows of a proportional font are measured on the device: the kept start is of no use to
    // the screen (the composer would not take it either).
    if (RowsAreProportional(layout)) return false;
    FileStamp now;
    const bool stamped = FileStampOf(c.shell.CurrentFile, now);
    const FileStamp* stamp = stamped ? &now : nullptr;
    // A count of the layout as it stands (the opening one, or one a sub-dialog asked for) has
    // the exact sheet starts: the composer takes them itself.
    if (CheckpointsFit(c.checkpoints, c.shell.CurrentFile, stamp, layout, true, 0, 0)) return false;
    PageCheckpoints& start = *editStart_;
    if (start.path != c.shell.CurrentFile || !stamped || !(now == start.file)) {
        editStart_.reset();  // the file changed since the dialog opened
        return false;
    }
    // The sheet begins as any sheet does under the new layout: no row placed, every column
    // to come, nothing begun.
    for (PageCheckpoint& p : start.sheets) {
        p.composer.RowsInColumn = 0;
        p.composer.ColumnsLeft = layout.Dangumi;
        p.composer.ContentMarker = kContentNone;
        p.composer.State = PageState::NotBegun;
    }
    start.style = layout;
    std::swap(c.checkpoints, start);
    PaintPreviewSheet(c, dc, c.shell.CurrentPage);
    std::swap(c.checkpoints, start);
    if (!start.valid) editStart_.reset();  // the composer found it unfit and dropped it
    return true;
}

void PreviewView::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    const QSize have = picture_.isNull() ? QSize() : picture_.size() / picture_.devicePixelRatio();
    // The kept picture serves as long as it covers the widget at the right ratio; a smaller widget
    // just shows part of it. Otherwise it is made here, without AutoResizeWindow, so that a paint
    // never resizes the window.
    if (picture_.isNull() || picture_.devicePixelRatio() != ratio || have.width() < width() ||
        have.height() < height()) {
        ComputePageRect();
        UpdateScrollBar();
        Render();
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.drawImage(QPoint(0, 0), picture_);
}

void PreviewView::resizeEvent(QResizeEvent*) {
    LayoutScrollBar();
    update();
}

void PreviewView::changeEvent(QEvent* event) {
    // The picture holds the old base colour, so it is dropped and the next paint renders it again.
    if (event->type() == QEvent::PaletteChange) picture_ = QImage();
    QWidget::changeEvent(event);
}

// ---- Scroll bar and page turning ------------------------------------------------------------

void PreviewView::LayoutScrollBar() {
    const int w = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(width() - w, 0, w, height());
}

void PreviewView::UpdateScrollBar() {
    const ShellState& shell = context_.shell;
    // setRange and setValue can emit valueChanged, which would turn the page and come back here
    // through Refresh; the flag stops that.
    adjustingScrollBar_ = true;
    if (shell.PageCount > 1) {
        // The range must be set before the value, because the slider clamps a value to the range
        // it has at the time.
        scrollBar_->setRange(1, shell.PageCount);
        scrollBar_->setValue(shell.CurrentPage);
        scrollBar_->setSliderPosition(shell.CurrentPage);
        if (!scrollBar_->isVisibleTo(this)) {
            LayoutScrollBar();
            scrollBar_->show();
        }
    } else if (scrollBar_->isVisibleTo(this)) {
        scrollBar_->hide();
    }
    adjustingScrollBar_ = false;
}

void PreviewView::OnScrollAction(int action) {
    int code = -1;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = kLineUp; break;
        case QAbstractSlider::SliderSingleStepAdd: code = kLineDown; break;
        case QAbstractSlider::SliderPageStepSub: code = kPageUp; break;
        case QAbstractSlider::SliderPageStepAdd: code = kPageDown; break;
        default: return;  // the thumb moving changes nothing until it is released
    }
    // The bar does not move by itself: the page it shows is the page the preview shows.
    adjustingScrollBar_ = true;
    // Qt has already moved the slider position when actionTriggered arrives, but not yet the
    // value. Putting the position back undoes the bar's own step, so that ScrollPages alone
    // decides the page.
    scrollBar_->setSliderPosition(context_.shell.CurrentPage);
    adjustingScrollBar_ = false;
    ScrollPages(code);
    adjustingScrollBar_ = true;
    // After this handler the bar takes its value from the slider position, so it must now hold the
    // page that was reached.
    scrollBar_->setSliderPosition(context_.shell.CurrentPage);
    adjustingScrollBar_ = false;
}

void PreviewView::ScrollPages(int sbCode, int position) {
    ShellState& shell = context_.shell;
    // Going back needs no total. Going on while the document is counted shows the sheet
    // ahead when it is there; the thumb (hidden until the total is known) waits for it.
    if (Counting() && (sbCode == kLineDown || sbCode == kPageDown)) {
        ShowPageAhead(shell.CurrentPage + (sbCode == kLineDown ? 1 : 5));
        emit PageShown();
        return;
    }
    if (sbCode == kThumbPosition) AwaitCount();
    switch (sbCode) {
        case kLineUp:
            if (shell.CurrentPage - 1 >= 1) {
                ShowPage(shell.CurrentPage - 1);
            } else {
                shell.CurrentPage = 1;
            }
            break;
        case kLineDown:
            if (shell.CurrentPage + 1 > shell.PageCount) {
                shell.CurrentPage = std::max(1, shell.PageCount);
            } else {
                ShowPage(shell.CurrentPage + 1);
            }
            break;
        case kPageUp: ShowPage(std::max(1, shell.CurrentPage - 5)); break;
        case kPageDown: ShowPage(std::max(1, std::min(shell.CurrentPage + 5, shell.PageCount))); break;
        case kThumbPosition: ShowPage(position); break;
        default: break;
    }
    emit PageShown();
}

void PreviewView::ShowPageAhead(int page) {
    ShowPage(page);
    // The paint of a sheet that is there ends with the composer at the sheet after it; one
    // beyond the text ends before.
    if (context_.composer.SheetNumber > page) return;
    AwaitCount();
    const int last = std::max(1, context_.shell.PageCount);
    if (context_.shell.CurrentPage > last) ShowPage(last);
}

void PreviewView::ShowPage(int page) {
    // Set before Refresh, since the even-page margins, the scroll bar and the composer all read
    // the current page from the shell.
    context_.shell.CurrentPage = page;
    adjustingScrollBar_ = true;
    if (scrollBar_->isVisibleTo(this)) scrollBar_->setValue(page);
    adjustingScrollBar_ = false;
    Refresh();
}

// ---- Zoom -----------------------------------------------------------------------------------

void PreviewView::ZoomIn() { ZoomStep(true, false); }
void PreviewView::ZoomOut() { ZoomStep(false, false); }

void PreviewView::ZoomStep(bool in, bool beep) {
    int& scale = context_.app.ScaleNumber;
    // The zoom the preview really uses is written back first, so the step and the limit test start
    // from what is on screen. The beep is asked for by mouse clicks only; ZoomIn and ZoomOut stay
    // silent at the limits.
    scale = PreviewZoom(context_.app);
    if (in ? scale < kMaxScaleNumber : scale > kMinScaleNumber) {
        scale += in ? 1 : -1;
    } else if (beep) {
        UiOf(context_).Beep(Sound::Warning);
    }
    // Also at the limit the sheet goes back to its home position.
    context_.position.PreviewOrigin = DrawPosition{}.PreviewOrigin;
    // Listeners to Zoomed find the new geometry and picture already in place.
    Refresh();
    emit Zoomed();
}

// ---- The wheel ------------------------------------------------------------------------------

void PreviewView::wheelEvent(QWheelEvent* event) {
    event->accept();
    // A notch is 120 eighths of a degree; a touchpad sends them in smaller parts.
    wheelAngle_ += event->angleDelta().y();
    while (wheelAngle_ <= -120 || wheelAngle_ >= 120) {
        const bool down = wheelAngle_ < 0;
        wheelAngle_ += down ? 120 : -120;
        WheelStep(down);
    }
}

void PreviewView::WheelStep(bool down) {
    ShellState& shell = context_.shell;
    int& y = context_.position.PreviewOrigin.y;
    // The sheet's home row at the top; at the bottom the sheet and its shadow end as far above
    // the client's lower edge as the home position lies right of its left edge.
    const int home = DrawPosition{}.PreviewOrigin.y;
    const int margin = DrawPosition{}.PreviewOrigin.x;
    const int clientBottom = ClientSize().height();
    const int lowest = std::min(home, clientBottom - margin - geometry_.pageHeight);
    const int step = std::max(20, (clientBottom - kToolbarBand) / 5);
    if (down) {
        if (y > lowest) {
            y = std::max(lowest, y - step);
            Refresh();
            return;
        }
        if (Counting() || shell.CurrentPage < shell.PageCount) {
            y = home;
            ScrollPages(kLineDown);
        }
    } else {
        if (y < home) {
            y = std::min(home, y + step);
            Refresh();
        } else if (shell.CurrentPage > 1) {
            ScrollPages(kLineUp);
            // The previous sheet shows its end, where the reader left it.
            const int bottomUp = std::min(home, ClientSize().height() - margin - geometry_.pageHeight);
            if (bottomUp != y) {
                y = bottomUp;
                Refresh();
            }
        }
    }
}

// ---- Hit tests and the mouse ----------------------------------------------------------------

bool PreviewView::HitHeader(int x, int y) const {
    const StyleValues& s = context_.style.work;
    const PreviewGeometry& g = geometry_;
    // The band lies inside the text area, at its top, and exists only when the header is printed;
    // otherwise the same points belong to the body. Edges count as hits.
    return s.HeaderPrint != 0 && g.bodyLeft <= x && x <= g.bodyRight && g.bodyTop <= y &&
           y <= g.bodyTop + g.headerBand;
}

bool PreviewView::HitFooter(int x, int y) const {
    const StyleValues& s = context_.style.work;
    const PreviewGeometry& g = geometry_;
    return s.FooterPrint != 0 && g.bodyLeft <= x && x <= g.bodyRight &&
           g.bodyBottom - g.footerBand <= y && y <= g.bodyBottom;
}

bool PreviewView::HitPage(int x, int y) const {
    const DevicePoint o = context_.position.PreviewOrigin;
    // The sum is made in 64 bits, since origin and sheet size may each be clamped at the int
    // limit.
    return o.x <= x && int64_t(x) <= int64_t(o.x) + geometry_.pageWidth && o.y <= y &&
           int64_t(y) <= int64_t(o.y) + geometry_.pageHeight;
}

bool PreviewView::HitBody(int x, int y) const {
    const PreviewGeometry& g = geometry_;
    return !HitHeader(x, y) && !HitFooter(x, y) && g.bodyLeft <= x && x <= g.bodyRight &&
           g.bodyTop <= y && y <= g.bodyBottom;
}

PreviewView::CursorKind PreviewView::CursorAt(int x, int y) const {
    // The areas are nested, so the inner ones are tested first: the body also lies on the page,
    // and only the margins are left for the zoom cursor.
    if (HitHeader(x, y) || HitFooter(x, y)) return CursorKind::SizeWE;
    if (HitBody(x, y)) return CursorKind::Move;
    if (HitPage(x, y)) return CursorKind::Zoom;
    return CursorKind::Arrow;
}

namespace {
// Mouse positions arrive as the 16-bit unsigned coordinates of a mouse message.
int MouseCoordinate(int v) { return v & 0xFFFF; }
}  // namespace

void PreviewView::ShowCursorAt(int x, int y) {
    switch (CursorAt(x, y)) {
        case CursorKind::SizeWE: setCursor(Qt::SizeHorCursor); break;
        case CursorKind::Move: setCursor(MoveCursor()); break;
        case CursorKind::Zoom: setCursor(ZoomCursor()); break;
        case CursorKind::Arrow: setCursor(Qt::ArrowCursor); break;
    }
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = ClientPoint(event->position().toPoint());
    // The masked values serve the hit tests: -1 becomes 65535, far to the right of the widget.
    // Dragging uses the unmasked point, so it goes on smoothly beyond the left and top edges.
    const int x = MouseCoordinate(p.x()), y = MouseCoordinate(p.y());
    ShowCursorAt(x, y);
    // With another button or a modifier key held the drag pauses. lastMouse_ is not updated
    // meanwhile, so the next step makes up the whole distance.
    if (event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && dragging_)
        DragStep(p.x(), p.y());
}

void PreviewView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = ClientPoint(event->position().toPoint());
    const int x = MouseCoordinate(p.x()), y = MouseCoordinate(p.y());
    if (event->button() == Qt::LeftButton) {
        if (HitHeader(x, y) || HitFooter(x, y)) {
            // The argument is false for the header and true for the footer; where the bands
            // overlap the header wins.
            if (openHeaderFooter_) openHeaderFooter_(!HitHeader(x, y));
            Refresh();
        } else if (HitBody(x, y)) {
            // From here until the left button is released, measuring and window fitting are
            // suspended. The starting point is kept unmasked, like the points DragStep gets.
            dragging_ = true;
            lastMouse_ = p;
        } else if (HitPage(x, y)) {
            ZoomStep(true, true);
        }
    } else if (event->button() == Qt::RightButton) {
        if (HitBody(x, y)) {
            ContextMenu()->popup(QCursor::pos());
        } else if (HitPage(x, y)) {
            ZoomStep(false, true);
        }
    }
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The flag must fall before Refresh, which would otherwise skip measuring the sheet and
    // fitting the window.
    dragging_ = false;
    Refresh();
    const QPoint p = ClientPoint(event->position().toPoint());
    // The sheet may have moved or been resized under a resting pointer, so the cursor is chosen
    // again.
    ShowCursorAt(MouseCoordinate(p.x()), MouseCoordinate(p.y()));
}

// One step of dragging the sheet: the picture's pixels move with it (what was uncovered keeps
// its old pixels) and the sheet is laid out again only when an edge that lay outside the
// visible area comes into view.
void PreviewView::DragStep(int x, int y) {
    DevicePoint& origin = context_.position.PreviewOrigin;
    // The reveal test below asks which edges were hidden before this step, so the old origin is
    // kept.
    const int ox = origin.x, oy = origin.y;
    const int dx = x - lastMouse_.x(), dy = y - lastMouse_.y();
    origin.x = ClampToInt(int64_t(origin.x) + dx);
    origin.y = ClampToInt(int64_t(origin.y) + dy);
    lastMouse_ = QPoint(x, y);
    if (dx == 0 && dy == 0) return;

    const QSize client = ClientSize();
    // The scrolled area in widget coordinates: the clipping rectangle of the paints.
    const QRect clip(QPoint(1, 1), QPoint(client.width() - 2, client.height() - kToolbarBand - 2));
    if (!picture_.isNull()) {
        const qreal ratio = picture_.devicePixelRatio();
        const QRect source(clip.topLeft() * ratio, clip.size() * ratio);
        // A separate copy is needed because source and target overlap in the same picture. copy()
        // works in device pixels, so the logical rectangle is scaled first; setting the ratio on
        // the copy brings it back to logical size when drawn.
        QImage moved = picture_.copy(source);
        moved.setDevicePixelRatio(ratio);
        QPainter painter(&picture_);
        painter.setClipRect(clip);
        painter.drawImage(clip.topLeft() + QPoint(dx, dy), moved);
    }
    // Moves the pixels on screen as well. The strip this uncovers is repainted from picture_,
    // which has just been moved by the same step.
    scroll(dx, dy, clip);

    const int right = client.width(), bottom = client.height();
    // Each test pairs an edge that was at or beyond the visible border with a move that brings it
    // in. In a client 600 wide, a sheet of 700 at x 10 ends at 710, past 597, so a move to the
    // left renders again; a sheet of 400 at x 100 only shifts its pixels.
    const bool reveal = (ox <= 1 && dx > 0) || (oy <= kToolbarBand + 1 && dy > 0) ||
                        (int64_t(geometry_.pageWidth) + ox >= right - 3 && dx < 0) ||
                        (int64_t(geometry_.pageHeight) + oy >= bottom - 3 && dy < 0);
    if (reveal) {
        Paint(false);
    } else {
        // The geometry must follow the origin even when nothing is rendered, or the hit tests
        // would use the old place. Paint does this by itself in the other branch.
        ComputePageRect();
    }
}

QMenu* PreviewView::ContextMenu() {
    if (!contextMenu_) {
        contextMenu_ = new QMenu(this);
        // The items' texts are the menu's, without mnemonic and dots.
        for (const int command : ContextMenuLayout()) {
            QAction* action = contextMenu_->addAction(PlainText(CommandText(FindCommand(command)->menuText)));
            action->setObjectName(QStringLiteral("c%1").arg(command));
            action->setData(command);
            connect(action, &QAction::triggered, this, [this, command] {
                if (sendCommand_) sendCommand_(command);
            });
        }
    }
    return contextMenu_;
}

}  // namespace lumeko
