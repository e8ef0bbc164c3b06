// The Qt backends of the device-context interface: one device over any QPaintDevice (through
// QPainter for an image or a caller's painter, through the PDF writer for the printers).
#include "platform/qt/qt_device.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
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
#include "platform/text_char.h"

namespace lumeko {
namespace {

constexpr int kMaxDpi = 9600;
constexpr int kScreenDpi = 96;

int ValidDpi(int dpi, int fallback) { return dpi >= 1 && dpi <= kMaxDpi ? dpi : fallback; }

// One character of a text call as the device lays it out: the face that draws it (an index
// into the font's faces; kNoFace for a blank or what no face has), its glyph, where the glyph
// sits in its advance, and the advance in whole device units.
constexpr int kNoFace = -1;
struct LaidChar {
    char32_t code = 0;
    int face = kNoFace;
    quint32 glyph = 0;
    int offset = 0;
    int advance = 0;
};

// How a face is drawn at a font's size: the raw font, and what the devices make up for a bold
// or italic face the file is not (the outline widened by a line this wide, the glyphs leaned
// by this much of their height).
struct DrawFace {
    const FaceFile* file = nullptr;
    QRawFont raw;
    double stroke = 0;
    double slant = 0;
};

// Qt's own lean for an italic a face lacks, and FreeType's widening for a bold one (1/24 em).
constexpr double kMadeUpSlant = 0.2126;
constexpr double kMadeUpBoldPerEm = 1.0 / 24;

// Heights beyond this are clamped: a character of 10000 dots is larger than any sheet at
// 600 dpi, and the font engine's metrics overflow not far above (near 18000 pixels).
constexpr int kMaxPixelSize = 10000;
constexpr int kDefaultPixelSize = 12;

bool IsBlank(char32_t code) { return code == U' ' || code == U'\u3000' || code < 0x20 || code == 0x7F; }

// What a character drawn extracts as in a PDF: itself; a byte no encoding gave meaning as the
// replacement character.
char32_t ExtractedAs(char32_t code) { return IsRawByte(code) ? U'\uFFFD' : code; }

// A font as resolved for one device: the faces of its record's chain at the device size, and
// the metrics measured so far. Shared by every font a device makes from the same record, since
// the engine makes its fonts again at every page.
class FontFace {
public:
    explicit FontFace(const LogFont& lf) : record_(lf), chain_(ResolveFaces(lf)) {
        pages_.resize(kPages);
        const FaceFile* primary = chain_->Primary();
        if (primary) {
            QRawFont raw = RawFontAt(*primary, 100);
            if (raw.isValid()) {
                pixelSize_ = PixelSize(raw, lf.lfHeight);
                AddFace(primary);
            }
        }
        if (faces_.empty()) pixelSize_ = PixelSize(QRawFont(), lf.lfHeight);
        if (!faces_.empty()) {
            const QRawFont& raw = faces_[0].raw;
            ascent_ = static_cast<int>(std::lround(raw.ascent()));
            descent_ = static_cast<int>(std::lround(raw.descent()));
        } else {
            // No face at all: the cell of a font that has ascent 0.88 em and descent 0.12 em.
            ascent_ = static_cast<int>(std::lround(pixelSize_ * 0.88));
            descent_ = pixelSize_ - ascent_;
        }
        // The half-width cell: half of a full-width character for Japanese fonts, a digit's
        // width for the others.
        const Metric& digit = MetricOf(U'0');
        const Metric& full = MetricOf(U'\u3000');
        if (lf.lfCharSet != kShiftJisCharSet && digit.face == 0)
            halfCell_ = digit.own;
        else if (full.face == 0)
            halfCell_ = full.own / 2;
        else
            halfCell_ = pixelSize_ / 2;
        if (halfCell_ <= 0) halfCell_ = std::max(1, pixelSize_ / 2);
    }

    const LogFont& Record() const { return record_; }
    const FaceChain& Chain() const { return *chain_; }
    int PixelSize() const { return pixelSize_; }
    int Ascent() const { return ascent_; }
    int CellHeight() const { return ascent_ + descent_; }
    const DrawFace& Face(int index) const { return faces_[static_cast<size_t>(index)]; }

