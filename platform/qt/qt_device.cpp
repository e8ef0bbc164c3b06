// The Qt backends of the device-context interface: one device over any QPaintDevice (through
// QPainter for an image or a caller's painter, through the PDF writer for the printers).
#include "platform/qt/qt_device.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>

#include "platform/codec.h"
#include "platform/codec_chars.h"
#include "platform/pdf/pdf_writer.h"
#include "platform/printers.h"
#include "platform/qt/printer_service.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_pdf_fonts.h"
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

// A font as resolved for one device, with the metrics measured so far. Shared by every font a
// device makes from the same record, since the engine makes its fonts again at every page.
class FontFace {
public:
    FontFace(const LogFont& lf, const QPaintDevice* device)
        : record_(lf), font_(MakeQFont(lf, device)), metrics_(font_, device),
          raw_(QRawFont::fromFont(font_)) {
        QFontMetrics whole(font_, device);
        ascent_ = whole.ascent();
        descent_ = whole.descent();
    }
    const LogFont& Record() const { return record_; }
    const QFont& Font() const { return font_; }
    const QRawFont& Raw() const { return raw_; }
    int Ascent() const { return ascent_; }
    int CellHeight() const { return ascent_ + descent_; }
    // The advance of a full-width character: what a character of two cells takes.
    int FullWidthAdvance() const {
        const QChar ideographicSpace(0x3000);
        return MetricOf(U'\u3000', &ideographicSpace, 1).advance;
    }

    // Every character advances by its own width rounded to whole units, as the Windows text
    // calls measured: a string is as wide as its characters together, wherever it is cut.
    // `chars` is filled (its storage kept from call to call).
    void Layout(const QString& text, std::vector<LaidChar>& chars) const {
        chars.clear();
        chars.reserve(static_cast<size_t>(text.size()));
        ForEachChar(text, [&](const Metric& m, qsizetype at, qsizetype len) {
            chars.push_back({m.glyph, at, len, m.advance});
        });
    }

    // Whether the face itself has a glyph for the character.
    bool HasGlyph(char32_t code) const {
        QChar units[2];
        qsizetype len = 1;
        if (QChar::requiresSurrogates(code)) {
            units[0] = QChar(QChar::highSurrogate(code));
            units[1] = QChar(QChar::lowSurrogate(code));
            len = 2;
        } else {
            units[0] = QChar(static_cast<char16_t>(code));
        }
        return MetricOf(code, units, len).glyph != 0;
    }

    // The width of the text without laying it out: the sum of its characters' advances.
    int64_t Width(const QString& text) const {
        int64_t width = 0;
        ForEachChar(text, [&](const Metric& m, qsizetype, qsizetype) { width += m.advance; });
        return width;
    }

private:
    struct Metric {
        quint32 glyph = 0;
        int advance = kUnmeasured;
    };
    static constexpr int kUnmeasured = INT_MIN;
    static constexpr size_t kPageBits = 8;
    static constexpr size_t kPages = (0x10FFFF >> kPageBits) + 1;

