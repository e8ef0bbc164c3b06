// The QPainter backends of the device-context interface: one device over any QPaintDevice,
// made for a printer (CUPS queue or the PDF printer), an image, or a caller's QPainter.
#include "platform/qt/qt_device.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryFile>

#include "platform/printers.h"
#include "platform/qt/qt_fonts.h"
#include "platform/saturate.h"

namespace lumeko {
namespace {

constexpr int kMaxDpi = 9600;
constexpr int kScreenDpi = 96;

int ValidDpi(int dpi, int fallback) { return dpi >= 1 && dpi <= kMaxDpi ? dpi : fallback; }

// One character of a text call as the device lays it out: its glyph in the font's own face
// (0 when the face has none and Qt's fallback fonts draw it), its place in the text and its
// advance in whole device units.
struct LaidChar {
    quint32 glyph = 0;
    qsizetype pos = 0;
    qsizetype len = 1;
    int advance = 0;
};

class QtFont final : public DeviceFont {
public:
    QtFont(const LogFont& lf, const QPaintDevice* device)
        : record_(lf), font_(MakeQFont(lf, device)), metrics_(font_, device),
          raw_(QRawFont::fromFont(font_)) {
        QFontMetrics whole(font_, device);
        ascent_ = whole.ascent();
        descent_ = whole.descent();
    }
    const LogFont& Record() const override { return record_; }
    const QFont& Font() const { return font_; }
    const QRawFont& Raw() const { return raw_; }
    int Ascent() const { return ascent_; }
    int CellHeight() const { return ascent_ + descent_; }

    // Every character advances by its own width rounded to whole units, as the Windows text
    // calls measured: a string is as wide as its characters together, wherever it is cut.
    std::vector<LaidChar> Layout(const QString& text) const {
        std::vector<LaidChar> chars;
        chars.reserve(static_cast<size_t>(text.size()));
        for (qsizetype i = 0; i < text.size();) {
            qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() &&
                                    text[i + 1].isLowSurrogate()
                                ? 2
                                : 1;
            char32_t code = len == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1])
                                     : char32_t(text[i].unicode());
            const Metric& m = MetricOf(code, text.mid(i, len));
            chars.push_back({m.glyph, i, len, m.advance});
            i += len;
        }
        return chars;
    }

private:
    struct Metric {
        quint32 glyph;
        int advance;
    };

    const Metric& MetricOf(char32_t code, const QString& ch) const {
        auto found = cache_.find(code);
        if (found != cache_.end()) return found->second;
        Metric m{0, 0};
        if (raw_.isValid() && ch.size() == 1) {
            int count = 1;
            QChar c = ch[0];
            if (!raw_.glyphIndexesForChars(&c, 1, &m.glyph, &count) || count != 1) m.glyph = 0;
        }
        if (m.glyph != 0) {
            QList<QPointF> advances =
                raw_.advancesForGlyphIndexes(QList<quint32>{m.glyph}, QRawFont::UseDesignMetrics);
            m.advance = advances.isEmpty() ? 0 : static_cast<int>(std::lround(advances[0].x()));
        } else {
            m.advance = static_cast<int>(std::lround(metrics_.horizontalAdvance(ch)));
        }
        return cache_.emplace(code, m).first->second;
    }

    LogFont record_;
    QFont font_;
    QFontMetricsF metrics_;
    QRawFont raw_;
    int ascent_ = 0;
    int descent_ = 0;
    mutable std::unordered_map<char32_t, Metric> cache_;
};

class QtPen final : public DevicePen {
public:
    explicit QtPen(int width) : width_(std::max(0, width)) {}
    int Width() const override { return width_; }

private:
    int width_;
};

QBrush BrushFor(Brush brush) {
    switch (brush) {
        case Brush::White: return QBrush(Qt::white);
        case Brush::LightGrey: return QBrush(QColor(192, 192, 192));
        case Brush::Black: return QBrush(Qt::black);
        case Brush::Hollow: break;
    }
    return QBrush(Qt::NoBrush);
}

QRectF NormalRect(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return QRectF(left, top, double(right) - left, double(bottom) - top);
}

// Where the text of one call goes: its characters, and the extra justification space each
// blank gets, taken from the pending justification without using it up.
struct Justified {
    std::vector<int64_t> extraAtBlank;  // one per blank, in order
    int64_t total = 0;
};