    // The placeholder for a character no face has: the geta mark of a face that has it
    // (face kNoFace when none has, and a box stands for it).
    LaidChar Placeholder() const {
        const Metric& m = MetricOf(U'\u3013');
        return {U'\u3013', m.face, m.glyph, 0, m.own};
    }
    // The face the font's own lines (underline, strike-out) are measured in; null for none.
    const QRawFont* LineFont() const { return faces_.empty() ? nullptr : &faces_[0].raw; }

    // A character as laid out: a character of the font's own face advances by its own width
    // rounded to whole units, as the Windows text calls measured; one drawn from another face
    // takes its cells (half-width cells of this font) with the glyph centred in them; a blank
    // the face lacks takes its cells too. `undrawable` is set when no face has the character.
    LaidChar Lay(char32_t code, uint8_t cells, bool jisRoman, bool* undrawable) const {
        const Metric& m = code == U'\\' && !jisRoman ? BackslashMetric() : MetricOf(code);
        LaidChar c{code, m.face, m.glyph, 0, m.own};
        if (m.face != 0) {
            c.advance = static_cast<int>(std::min<int64_t>(int64_t(cells) * halfCell_, INT_MAX / 4));
            c.offset = (c.advance - m.own) / 2;
            if (m.face == kNoFace) c.offset = 0;
        }
        // A character of no cells (a combining mark) takes no advance, whatever its face says:
        // it sits on the character before.
        if (cells == 0) c.advance = 0;
        *undrawable = m.face == kNoFace && !IsBlank(code) && !IsRawByte(code);
        return c;
    }

    // Whether no face has the character (one the text calls count): as Lay says, without the
    // layout.
    bool Undrawable(char32_t code) const {
        return MetricOf(code).face == kNoFace && !IsBlank(code) && !IsRawByte(code);
    }

private:
    struct Metric {
        int face = kUnmeasured;
        quint32 glyph = 0;
        int own = 0;  // the glyph's own advance
    };
    static constexpr int kUnmeasured = INT_MIN;
    static constexpr size_t kPageBits = 8;
    static constexpr size_t kPages = ((kRawByteBase + 0xFF) >> kPageBits) + 1;
    static constexpr size_t kPageMask = (size_t(1) << kPageBits) - 1;

    // The pixel size for lfHeight: negative is the character height (the em), positive the cell
    // height (ascent + descent; the size whose cell comes nearest without exceeding it), 0 a
    // default of 12 pixels; within 1..10000 pixels.
    static int PixelSize(QRawFont raw, int64_t height) {
        if (height == 0) return kDefaultPixelSize;
        if (height < 0) return static_cast<int>(std::min<int64_t>(-height, kMaxPixelSize));
        const int cell = static_cast<int>(std::min<int64_t>(height, kMaxPixelSize));
        if (!raw.isValid()) return std::max(1, cell);
        auto cellAt = [&](int size) {
            raw.setPixelSize(size);
            return static_cast<int>(std::lround(raw.ascent()) + std::lround(raw.descent()));
        };
        int measured = cellAt(cell);
        int size = measured > 0 ? std::max(1, static_cast<int>(int64_t(cell) * cell / measured)) : cell;
        while (size < kMaxPixelSize && cellAt(size + 1) <= cell) ++size;
        while (size > 1 && cellAt(size) > cell) --size;
        return size;
    }

    int AddFace(const FaceFile* file) const {
        for (size_t i = 0; i < faces_.size(); ++i)
            if (faces_[i].file == file) return static_cast<int>(i);
        DrawFace f;
        f.file = file;
        f.raw = RawFontAt(*file, pixelSize_);
        if (!f.raw.isValid()) return kNoFace;
        if (chain_->WantsBold() && file->weight < 600) f.stroke = pixelSize_ * kMadeUpBoldPerEm;
        if (chain_->WantsItalic() && !file->slanted) f.slant = kMadeUpSlant;
        faces_.push_back(std::move(f));
        return static_cast<int>(faces_.size() - 1);
    }