    // Metrics live in a flat table of 256-character pages, made as characters are first met:
    // a measured character costs two index steps, with no hashing and no string made.
    // Each character of the text (a surrogate pair is one) with its metric, where it starts and
    // how many UTF-16 units it takes.
    template <typename Visit>
    void ForEachChar(const QString& text, Visit&& visit) const {
        const QChar* data = text.constData();
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size;) {
            qsizetype len = data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()
                                ? 2
                                : 1;
            char32_t code = len == 2 ? QChar::surrogateToUcs4(data[i], data[i + 1])
                                     : char32_t(data[i].unicode());
            visit(MetricOf(code, data + i, len), i, len);
            i += len;
        }
    }

    const Metric& MetricOf(char32_t code, const QChar* ch, qsizetype len) const {
        if (code > 0x10FFFF) code = 0xFFFD;
        size_t page = code >> kPageBits;
        if (pages_.empty()) pages_.resize(kPages);
        if (!pages_[page]) pages_[page] = std::make_unique<Metric[]>(size_t(1) << kPageBits);
        Metric& m = pages_[page][code & ((size_t(1) << kPageBits) - 1)];
        if (m.advance != kUnmeasured) return m;
        m.glyph = 0;
        if (raw_.isValid() && (len == 1 || len == 2)) {
            // A character beyond the BMP is a surrogate pair, which gives one glyph.
            quint32 glyphs[2] = {0, 0};
            int count = 2;
            if (!raw_.glyphIndexesForChars(ch, static_cast<int>(len), glyphs, &count) || count < 1)
                glyphs[0] = 0;
            m.glyph = glyphs[0];
        }
        if (m.glyph != 0) {
            QList<QPointF> advances =
                raw_.advancesForGlyphIndexes(QList<quint32>{m.glyph}, QRawFont::UseDesignMetrics);
            m.advance = advances.isEmpty() ? 0 : static_cast<int>(std::lround(advances[0].x()));
        } else {
            m.advance = static_cast<int>(std::lround(metrics_.horizontalAdvance(QString(ch, len))));
        }
        return m;
    }

    LogFont record_;
    QFont font_;
    QFontMetricsF metrics_;
    QRawFont raw_;
    int ascent_ = 0;
    int descent_ = 0;
    mutable std::vector<std::unique_ptr<Metric[]>> pages_;
};