// The device. It draws through `painter_` (owned for printers and images, the caller's
// otherwise) and measures with fonts resolved for `device_`.
class QtDevice : public DeviceContext {
public:
    QtDevice(QPaintDevice* device, QPainter* painter, int dpiX, int dpiY, int widthMM, int heightMM)
        : device_(device), painter_(painter), dpiX_(dpiX), dpiY_(dpiY), widthMM_(widthMM),
          heightMM_(heightMM) {
        // The device's own font, as a device context starts with one: 10 points.
        LogFont lf;
        lf.lfHeight = -std::max(1, dpiY_ * 10 / 72);
        defaultFont_ = std::make_unique<QtFont>(lf, device_);
    }

    int DpiX() const override { return dpiX_; }
    int DpiY() const override { return dpiY_; }
    int HorzSizeMM() const override { return widthMM_; }
    int VertSizeMM() const override { return heightMM_; }

    std::unique_ptr<DeviceFont> CreateFont(const LogFont& lf) override {
        return std::make_unique<QtFont>(lf, device_);
    }
    DeviceFont* SelectFont(DeviceFont* font) override {
        DeviceFont* previous = font_;
        // Only fonts of this backend can be selected; anything else leaves the device's own.
        font_ = dynamic_cast<QtFont*>(font) ? font : nullptr;
        return previous;
    }
    DeviceFont* SelectedFont() const override { return font_; }

    std::unique_ptr<DevicePen> CreatePen(int width) override {
        return std::make_unique<QtPen>(width);
    }
    DevicePen* SelectPen(DevicePen* pen) override {
        DevicePen* previous = pen_;
        pen_ = dynamic_cast<QtPen*>(pen) ? pen : nullptr;
        return previous;
    }
    Brush SelectBrush(Brush brush) override {
        Brush previous = brush_;
        brush_ = brush;
        return previous;
    }

    Extent TextExtent(std::string_view bytes) override {
        const QtFont& font = CurrentFont();
        QString text = BytesToText(bytes, font.Record().lfCharSet);
        int64_t cx = Justify(text).total;
        for (const LaidChar& c : font.Layout(text)) cx += c.advance;
        return {ClampToInt(cx), font.CellHeight()};
    }

    void SetTextJustification(int extra, int breaks) override {
        if (breaks <= 0 || extra == 0) {
            extra_ = breaks_ = used_ = 0;
            return;
        }
        extra_ = extra;
        breaks_ = breaks;
        used_ = 0;
    }

    void TextOut(int x, int y, std::string_view bytes) override {
        const QtFont& font = CurrentFont();
        QString text = BytesToText(bytes, font.Record().lfCharSet);
        Justified j = Justify(text);
        used_ = ClampToInt(int64_t(used_) + static_cast<int64_t>(j.extraAtBlank.size()));
        if (!Drawing() || text.isEmpty()) return;
        painter_->setFont(font.Font());
        painter_->setPen(QPen(Qt::black));
        const double baseline = double(y) + font.Ascent();
        // The characters the face has go out as one glyph run at their laid-out places (the
        // PDF keeps them as text); the few it lacks are drawn one by one through Qt's
        // fallback fonts at the same places.
        QList<quint32> glyphs;
        QList<QPointF> positions;
        int64_t at = 0;
        size_t blank = 0;
        for (const LaidChar& c : font.Layout(text)) {
            if (c.glyph != 0) {
                glyphs.append(c.glyph);
                positions.append(QPointF(double(at), 0));
            } else if (text[c.pos] != QLatin1Char(' ')) {
                painter_->drawText(QPointF(x + double(at), baseline), text.mid(c.pos, c.len));
            }
            at += c.advance;
            if (text[c.pos] == QLatin1Char(' ') && blank < j.extraAtBlank.size())
                at += j.extraAtBlank[blank++];
        }
        if (glyphs.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(font.Raw());
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        run.setUnderline(font.Font().underline());
        run.setStrikeOut(font.Font().strikeOut());
        painter_->drawGlyphRun(QPointF(x, baseline), run);
    }

    void Line(int x1, int y1, int x2, int y2) override {
        if (!Drawing()) return;
        painter_->setPen(CurrentPen());
        painter_->drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }

    void Rectangle(int left, int top, int right, int bottom) override {
        if (!Drawing()) return;
        painter_->setPen(CurrentPen());
        painter_->setBrush(BrushFor(brush_));
        painter_->drawRect(NormalRect(left, top, right, bottom));
    }

    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                   int ellipseHeight) override {
        if (!Drawing()) return;
        QRectF rect = NormalRect(left, top, right, bottom);
        // The corner ellipse cannot be larger than the rectangle.
        double rx = std::min(std::abs(double(ellipseWidth)) / 2, rect.width() / 2);
        double ry = std::min(std::abs(double(ellipseHeight)) / 2, rect.height() / 2);
        painter_->setPen(CurrentPen());
        painter_->setBrush(BrushFor(brush_));
        painter_->drawRoundedRect(rect, rx, ry, Qt::AbsoluteSize);
    }