    static quint32 GlyphOf(const QRawFont& raw, char32_t code) {
        QChar units[2];
        int len = 1;
        if (QChar::requiresSurrogates(code)) {
            units[0] = QChar(QChar::highSurrogate(code));
            units[1] = QChar(QChar::lowSurrogate(code));
            len = 2;
        } else {
            units[0] = QChar(static_cast<char16_t>(code));
        }
        quint32 glyphs[2] = {0, 0};
        int count = 2;
        if (!raw.glyphIndexesForChars(units, len, glyphs, &count) || count < 1) return 0;
        return glyphs[0];
    }

    // Metrics live in a flat table of 256-character pages, made as characters are first met:
    // a measured character costs two index steps, with no hashing and no string made.
    const Metric& MetricOf(char32_t code) const {
        if (code >= kRawByteBase + 0x100) [[unlikely]]
            code = 0xFFFD;
        if (const Metric* page = pages_[code >> kPageBits].get()) [[likely]] {
            const Metric& m = page[code & kPageMask];
            if (m.face != kUnmeasured) [[likely]]
                return m;
        }
        return MeasureInto(code);
    }

    // A backslash that means one: the glyph of the face that draws it so (BackslashFace), else
    // the face's own.
    [[gnu::noinline]] const Metric& BackslashMetric() const {
        if (backslash_.face != kUnmeasured) return backslash_;
        backslash_ = MetricOf(U'\\');
        const FaceFile* file = chain_->BackslashFace();
        if (file && (faces_.empty() || file != faces_[0].file)) {
            const int index = AddFace(file);
            if (index != kNoFace) {
                const QRawFont& raw = faces_[static_cast<size_t>(index)].raw;
                if (quint32 g = GlyphOf(raw, U'\\'); g != 0)
                    backslash_ = {index, g, GlyphAdvance(*file, g, pixelSize_)};
            }
        }
        return backslash_;
    }

    // A character met for the first time: measured into its page (made when it is the page's
    // first).
    [[gnu::noinline]] const Metric& MeasureInto(char32_t code) const {
        std::unique_ptr<Metric[]>& page = pages_[code >> kPageBits];
        if (!page) page = std::make_unique<Metric[]>(size_t(1) << kPageBits);
        Metric& m = page[code & kPageMask];
        m = Measure(code);
        return m;
    }

    Metric Measure(char32_t code) const {
        Metric m{kNoFace, 0, 0};
        if (IsRawByte(code)) {
            // A byte no encoding gave meaning: an ASCII byte is drawn as itself; any other is
            // the placeholder, already told as a byte the encoding does not have.
            const uint8_t b = RawByteValue(code);
            if (b >= 0x20 && b < 0x7F) return Measure(b);
            return m;
        }
        if (!faces_.empty()) {
            if (quint32 g = GlyphOf(faces_[0].raw, code); g != 0)
                return {0, g, GlyphAdvance(*faces_[0].file, g, pixelSize_)};
        }
        if (IsBlank(code)) {
            if (code == U'\u3000' && !faces_.empty()) m.own = pixelSize_;
            return m;
        }
        if (const FaceFile* file = chain_->FallbackFor(code)) {
            const int index = AddFace(file);
            if (index != kNoFace) {
                const QRawFont& raw = faces_[static_cast<size_t>(index)].raw;
                if (quint32 g = GlyphOf(raw, code); g != 0) return {index, g, GlyphAdvance(*file, g, pixelSize_)};
            }
        }
        return m;
    }

    LogFont record_;
    std::shared_ptr<const FaceChain> chain_;
    int pixelSize_ = kDefaultPixelSize;
    int ascent_ = 0;
    int descent_ = 0;
    int halfCell_ = 1;
    mutable std::deque<DrawFace> faces_;  // [0] the record's own face, then fallbacks as met
    mutable std::vector<std::unique_ptr<Metric[]>> pages_;
    mutable Metric backslash_;
};

class QtFont final : public DeviceFont {
public:
    QtFont(const LogFont& lf, std::shared_ptr<const FontFace> face) : record_(lf), face_(std::move(face)) {}
    const LogFont& Record() const override { return record_; }
    std::string Unusable() const override { return face_->Chain().Refused(); }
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
          heightMM_(heightMM) {}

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