class QtFont final : public DeviceFont {
public:
    QtFont(const LogFont& lf, std::shared_ptr<const FontFace> face) : record_(lf), face_(std::move(face)) {}
    const LogFont& Record() const override { return record_; }
    const FontFace& Face() const { return *face_; }

private:
    LogFont record_;
    std::shared_ptr<const FontFace> face_;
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
        defaultFont_ = std::make_unique<QtFont>(lf, FaceFor(lf));
    }

    int DpiX() const override { return dpiX_; }
    int DpiY() const override { return dpiY_; }
    int HorzSizeMM() const override { return widthMM_; }
    int VertSizeMM() const override { return heightMM_; }

    std::unique_ptr<DeviceFont> CreateFont(const LogFont& lf) override {
        return std::make_unique<QtFont>(lf, FaceFor(lf));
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

    Extent TextExtent(TextView chars) override {
        const FontFace& face = CurrentFace();
        QString text = TextOf(chars);
        int64_t cx = breaks_ > 0 ? Justify(text).total : 0;
        if (!wide_.empty() || !marks_.empty()) {
            face.Layout(text, laid_);
            WidenWideChars(face, laid_);
            for (const LaidChar& c : laid_) cx += c.advance;
        } else {
            cx += face.Width(text);
        }
        return {ClampToInt(cx), face.CellHeight()};
    }

    // A character CP932 has is in the Japanese faces; any other is looked for in the face
    // and then through the fonts Qt falls back to, once per face and character.
    int64_t CountUndrawable(TextView chars) override {
        const FontFace& face = CurrentFace();
        int64_t count = 0;
        for (TextChar c : chars) {
            const char32_t v = CharValue(c);
            if (IsControlChar(c) || v > 0x10FFFF || !IsBeyondCp932(c)) continue;
            auto key = std::make_pair(&face, v);
            auto found = drawable_.find(key);
            if (found == drawable_.end())
                found = drawable_.emplace(key, face.HasGlyph(v) || FallbackFor(face.Font(), v).glyph != 0).first;
            if (!found->second) ++count;
        }
        return count;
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

    void TextOut(int x, int y, TextView chars) override {
        const FontFace& face = CurrentFace();
        QString text = TextOf(chars);
        Justified j = Justify(text);
        used_ = ClampToInt(int64_t(used_) + static_cast<int64_t>(j.extraAtBlank.size()));
        if (!Drawing() || text.isEmpty()) return;
        face.Layout(text, laid_);
        if (!wide_.empty() || !marks_.empty()) WidenWideChars(face, laid_);
        // Every character's place from the start of the text: its laid-out advance plus the
        // justification space of the blanks before it.
        places_.clear();
        places_.reserve(laid_.size());
        int64_t at = 0;
        size_t blank = 0;
        for (const LaidChar& c : laid_) {
            places_.push_back(at);
            at += c.advance;
            if (text[c.pos] == QLatin1Char(' ') && blank < j.extraAtBlank.size())
                at += j.extraAtBlank[blank++];
        }
        DrawText(face, x, y, text);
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
        double rx, ry;
        CornerRadii(rect, ellipseWidth, ellipseHeight, &rx, &ry);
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

    // Draws the characters of `text` laid out in laid_ at places_ (from x), the top of the
    // cell at y.
    virtual void DrawText(const FontFace& face, int x, int y, const QString& text) {
        painter_->setFont(face.Font());
        painter_->setPen(QPen(Qt::black));
        const double baseline = double(y) + face.Ascent();
        // The characters the face has go out as one glyph run at their laid-out places; the
        // few it lacks are drawn one by one through Qt's fallback fonts at the same places.
        glyphs_.clear();
        positions_.clear();
        glyphs_.reserve(static_cast<qsizetype>(laid_.size()));
        positions_.reserve(static_cast<qsizetype>(laid_.size()));
        for (size_t i = 0; i < laid_.size(); ++i) {
            const LaidChar& c = laid_[i];
            if (c.glyph != 0) {
                glyphs_.append(c.glyph);
                positions_.append(QPointF(double(places_[i]), 0));
            } else if (text[c.pos] != QLatin1Char(' ')) {
                painter_->drawText(QPointF(x + double(places_[i]), baseline), text.mid(c.pos, c.len));
            }
        }
        if (glyphs_.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(face.Raw());
        run.setGlyphIndexes(glyphs_);
        run.setPositions(positions_);
        run.setUnderline(face.Font().underline());
        run.setStrikeOut(face.Font().strikeOut());
        painter_->drawGlyphRun(QPointF(x, baseline), run);
    }

    // The corner radii of a rounded rectangle: half the ellipse, at most half the rectangle.
    static void CornerRadii(const QRectF& rect, int ellipseWidth, int ellipseHeight, double* rx,
                            double* ry) {
        *rx = std::min(std::abs(double(ellipseWidth)) / 2, rect.width() / 2);
        *ry = std::min(std::abs(double(ellipseHeight)) / 2, rect.height() / 2);
    }

    const FontFace& CurrentFace() const {
        return (font_ ? static_cast<const QtFont&>(*font_) : *defaultFont_).Face();
    }
    int PenWidth() const { return pen_ ? pen_->Width() : 0; }

    // The text Qt draws for the characters of a text call (as CP932 text always drew them);
    // where each character of two cells that CP932 lacks begins is kept for WidenWideChars.
    QString TextOf(TextView chars) {
        wide_.clear();
        marks_.clear();
        const std::u16string units = CharsToUtf16(chars);
        qsizetype at = 0;
        for (TextChar c : chars) {
            const char32_t v = CharValue(c);
            if (CharCells(c) == 2 && !IsRawPair(v) && IsBeyondCp932(c)) wide_.push_back(at);
            if (CharCells(c) == 0 && !IsControlChar(c)) marks_.push_back(at);
            at += IsRawPair(v) ? (IsSjisTrailByte(RawPairSecond(v)) ? 1 : 2) : v >= 0x10000 && v <= 0x10FFFF ? 2 : 1;
        }
        return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
    }

    // Each character of two cells that CP932 lacks takes the advance of a full-width
    // character, whatever font draws it: the engine gave it two cells.
    // A character of no cells (a combining mark that no glyph of its letter took in) takes no
    // advance either.
    void WidenWideChars(const FontFace& face, std::vector<LaidChar>& chars) const {
        const int full = face.FullWidthAdvance();
        size_t next = 0;
        size_t mark = 0;
        for (LaidChar& c : chars) {
            while (mark < marks_.size() && marks_[mark] < c.pos) ++mark;
            if (mark < marks_.size() && marks_[mark] == c.pos) c.advance = 0;
            while (next < wide_.size() && wide_[next] < c.pos) ++next;
            if (next < wide_.size() && wide_[next] == c.pos) c.advance = full;
        }
    }

    QPaintDevice* device_;
    QPainter* painter_;
    int dpiX_, dpiY_, widthMM_, heightMM_;
    bool clipped_ = false;
    QRect clip_;
    Brush brush_ = Brush::White;
    // The text call being drawn (kept from call to call for their storage).
    std::vector<LaidChar> laid_;
    std::vector<qsizetype> wide_;  // where the wide characters CP932 lacks begin
    std::vector<qsizetype> marks_;  // where the characters of no cells begin
    // Whether some installed font draws a character, by face and character (CountUndrawable).
    std::map<std::pair<const FontFace*, char32_t>, bool> drawable_;
    std::vector<int64_t> places_;

private:
    // Faces are shared by the fonts made from the same record, so that their measurements
    // last from page to page.
    std::shared_ptr<const FontFace> FaceFor(const LogFont& lf) {
        std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
        auto found = faces_.find(key);
        if (found != faces_.end()) return found->second;
        auto face = std::make_shared<const FontFace>(lf, device_);
        faces_.emplace(std::move(key), face);
        return face;
    }

    QPen CurrentPen() const {
        int width = PenWidth();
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

    std::map<std::string, std::shared_ptr<const FontFace>> faces_;
    std::unique_ptr<QtFont> defaultFont_;
    DeviceFont* font_ = nullptr;
    DevicePen* pen_ = nullptr;
    int extra_ = 0;
    int breaks_ = 0;
    int used_ = 0;  // blanks of the justification already drawn
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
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

// A printer: owns its QPrinter, which holds the sheet, resolution and queue; every document is
// a PDF file written by the PDF writer, the PDF printer's own file or, for a CUPS queue, a
// file of our own handed to the queue at EndDoc.
class PrinterDevice final : public QtDevice {
public:
    PrinterDevice(std::unique_ptr<QPrinter> printer, const PrinterDeviceSettings& settings)
        : QtDevice(printer.get(), nullptr, printer->logicalDpiX(), printer->logicalDpiY(),
                   printer->widthMM(), printer->heightMM()),
          printer_(std::move(printer)), settings_(settings) {
        pdf_ = IsPdfPrinterName(settings_.printerName);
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
        std::string_view title = name;
        if (!pdf_) {
            title = LastPathComponent(name);
            if (title.empty()) title = name.substr(0, 1);  // a name of slashes only stays "/"
        }
        QString docName = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
        printer_->setDocName(docName);
        printer_->setCreator(QStringLiteral("Lumeko"));
        path_.clear();
        fd_ = -1;
        if (pdf_) {
            PdfOutput out;
            std::string why;
            if (!settings_.outputFile.empty())
                out = PdfOutput(settings_.outputFile);
            else if (settings_.pdfOutputFor)
                out = settings_.pdfOutputFor(name, &why);
            if (out.path.empty()) {
                if (out.fd >= 0) ::close(out.fd);
                return Fail(why.empty() ? "no output file for the PDF printer" : why);
            }
            path_ = out.path;
            fd_ = out.fd;
            // A path without a file is the caller's own choice of output: made or emptied.
            if (fd_ < 0) fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd_ < 0) {
                std::string what = path_;
                path_.clear();
                return Fail("cannot write " + what + ": " + std::strerror(errno));
            }
        } else {
            // The job is written to a file of our own and handed to the queue at EndDoc, so
            // that an aborted job never reaches the printer; the file has no name, so that a
            // program that is killed leaves nothing behind.
            std::string why;
            fd_ = OpenJobSpool(&why);
            if (fd_ < 0) return Fail("cannot make the job file: " + why);
        }
        struct stat st {};
        haveIdentity_ = ::fstat(fd_, &st) == 0;
        deviceId_ = st.st_dev;
        inode_ = st.st_ino;

        // The sheet in device units, and where the drawing origin lies on it: the sheet's
        // corner for the PDF printer, the printable area's for a queue.
        const int resolution = printer_->resolution();
        QPageLayout layout = printer_->pageLayout();
        QRectF full = layout.fullRect(QPageLayout::Point);
        QRect paint = layout.paintRectPixels(resolution);
        pageWidth_ = full.width() * dpiX_ / 72.0;
        pageHeight_ = full.height() * dpiY_ / 72.0;
        originX_ = pdf_ ? 0 : paint.left();
        originY_ = pdf_ ? 0 : paint.top();
        pdf::DocumentInfo info;
        info.title = std::string(title);
        info.creator = "Lumeko";
        info.creationTime = pdf::DocumentTime();
        writer_ = std::make_unique<pdf::Writer>(fd_, dpiY_, std::move(info));
        docFonts_ = {};
        inDoc_ = true;
        pagesStarted_ = 0;
        // The first sheet is open from the start, as on a device context.
        BeginSheet();
        return 1;
    }

    int StartPage() override {
        if (!inDoc_) return Fail("no document is open");
        if (pagesStarted_ > 0) {
            writer_->EndPage();
            BeginSheet();
        }
        ++pagesStarted_;
        return 1;
    }

    int EndPage() override { return inDoc_ ? 1 : Fail("no document is open"); }

    int EndDoc() override {
        if (!inDoc_) return Fail("no document is open");
        inDoc_ = false;
        bool written = writer_->Finish();
        std::string why = writer_->Error();
        writer_.reset();
        if (!pdf_ && written) {
            // The job's file has no name to open again: it is sent from the descriptor.
            const bool sent = Submit();
            ::close(fd_);
            fd_ = -1;
            return sent ? 1 : -1;
        }
        if (::close(fd_) != 0 && written) {
            written = false;
            why = std::strerror(errno);
        }
        fd_ = -1;
        if (!written) {
            RemoveOutput();
            return Fail("cannot finish " + (pdf_ ? path_ : std::string("the print job")) + ": " + why);
        }
        return 1;
    }

    int AbortDoc() override {
        if (!inDoc_) return Fail("no document is open");
        inDoc_ = false;
        writer_.reset();
        ::close(fd_);
        fd_ = -1;
        RemoveOutput();
        return 1;
    }

    void Line(int x1, int y1, int x2, int y2) override {
        if (!Drawing()) return;
        writer_->Line(int64_t(x1) + originX_, int64_t(y1) + originY_, int64_t(x2) + originX_,
                      int64_t(y2) + originY_, PenWidth());
    }

    void Rectangle(int left, int top, int right, int bottom) override {
        if (!Drawing()) return;
        writer_->Rectangle(int64_t(left) + originX_, int64_t(top) + originY_,
                           int64_t(right) + originX_, int64_t(bottom) + originY_, PenWidth(),
                           GreyOf(brush_));
    }

    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                   int ellipseHeight) override {
        if (!Drawing()) return;
        double rx, ry;
        CornerRadii(NormalRect(left, top, right, bottom), ellipseWidth, ellipseHeight, &rx, &ry);
        writer_->Rectangle(int64_t(left) + originX_, int64_t(top) + originY_,
                           int64_t(right) + originX_, int64_t(bottom) + originY_, PenWidth(),
                           GreyOf(brush_), rx, ry);
    }

protected:
    bool Drawing() const override { return inDoc_ && writer_; }

    void ApplyClip() override {
        if (!Drawing()) return;
        if (clipped_)
            writer_->SetClip(int64_t(clip_.left()) + originX_, int64_t(clip_.top()) + originY_,
                             int64_t(clip_.left()) + clip_.width() + originX_,
                             int64_t(clip_.top()) + clip_.height() + originY_);
        else
            writer_->ClearClip();
    }

    void DrawText(const FontFace& face, int x, int y, const QString& text) override {
        const PdfFace& pf = PdfFaceOf(face);
        const int64_t left = int64_t(x) + originX_;
        const int64_t baseline = int64_t(y) + originY_ + face.Ascent();
        run_.clear();
        run_.reserve(laid_.size());
        auto flush = [&](int font, double size, int64_t at) {
            if (!run_.empty() && font >= 0)
                writer_->Text(font, size, left + at, baseline, run_.data(), run_.size(), pf.slant);
            run_.clear();
        };
        int64_t runStart = 0;
        const auto* chars = reinterpret_cast<const char16_t*>(text.constData());
        for (size_t i = 0; i < laid_.size(); ++i) {
            const LaidChar& c = laid_[i];
            std::u16string_view chText(chars + c.pos, static_cast<size_t>(c.len));
            if (c.glyph == 0 && text[c.pos] == QLatin1Char(' ')) continue;
            if (c.glyph == 0 || pf.font < 0) {
                // A character the face lacks: drawn with the face Qt's fallback finds, or,
                // when none has it, as the face's empty glyph that still extracts as itself.
                char32_t code = c.len == 2 ? QChar::surrogateToUcs4(text[c.pos], text[c.pos + 1])
                                           : char32_t(text[c.pos].unicode());
                const PdfFallback& fb = FallbackOf(face, code);
                if (fb.font >= 0) {
                    flush(pf.font, pf.size, runStart);
                    RunGlyph g{fb.glyph, 0, chText};
                    writer_->Text(fb.font, fb.size, left + places_[i], baseline, &g, 1, pf.slant);
                    continue;
                }
                if (pf.font < 0) continue;
            }
            if (run_.empty()) runStart = places_[i];
            run_.push_back({c.glyph, places_[i] - runStart, chText});
        }
        flush(pf.font, pf.size, runStart);
        if (face.Font().underline() || face.Font().strikeOut()) {
            int64_t end = laid_.empty() ? 0 : places_.back() + laid_.back().advance;
            const QRawFont& raw = face.Raw();
            int64_t thickness = std::max<int64_t>(1, std::llround(raw.lineThickness()));
            if (face.Font().underline()) {
                int64_t top = baseline + std::llround(raw.underlinePosition());
                writer_->Rectangle(left, top, left + end, top + thickness, -1, 0);
            }
            if (face.Font().strikeOut()) {
                int64_t top = baseline - std::llround(raw.xHeight() / 2);
                writer_->Rectangle(left, top, left + end, top + thickness, -1, 0);
            }
        }
    }

private:
    using RunGlyph = pdf::RunGlyph;

    // How a face is drawn in the document: its embedded font, its size, and the lean that
    // stands in for an italic the font file does not have.
    struct PdfFace {
        int font = -1;
        double size = 0;
        double slant = 0;
    };
    struct PdfFallback {
        int font = -1;
        double size = 0;
        quint32 glyph = 0;
    };

    static int GreyOf(Brush brush) {
        switch (brush) {
            case Brush::White: return 255;
            case Brush::LightGrey: return 192;
            case Brush::Black: return 0;
            case Brush::Hollow: break;
        }
        return pdf::kNoFill;
    }

    void BeginSheet() {
        writer_->BeginPage(pageWidth_, pageHeight_);
        if (clipped_) ApplyClip();
    }

    // The writer's font for a raw font: its file is rebuilt once per device and face.
    int FontOf(const QRawFont& raw) {
        QString key = raw.familyName() + QLatin1Char('\n') + raw.styleName();
        auto found = sfnts_.find(key);
        if (found == sfnts_.end()) found = sfnts_.emplace(key, SfntOf(raw)).first;
        if (!found->second) return -1;
        return writer_->AddFont(found->second, raw.familyName().toStdString());
    }

    // Whether the font file is itself italic or oblique (fsSelection bits 0 and 9).
    static bool Slanted(const QRawFont& raw) {
        QByteArray os2 = raw.fontTable("OS/2");
        if (os2.size() < 64) return false;
        int selection = (static_cast<unsigned char>(os2[62]) << 8) | static_cast<unsigned char>(os2[63]);
        return (selection & 0x201) != 0;
    }

    const PdfFace& PdfFaceOf(const FontFace& face) {
        auto found = docFonts_.faces.find(&face);
        if (found != docFonts_.faces.end()) return found->second;
        PdfFace pf;
        const QRawFont& raw = face.Raw();
        pf.font = FontOf(raw);
        pf.size = raw.pixelSize();
        // A bold face the file lacks is drawn upright and regular, as the Qt devices draw its
        // glyph runs (the preview shows the same); an italic one is leaned as Qt leans it.
        if (face.Font().italic() && !Slanted(raw)) pf.slant = 0.2126;
        return docFonts_.faces.emplace(&face, pf).first->second;
    }

    const PdfFallback& FallbackOf(const FontFace& face, char32_t code) {
        auto key = std::make_pair(&face, code);
        auto found = docFonts_.fallbacks.find(key);
        if (found != docFonts_.fallbacks.end()) return found->second;
        PdfFallback fb;
        FallbackGlyph g = FallbackFor(face.Font(), code);
        if (g.glyph != 0) {
            fb.font = FontOf(g.raw);
            fb.size = g.raw.pixelSize();
            fb.glyph = g.glyph;
        }
        return docFonts_.fallbacks.emplace(key, fb).first->second;
    }

    // Removes the output file, but only while its name still holds the file this device made.
    void RemoveOutput() {
        if (path_.empty()) return;
        struct stat st {};
        if (haveIdentity_ && ::lstat(path_.c_str(), &st) == 0 && st.st_dev == deviceId_ &&
            st.st_ino == inode_)
            ::unlink(path_.c_str());
    }

    // Hands the finished job to its CUPS queue.
    bool Submit() {
        if (!settings_.submitJob) {
            Fail("no way to send the job to " + settings_.printerName);
            return false;
        }
        if (::lseek(fd_, 0, SEEK_SET) != 0) {
            Fail(std::string("cannot read the print job back: ") + std::strerror(errno));
            return false;
        }
        std::string why;
        if (settings_.submitJob(fd_, *printer_, &why)) return true;
        Fail(why);
        return false;
    }

    int Fail(std::string why) {
        lastError_ = std::move(why);
        return -1;
    }

    std::unique_ptr<QPrinter> printer_;
    PrinterDeviceSettings settings_;
    std::unique_ptr<pdf::Writer> writer_;
    std::string path_;
    int fd_ = -1;
    bool haveIdentity_ = false;
    dev_t deviceId_ = 0;
    ino_t inode_ = 0;
    std::string lastError_;
    bool pdf_ = true;
    bool inDoc_ = false;
    int pagesStarted_ = 0;
    double pageWidth_ = 0, pageHeight_ = 0;
    int64_t originX_ = 0, originY_ = 0;
    std::map<QString, std::shared_ptr<const std::string>> sfnts_;
    // The faces as the document being written draws them: they name fonts of writer_, so a
    // new document starts them afresh.
    struct DocumentFonts {
        std::map<const FontFace*, PdfFace> faces;
        std::map<std::pair<const FontFace*, char32_t>, PdfFallback> fallbacks;
    };
    DocumentFonts docFonts_;
    std::vector<RunGlyph> run_;
};

}  // namespace

void ConfigurePrinter(QPrinter& printer, const PrinterDeviceSettings& settings) {
    printer.setResolution(ValidDpi(settings.resolution, kDefaultPrinterDpi));
    QPageLayout::Orientation orientation =
        settings.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (IsPdfPrinterName(settings.printerName)) {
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
    if (IsPdfPrinterName(settings.printerName)) {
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
    PrinterDeviceSettings own = settings;
    // Made without the printer service, a queue's device still sends its jobs, with its own
    // sheet and copies.
    if (!IsPdfPrinterName(own.printerName) && !own.submitJob) {
        PrinterSettings record;
        record.dmDeviceName = own.printerName;
        record.dmCopies = static_cast<int16_t>(std::clamp(own.copies, 1, 32767));
        own.submitJob = CupsSubmitFor(own.printerName, record);
    }
    return std::make_unique<PrinterDevice>(std::move(printer), own);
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