    void SetClipRect(int left, int top, int right, int bottom) override {
        clip_ = NormalRect(left, top, right, bottom).toRect();
        clipped_ = true;
        ApplyClip();
    }
    void ClearClip() override {
        clipped_ = false;
        ApplyClip();
    }

    int StartDoc(std::string_view) override { return 1; }
    int StartPage() override { return 1; }
    int EndPage() override { return 1; }
    int EndDoc() override { return 1; }
    int AbortDoc() override { return 1; }

protected:
    // Whether drawing calls reach a device now (a printer between documents draws nothing).
    virtual bool Drawing() const { return painter_ && painter_->isActive(); }

    // The clipping of the device when none is set: none, or the caller's own.
    virtual void ApplyClip() {
        if (!painter_ || !painter_->isActive()) return;
        if (clipped_)
            painter_->setClipRect(clip_);
        else
            painter_->setClipping(false);
    }

    QPaintDevice* device_;
    QPainter* painter_;
    int dpiX_, dpiY_, widthMM_, heightMM_;
    bool clipped_ = false;
    QRect clip_;

private:
    const QtFont& CurrentFont() const {
        return font_ ? static_cast<const QtFont&>(*font_) : *defaultFont_;
    }

    QPen CurrentPen() const {
        int width = pen_ ? pen_->Width() : 0;
        // Width 0 is Qt's cosmetic pen: the thinnest line the device draws. Round ends join
        // the segments of ruled lines without notches, as the Windows pens did.
        QPen pen(QBrush(Qt::black), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setCosmetic(width == 0);
        return pen;
    }

    Justified Justify(const QString& text) const {
        Justified j;
        if (breaks_ <= 0) return j;
        int base = extra_ / breaks_;
        int rest = extra_ % breaks_;  // same sign as extra_
        int unit = rest < 0 ? -1 : 1;
        int64_t index = used_;
        for (QChar c : text) {
            if (c != QLatin1Char(' ')) continue;
            // Every blank gets the even share; the remainder goes one unit at a time to the
            // first blanks after the justification was set, across the calls that follow.
            int64_t extra = int64_t(base) + (index < std::abs(rest) ? unit : 0);
            j.extraAtBlank.push_back(extra);
            j.total += extra;
            ++index;
        }
        return j;
    }

    std::unique_ptr<QtFont> defaultFont_;
    DeviceFont* font_ = nullptr;
    DevicePen* pen_ = nullptr;
    Brush brush_ = Brush::White;
    int extra_ = 0;
    int breaks_ = 0;
    int used_ = 0;  // blanks of the justification already drawn
};

// An image: owns its painter, begun at once.
class ImageDevice final : public QtDevice {
public:
    ImageDevice(QImage& image, int dpi)
        : QtDevice(&image, nullptr, dpi, dpi, SizeMM(image.width(), dpi),
                   SizeMM(image.height(), dpi)) {
        if (!image.isNull()) {
            int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
            ownPainter_.begin(&image);
            ownPainter_.setRenderHint(QPainter::TextAntialiasing);
        }
        painter_ = &ownPainter_;
    }
    ~ImageDevice() override {
        if (ownPainter_.isActive()) ownPainter_.end();
    }

private:
    static int SizeMM(int pixels, int dpi) { return static_cast<int>(std::lround(pixels * 25.4 / dpi)); }
    QPainter ownPainter_;
};

// A caller's painter: its state is kept and given back.
class PainterDevice final : public QtDevice {
public:
    PainterDevice(QPainter& painter, int dpiX, int dpiY, int widthMM, int heightMM)
        : QtDevice(painter.device(), &painter, dpiX, dpiY, widthMM, heightMM) {
        if (painter.isActive()) {
            painter.save();
            callerClipped_ = painter.hasClipping();
            callerClip_ = painter.clipPath();
        }
    }
    ~PainterDevice() override {
        if (painter_->isActive()) painter_->restore();
    }

protected:
    void ApplyClip() override {
        if (!painter_->isActive()) return;
        if (callerClipped_)
            painter_->setClipPath(callerClip_);
        else
            painter_->setClipping(false);
        if (clipped_) painter_->setClipRect(clip_, callerClipped_ ? Qt::IntersectClip : Qt::ReplaceClip);
    }

private:
    bool callerClipped_ = false;
    QPainterPath callerClip_;
};

bool IsPdfPrinter(const std::string& name) { return IsPdfPrinterName(name); }

// The last component of a path ("/home/a/report.txt" gives "report.txt").
std::string_view FileNameOnly(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (size_t slash = path.rfind('/'); slash != std::string_view::npos && path.size() > 1)
        path.remove_prefix(slash + 1);
    return path;
}

QPageSize PageSizeFor(const PrinterDeviceSettings& s) {
    if (s.paperSize != kPaperUser && s.paperSize > 0) {
        QPageSize::PageSizeId id = QPageSize::id(s.paperSize);
        // QPageSize gives Custom for the numbers it does not know (and for none, 0).
        if (id != QPageSize::Custom) return QPageSize(id);
    }
    if (s.paperWidth > 0 && s.paperLength > 0)
        return QPageSize(QSizeF(s.paperWidth / 10.0, s.paperLength / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::FuzzyMatch);
    return QPageSize(QPageSize::A4);
}

// A printer: owns its QPrinter and painter; the painter runs from StartDoc to EndDoc.
class PrinterDevice final : public QtDevice {
public:
    PrinterDevice(std::unique_ptr<QPrinter> printer, const PrinterDeviceSettings& settings)
        : QtDevice(printer.get(), nullptr, printer->logicalDpiX(), printer->logicalDpiY(),
                   printer->widthMM(), printer->heightMM()),
          printer_(std::move(printer)), settings_(settings) {
        painter_ = &ownPainter_;
        pdf_ = IsPdfPrinter(settings_.printerName);
    }
    ~PrinterDevice() override {
        if (inDoc_) AbortDoc();
    }

    QPrinter* Printer() { return printer_.get(); }

    const std::string& LastError() const { return lastError_; }

    int StartDoc(std::string_view name) override {
        lastError_.clear();
        if (inDoc_) return Fail("a document is already open");
        // A print queue shows its jobs' titles to every user of the server: a queued job is
        // titled with the document's file name only, never with the folders it lies in.
        std::string_view title = pdf_ ? name : FileNameOnly(name);
        QString docName = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
        printer_->setDocName(docName);
        printer_->setCreator(QStringLiteral("Lumeko"));
        file_.clear();
        if (pdf_) {
            std::string path = settings_.outputFile;
            std::string why;
            if (path.empty() && settings_.pdfOutputFor) path = settings_.pdfOutputFor(name, &why);
            if (path.empty()) return Fail(why.empty() ? "no output file for the PDF printer" : why);
            file_ = QString::fromStdString(path);
        } else {
            // The job is written to a file of our own and handed to the queue at EndDoc, so
            // that an aborted job never reaches the printer.
            QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/lumeko-job-XXXXXX.prn"));
            temp.setAutoRemove(false);
            if (!temp.open()) return Fail("cannot make the job file: " + temp.errorString().toStdString());
            file_ = temp.fileName();
        }
        printer_->setOutputFileName(file_);
        if (!ownPainter_.begin(printer_.get())) {
            QFile::remove(file_);
            std::string what = file_.toStdString();
            file_.clear();
            return Fail("cannot write " + what);
        }
        ownPainter_.setRenderHint(QPainter::TextAntialiasing);
        // A clipping rectangle set before the document holds in it, as on a device context.
        ApplyClip();
        inDoc_ = true;
        pagesStarted_ = 0;
        return 1;
    }

    int StartPage() override {
        if (!inDoc_) return Fail("no document is open");
        if (pagesStarted_ > 0 && !printer_->newPage()) return Fail("cannot begin a new page");
        ++pagesStarted_;
        return 1;
    }

    int EndPage() override { return inDoc_ ? 1 : Fail("no document is open"); }

    int EndDoc() override {
        if (!inDoc_) return Fail("no document is open");
        inDoc_ = false;
        if (!ownPainter_.end()) {
            QFile::remove(file_);
            return Fail("cannot finish " + file_.toStdString());
        }
        if (!pdf_) {
            bool sent = Submit();
            QFile::remove(file_);
            if (!sent) return -1;
        }
        return 1;
    }

    int AbortDoc() override {
        if (!inDoc_) return Fail("no document is open");
        inDoc_ = false;
        ownPainter_.end();
        QFile::remove(file_);
        return 1;
    }

protected:
    bool Drawing() const override { return inDoc_ && ownPainter_.isActive(); }

private:
    // Hands the finished job to its CUPS queue, with the options the queue needs to print it
    // as laid out (arguments, never a shell line).
    bool Submit() {
        QStringList args;
        args << QStringLiteral("-d") << QString::fromStdString(settings_.printerName)
             << QStringLiteral("-t") << printer_->docName();
        if (settings_.copies > 1) args << QStringLiteral("-n") << QString::number(settings_.copies);
        QPageLayout layout = printer_->pageLayout();
        args << QStringLiteral("-o") << QStringLiteral("media=") + layout.pageSize().key();
        // Manual double-sided printing turns the paper itself: the queue must not.
        args << QStringLiteral("-o") << QStringLiteral("sides=one-sided");
        if (layout.orientation() == QPageLayout::Landscape)
            args << QStringLiteral("-o") << QStringLiteral("landscape");
        args << QStringLiteral("--") << file_;
        QProcess lp;
        lp.start(QStringLiteral("lp"), args);
        if (!lp.waitForFinished(60000)) {
            lp.kill();
            lp.waitForFinished(1000);
            Fail("the print queue did not take the job: " + lp.errorString().toStdString());
            return false;
        }
        if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
            Fail("the print queue refused the job: " +
                 QString::fromLocal8Bit(lp.readAllStandardError()).trimmed().toStdString());
            return false;
        }
        return true;
    }

    int Fail(std::string why) {
        lastError_ = std::move(why);
        return -1;
    }

    std::unique_ptr<QPrinter> printer_;
    PrinterDeviceSettings settings_;
    QPainter ownPainter_;
    QString file_;
    std::string lastError_;
    bool pdf_ = true;
    bool inDoc_ = false;
    int pagesStarted_ = 0;
};

}  // namespace