    Extent TextExtent(TextView text) override {
        const FontFace& face = CurrentFace();
        const std::vector<DrawnChar>& chars = CharsOf(text);
        int64_t cx = breaks_ > 0 ? Justify(chars).total : 0;
        for (const DrawnChar& ch : chars) cx += LayOne(face, ch).advance;
        return {ClampToInt(cx), face.CellHeight()};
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

    void TextOut(int x, int y, TextView text) override {
        const FontFace& face = CurrentFace();
        const std::vector<DrawnChar>& chars = CharsOf(text);
        Justified j = Justify(chars);
        used_ = ClampToInt(int64_t(used_) + static_cast<int64_t>(j.extraAtBlank.size()));
        if (!Drawing() || chars.empty()) return;
        // Every character's place from the start of the text: the advances before it plus the
        // justification space of the blanks before it.
        const size_t n = chars.size();
        laid_.resize(n);
        places_.resize(n);
        int64_t at = 0;
        size_t blank = 0;
        for (size_t i = 0; i < n; ++i) {
            const DrawnChar& ch = chars[i];
            laid_[i] = LayOne(face, ch);
            places_[i] = at;
            at += laid_[i].advance;
            if (ch.code == U' ' && blank < j.extraAtBlank.size()) [[unlikely]]
                at += j.extraAtBlank[blank++];
        }
        DrawText(face, x, y);
    }

    // The counting pass shows every row: each character is looked up where it stands, without
    // the list a drawing call makes (only a raw pair becomes more than one character).
    void NoteText(TextView text) override {
        const FontFace& face = CurrentFace();
        for (const TextChar& c : text) {
            const char32_t v = CharValue(c);
            if (IsRawPair(v)) [[unlikely]] {
                for (const DrawnChar& ch : CharsOf(TextView(&c, 1))) LayOne(face, ch);
                continue;
            }
            if (face.Undrawable(v)) [[unlikely]]
                undrawable_.insert(v);
        }
    }

    size_t UndrawableChars() const override { return undrawable_.size(); }
    void ForgetUndrawableChars() override { undrawable_.clear(); }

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

    // Draws the characters laid out in laid_ at places_ (from x), the top of the cell at y.
    virtual void DrawText(const FontFace& face, int x, int y) {
        painter_->setPen(QPen(Qt::black));
        const double baseline = double(y) + face.Ascent();
        // Runs of characters of one face go out as one glyph run each at their laid-out
        // places; what no face has is the placeholder.
        // A blank only moves the pen.
        for (size_t i = 0; i < laid_.size();) {
            const int index = laid_[i].face;
            if (index == kNoFace || laid_[i].code == U' ') {
                if (!IsBlank(laid_[i].code)) DrawPlaceholder(face, x + places_[i], y, laid_[i].advance);
                ++i;
                continue;
            }
            glyphs_.clear();
            positions_.clear();
            for (; i < laid_.size() && (laid_[i].face == index || laid_[i].code == U' '); ++i) {
                if (laid_[i].code == U' ') continue;
                glyphs_.append(laid_[i].glyph);
                positions_.append(QPointF(double(places_[i] + laid_[i].offset), 0));
            }
            DrawGlyphs(face.Face(index), QPointF(x, baseline));
        }
        if (!laid_.empty()) {
            const int64_t end = places_.back() + laid_.back().advance;
            for (const QRect& r : LinesOf(face, x, int64_t(y) + face.Ascent(), end))
                painter_->fillRect(r, Qt::black);
        }
    }

    // The glyphs_ at positions_ in one face: a glyph run, or outlines when the device makes up
    // a bold or italic the face is not.
    void DrawGlyphs(const DrawFace& f, QPointF origin) {
        if (f.stroke == 0 && f.slant == 0) {
            QGlyphRun run;
            run.setRawFont(f.raw);
            run.setGlyphIndexes(glyphs_);
            run.setPositions(positions_);
            painter_->drawGlyphRun(origin, run);
            return;
        }
        QPainterPath path;
        for (qsizetype k = 0; k < glyphs_.size(); ++k) {
            QPainterPath glyph = f.raw.pathForGlyph(glyphs_[k]);
            path.addPath(glyph.translated(positions_[k]));
        }
        path = QTransform(1, 0, -f.slant, 1, 0, 0).map(path);
        path.translate(origin);
        painter_->save();
        painter_->setRenderHint(QPainter::Antialiasing);
        painter_->fillPath(path, Qt::black);
        if (f.stroke > 0)
            painter_->strokePath(path, QPen(QBrush(Qt::black), f.stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter_->restore();
    }

    // A character no face has: the geta mark, or a box when no face has that either.
    void DrawPlaceholder(const FontFace& face, int64_t left, int top, int advance) {
        const LaidChar mark = face.Placeholder();
        if (mark.face != kNoFace) {
            glyphs_ = {mark.glyph};
            positions_ = {QPointF(double((advance - mark.advance) / 2), 0)};
            DrawGlyphs(face.Face(mark.face), QPointF(double(left), double(top) + face.Ascent()));
            return;
        }
        const QRect box = PlaceholderBox(face, left, top, advance);
        painter_->setPen(QPen(Qt::black, std::max(1, face.PixelSize() / 16)));
        painter_->setBrush(Qt::NoBrush);
        painter_->drawRect(box);
    }

    // The box that stands for a character when no face has even the geta mark.
    static QRect PlaceholderBox(const FontFace& face, int64_t left, int top, int advance) {
        const int inset = std::max(1, advance / 8);
        const int height = std::max(1, face.PixelSize() * 3 / 4);
        const int bottom = top + face.Ascent();
        return QRect(ClampToInt(left + inset), bottom - height, std::max(1, advance - 2 * inset), height);
    }

    // The underline and strike-out of a text from left to left + width, baseline at `baseline`.
    static std::vector<QRect> LinesOf(const FontFace& face, int64_t left, int64_t baseline, int64_t width) {
        std::vector<QRect> lines;
        const LogFont& lf = face.Record();
        if ((!lf.lfUnderline && !lf.lfStrikeOut) || width <= 0) return lines;
        const QRawFont* raw = face.LineFont();
        const double em = face.PixelSize();
        const int64_t thickness = std::max<int64_t>(1, std::llround(raw ? raw->lineThickness() : em / 20));
        if (lf.lfUnderline) {
            const int64_t top = baseline + std::llround(raw ? raw->underlinePosition() : em / 10);
            lines.emplace_back(ClampToInt(left), ClampToInt(top), ClampToInt(width), ClampToInt(thickness));
        }
        if (lf.lfStrikeOut) {
            const int64_t top = baseline - std::llround((raw ? raw->xHeight() : em / 2) / 2);
            lines.emplace_back(ClampToInt(left), ClampToInt(top), ClampToInt(width), ClampToInt(thickness));
        }
        return lines;
    }

    // The corner radii of a rounded rectangle: half the ellipse, at most half the rectangle.
    static void CornerRadii(const QRectF& rect, int ellipseWidth, int ellipseHeight, double* rx,
                            double* ry) {
        *rx = std::min(std::abs(double(ellipseWidth)) / 2, rect.width() / 2);
        *ry = std::min(std::abs(double(ellipseHeight)) / 2, rect.height() / 2);
    }

    const FontFace& CurrentFace() {
        if (font_) return static_cast<const QtFont&>(*font_).Face();
        if (!defaultFont_) {
            // The device's own font, as a device context starts with one: 10 points. Made
            // when first drawn or measured with: the passes select their own fonts first, so
            // most devices never need it.
            LogFont lf;
            lf.lfHeight = -std::max(1, dpiY_ * 10 / 72);
            defaultFont_ = std::make_unique<QtFont>(lf, FaceFor(lf));
        }
        return defaultFont_->Face();
    }
    int PenWidth() const { return pen_ ? pen_->Width() : 0; }

    // The characters of a text call in the selected font: the one place where what the text
    // calls take becomes characters.
    const std::vector<DrawnChar>& CharsOf(TextView text) {
        CharsToDraw(text, chars_);
        return chars_;
    }

    LaidChar LayOne(const FontFace& face, const DrawnChar& ch) {
        bool undrawable = false;
        LaidChar c = face.Lay(ch.code, ch.cells, ch.jisRoman, &undrawable);
        if (undrawable) undrawable_.insert(ch.code);
        return c;
    }

    QPaintDevice* device_;
    QPainter* painter_;
    int dpiX_, dpiY_, widthMM_, heightMM_;
    bool clipped_ = false;
    QRect clip_;
    Brush brush_ = Brush::White;
    // The text call being drawn (kept from call to call for their storage).
    std::vector<DrawnChar> chars_;
    std::vector<LaidChar> laid_;
    std::vector<int64_t> places_;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;

private:
    // Faces are shared by every font made from the same record on any device of a thread (they
    // do not depend on the device), so that their measurements last from page to page and from
    // one preview paint to the next. Each thread has faces of its own: a face fills its metric
    // table as characters are met, and its font engines belong to the thread that made them (a
    // document is counted on a thread of its own while the window paints).
    static std::shared_ptr<const FontFace> FaceFor(const LogFont& lf) {
        // Kept to the end (never destroyed: Qt's fonts must not outlive the application).
        thread_local auto& faces = *new std::map<std::string, std::shared_ptr<const FontFace>>;
        const std::shared_ptr<const FaceChain> chain = ResolveFaces(lf);
        const FaceChain* resolved = chain.get();
        std::string key(reinterpret_cast<const char*>(&resolved), sizeof resolved);
        key.append(reinterpret_cast<const char*>(&lf), sizeof lf);
        auto found = faces.find(key);
        if (found != faces.end()) return found->second;
        auto face = std::make_shared<const FontFace>(lf);
        faces.emplace(std::move(key), face);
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

    Justified Justify(const std::vector<DrawnChar>& chars) const {
        Justified j;
        if (breaks_ <= 0) return j;
        int base = extra_ / breaks_;
        int rest = extra_ % breaks_;  // same sign as extra_
        int unit = rest < 0 ? -1 : 1;
        int64_t index = used_;
        for (const DrawnChar& c : chars) {
            if (c.code != U' ') continue;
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
    int extra_ = 0;
    int breaks_ = 0;
    int used_ = 0;  // blanks of the justification already drawn
    std::set<char32_t> undrawable_;  // characters no installed face has, met by text calls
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

// The sheet of a printer device: its layout, the resolution, and the metrics a device context
// reports from them.
struct PrinterSheet {
    QPageLayout layout;
    int resolution = kDefaultPrinterDpi;
    int dpiX = kDefaultPrinterDpi, dpiY = kDefaultPrinterDpi;
    int widthMM = 0, heightMM = 0;
};

// A CUPS queue's sheet, as its QPrinter holds it (the printable area).
PrinterSheet SheetOf(QPrinter& printer) {
    return PrinterSheet{printer.pageLayout(), printer.resolution(), printer.logicalDpiX(),
                        printer.logicalDpiY(), printer.widthMM(), printer.heightMM()};
}

// The PDF printer's sheet: the whole paper at the resolution asked for, as ConfigurePrinter
// sets up a PDF QPrinter, worked out without one (a QPrinter asks the print system for its
// default queue, which the PDF printer never uses).
PrinterSheet PdfSheetOf(const PrinterDeviceSettings& settings) {
    PrinterSheet sheet;
    sheet.resolution = ValidDpi(settings.resolution, kDefaultPrinterDpi);
    sheet.layout = QPageLayout(PageSizeFor(settings),
                               settings.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait,
                               QMarginsF());
    sheet.layout.setMode(QPageLayout::FullPageMode);
    sheet.dpiX = sheet.dpiY = sheet.resolution;
    const QRectF mm = sheet.layout.fullRect(QPageLayout::Millimeter);
    sheet.widthMM = qRound(mm.width());
    sheet.heightMM = qRound(mm.height());
    return sheet;
}

// A printer: the PDF printer, which writes each document into a PDF file of its own, or a CUPS
// queue, whose QPrinter holds the sheet, resolution and queue and whose documents are written
// by the PDF writer into a file of our own, handed to the queue at EndDoc.
class PrinterDevice final : public QtDevice {
public:
    // `printer` is the queue's; none for the PDF printer.
    PrinterDevice(std::unique_ptr<QPrinter> printer, const PrinterSheet& sheet, const PrinterDeviceSettings& settings)
        : QtDevice(printer.get(), nullptr, sheet.dpiX, sheet.dpiY, sheet.widthMM, sheet.heightMM),
          printer_(std::move(printer)), sheet_(sheet), settings_(settings) {
        pdf_ = IsPdfPrinterName(settings_.printerName);
    }
    ~PrinterDevice() override {
        if (inDoc_) AbortDoc();
    }

    QPrinter* Printer() { return printer_.get(); }

    const std::string& LastError() const { return lastError_; }
    const std::string& OutputPath() const { return outputPath_; }

    // A PDF file holds the whole job: copies and both sides go into one document.
    bool OneFilePerJob() const override { return pdf_ && settings_.oneFilePerJob; }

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
        if (printer_) {
            // The queue's job is titled from the printer's document name.
            printer_->setDocName(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
            printer_->setCreator(QStringLiteral("Lumeko"));
        }
        path_.clear();
        fd_ = -1;
        reservation_.reset();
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
            reservation_ = std::move(out.reservation);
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
        const int resolution = sheet_.resolution;
        const QPageLayout& layout = sheet_.layout;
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
            const std::string place = PlacePath();
            RemoveOutput();
            return Fail("cannot finish " + (pdf_ ? place : std::string("the print job")) + ": " + why);
        }
        if (reservation_) {
            // Complete: the temporary file takes its name now.
            std::string published = PublishPdfOutputFile(*reservation_, &why);
            reservation_.reset();
            if (published.empty()) return Fail(why);
            path_ = published;
        }
        if (pdf_) outputPath_ = path_;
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

    void DrawText(const FontFace& face, int x, int y) override {
        const int64_t left = int64_t(x) + originX_;
        const int64_t baseline = int64_t(y) + originY_ + face.Ascent();
        // The room each glyph takes in the text: its own width, the rest of its cells for a
        // glyph centred in them, and up to the next glyph when that one is centred, so that
        // extraction sees no gap where the page shows none.
        const size_t n = laid_.size();
        auto room = [&](size_t i) -> int64_t {
            const LaidChar& c = laid_[i];
            if (c.face == kNoFace) return -1;
            if (i + 1 < n && laid_[i + 1].face != kNoFace && laid_[i + 1].offset > 0)
                return places_[i + 1] + laid_[i + 1].offset - (places_[i] + c.offset);
            return c.face != 0 ? int64_t(c.advance) - c.offset : -1;
        };
        // Runs of one face, each character extracting as itself whichever face draws it (the
        // placeholder too); a blank only moves the pen (text extraction finds it by the gap).
        for (size_t i = 0; i < n;) {
            const LaidChar& first = laid_[i];
            if (first.face == kNoFace || first.code == U' ') {
                if (!IsBlank(first.code))
                    DrawPdfPlaceholder(face, left + places_[i], int64_t(y) + originY_, first.advance,
                                       ExtractedAs(first.code));
                ++i;
                continue;
            }
            const int index = first.face;
            const DrawFace& f = face.Face(index);
            const int font = PdfFontOf(f.file);
            const int64_t runStart = places_[i] + first.offset;
            run_.resize(n - i);
            RunGlyph* glyph = run_.data();
            for (; i < n && (laid_[i].face == index || laid_[i].code == U' '); ++i) {
                const LaidChar& c = laid_[i];
                if (c.code == U' ') continue;
                *glyph++ = {c.glyph, places_[i] + c.offset - runStart, ExtractedAs(c.code), room(i)};
            }
            if (font >= 0)
                writer_->Text(font, face.PixelSize(), left + runStart, baseline, run_.data(),
                              static_cast<size_t>(glyph - run_.data()), f.slant, f.stroke);
        }
        if (!laid_.empty()) {
            const int64_t end = places_.back() + laid_.back().advance;
            for (const QRect& r : LinesOf(face, left, baseline, end))
                writer_->Rectangle(r.left(), r.top(), int64_t(r.left()) + r.width(), int64_t(r.top()) + r.height(), -1,
                                   0);
        }
    }

private:
    using RunGlyph = pdf::RunGlyph;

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

    // The writer's font for a face file: each face drawn with is one font (one subset) of
    // the document.
    int PdfFontOf(const FaceFile* file) {
        auto found = docFonts_.find(file);
        if (found != docFonts_.end()) return found->second;
        const int font = file->bytes ? writer_->AddFont(file->bytes, file->family) : -1;
        return docFonts_.emplace(file, font).first->second;
    }

    // A character no face has: the geta mark (extracting as the character it stands for), or a
    // box when no face has the mark either.
    void DrawPdfPlaceholder(const FontFace& face, int64_t left, int64_t top, int advance, char32_t text) {
        const LaidChar mark = face.Placeholder();
        if (mark.face != kNoFace) {
            const DrawFace& f = face.Face(mark.face);
            const int font = PdfFontOf(f.file);
            const int offset = (advance - mark.advance) / 2;
            RunGlyph g{mark.glyph, 0, text, int64_t(advance) - offset};
            if (font >= 0)
                writer_->Text(font, face.PixelSize(), left + offset, top + face.Ascent(), &g, 1, f.slant, f.stroke);
            return;
        }
        const QRect box = PlaceholderBox(face, 0, 0, advance);
        writer_->Rectangle(left + box.left(), top + box.top(), left + box.left() + box.width(),
                           top + box.top() + box.height(), std::max(1, face.PixelSize() / 16), pdf::kNoFill);
    }

    // Removes the output file, but only while its name still holds the file this device made.
    // Where a reserved PDF is to go, for messages.
    std::string PlacePath() const {
        return reservation_ ? (std::filesystem::path(reservation_->folder) / reservation_->name).string() : path_;
    }

    void RemoveOutput() {
        if (reservation_) {
            DiscardPdfOutputFile(*reservation_);
            reservation_.reset();
            return;
        }
        if (path_.empty()) return;
        struct stat st {};
        if (haveIdentity_ && ::lstat(path_.c_str(), &st) == 0 && st.st_dev == deviceId_ &&
            st.st_ino == inode_)
            ::unlink(path_.c_str());
    }

    // Hands the finished job to its CUPS queue.
    bool Submit() {
        if (!settings_.submitJob || !printer_) {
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
    PrinterSheet sheet_;
    PrinterDeviceSettings settings_;
    std::unique_ptr<pdf::Writer> writer_;
    std::string path_;
    int fd_ = -1;
    bool haveIdentity_ = false;
    dev_t deviceId_ = 0;
    ino_t inode_ = 0;
    std::string lastError_;
    std::string outputPath_;
    std::optional<PdfReservation> reservation_;
    bool pdf_ = true;
    bool inDoc_ = false;
    int pagesStarted_ = 0;
    double pageWidth_ = 0, pageHeight_ = 0;
    int64_t originX_ = 0, originY_ = 0;
    // The writer's fonts of the faces the document being written draws with: they name fonts
    // of writer_, so a new document starts them afresh.
    std::map<const FaceFile*, int> docFonts_;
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
    // The PDF printer needs no QPrinter, and so nothing of the print system.
    if (IsPdfPrinterName(settings.printerName))
        return std::make_unique<PrinterDevice>(nullptr, PdfSheetOf(settings), settings);
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(settings.printerName));
    if (info.isNull()) {
        if (error) *error = "printer not installed: " + settings.printerName;
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid()) {
        if (error) *error = "printer cannot be opened: " + settings.printerName;
        return nullptr;
    }
    ConfigurePrinter(*printer, settings);
    PrinterDeviceSettings own = settings;
    // Made without the printer service, a queue's device still sends its jobs, with its own
    // sheet and copies.
    if (!own.submitJob) {
        PrinterSettings record;
        record.dmDeviceName = own.printerName;
        record.dmCopies = static_cast<int16_t>(std::clamp(own.copies, 1, 32767));
        own.submitJob = CupsSubmitFor(own.printerName, record);
    }
    const PrinterSheet sheet = SheetOf(*printer);
    return std::make_unique<PrinterDevice>(std::move(printer), sheet, own);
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

std::string PrinterOutputPath(DeviceContext& dc) {
    auto* printer = dynamic_cast<PrinterDevice*>(&dc);
    return printer ? printer->OutputPath() : std::string();
}

std::string PrinterError(DeviceContext& dc) {
    auto* printer = dynamic_cast<PrinterDevice*>(&dc);
    return printer ? printer->LastError() : std::string();
}

QPrinter* PrinterOf(DeviceContext& dc) {
    auto* printer = dynamic_cast<PrinterDevice*>(&dc);
    return printer ? printer->Printer() : nullptr;
}

bool IsPrinterDevice(DeviceContext& dc) { return dynamic_cast<PrinterDevice*>(&dc) != nullptr; }

}  // namespace lumeko