void ConfigurePrinter(QPrinter& printer, const PrinterDeviceSettings& settings) {
    printer.setResolution(ValidDpi(settings.resolution, kDefaultPrinterDpi));
    QPageLayout::Orientation orientation =
        settings.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (IsPdfPrinter(settings.printerName)) {
        printer.setFullPage(true);
        printer.setPageLayout(QPageLayout(PageSizeFor(settings), orientation, QMarginsF()));
        printer.setCopyCount(1);
    } else {
        printer.setFullPage(false);
        printer.setPageSize(PageSizeFor(settings));
        printer.setPageOrientation(orientation);
        printer.setCopyCount(std::max(1, settings.copies));
    }
}

PrinterDeviceSettings ReadPrinterSettings(const QPrinter& printer) {
    PrinterDeviceSettings s;
    s.printerName = printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty()
                        ? std::string("PDF")
                        : printer.printerName().toStdString();
    QPageLayout layout = printer.pageLayout();
    s.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    QPageSize size = layout.pageSize();
    int windowsId = size.windowsId();
    if (size.id() != QPageSize::Custom && windowsId > 0 && windowsId != kPaperUser) {
        s.paperSize = windowsId;
    } else {
        QSizeF mm = size.size(QPageSize::Millimeter);
        s.paperSize = kPaperUser;
        s.paperWidth = static_cast<int>(std::lround(mm.width() * 10));
        s.paperLength = static_cast<int>(std::lround(mm.height() * 10));
    }
    s.copies = printer.copyCount();
    s.resolution = printer.resolution();
    return s;
}

std::unique_ptr<DeviceContext> MakePrinterDevice(const PrinterDeviceSettings& settings,
                                                 std::string* error) {
    std::unique_ptr<QPrinter> printer;
    if (IsPdfPrinter(settings.printerName)) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
    } else {
        QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(settings.printerName));
        if (info.isNull()) {
            if (error) *error = "printer not installed: " + settings.printerName;
            return nullptr;
        }
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!printer->isValid()) {
            if (error) *error = "printer cannot be opened: " + settings.printerName;
            return nullptr;
        }
    }
    ConfigurePrinter(*printer, settings);
    return std::make_unique<PrinterDevice>(std::move(printer), settings);
}

std::unique_ptr<DeviceContext> MakeImageDevice(QImage& image, int dpi) {
    return std::make_unique<ImageDevice>(image, ValidDpi(dpi, kScreenDpi));
}

std::unique_ptr<DeviceContext> MakePainterDevice(QPainter& painter, int dpiX, int dpiY,
                                                 int widthMM, int heightMM) {
    return std::make_unique<PainterDevice>(painter, ValidDpi(dpiX, kScreenDpi),
                                           ValidDpi(dpiY, kScreenDpi), std::max(0, widthMM),
                                           std::max(0, heightMM));
}

std::string PrinterError(DeviceContext& dc) {
    auto* printer = dynamic_cast<PrinterDevice*>(&dc);
    return printer ? printer->LastError() : std::string();
}

QPrinter* PrinterOf(DeviceContext& dc) {
    auto* printer = dynamic_cast<PrinterDevice*>(&dc);
    return printer ? printer->Printer() : nullptr;
}

}  // namespace lumeko
