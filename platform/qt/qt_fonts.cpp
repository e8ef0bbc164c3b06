// Fonts for the Qt backends: LogFont records to QFont and byte strings to drawable text.
#include "platform/qt/qt_fonts.h"

#include <algorithm>
#include <cstring>

#include <QFontMetrics>
#include <QPaintDevice>

#include "platform/codec.h"

namespace lumeko {
namespace {

// The Windows Japanese faces and the IPA fonts that stand for them: the same widths (fixed
// and proportional) and styles, so that stored styles print with the layout they were made
// for. The Latin names are accepted too, as English systems wrote them.
struct FaceMapping {
    const char* windowsFace;  // UTF-8
    const char* latinFace;
    const char* family;
};
constexpr FaceMapping kFaceMappings[] = {
    {"ＭＳ 明朝", "MS Mincho", "IPAMincho"},
    {"ＭＳ ゴシック", "MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐ明朝", "MS PMincho", "IPAPMincho"},
    {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"},
};

std::string_view FaceBytes(const LogFont& lf) {
    const char* face = lf.lfFaceName;
    return std::string_view(face, strnlen(face, sizeof lf.lfFaceName));
}

bool IsFixedPitch(const LogFont& lf) { return (lf.lfPitchAndFamily & 3) == 1; }

int CellHeight(const QFont& font, const QPaintDevice* device) {
    QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
    return metrics.ascent() + metrics.descent();
}

// Heights beyond this are clamped: a character of 10000 dots is larger than any sheet at
// 600 dpi, and the font engine's metrics overflow not far above (near 18000 pixels).
constexpr int kMaxPixelSize = 10000;
constexpr int kDefaultPixelSize = 12;

}  // namespace

QString FamilyForFace(const LogFont& lf) {
    std::string face = Cp932ToUtf8(FaceBytes(lf));
    for (const FaceMapping& m : kFaceMappings) {
        if (face == m.windowsFace || QString::fromUtf8(face).compare(
                                         QString::fromUtf8(m.latinFace), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(m.family);
    }
    if (!face.empty()) return QString::fromUtf8(face);
    if (lf.lfCharSet == kShiftJisCharSet)
        return QString::fromUtf8(IsFixedPitch(lf) ? "IPAGothic" : "IPAMincho");
    return QString::fromUtf8(IsFixedPitch(lf) ? "monospace" : "serif");
}

std::string FaceForFamily(const QString& family) {
    for (const FaceMapping& m : kFaceMappings) {
        if (family.compare(QString::fromUtf8(m.family), Qt::CaseInsensitive) == 0)
            return Utf8ToCp932(m.windowsFace);
    }
    return Utf8ToCp932(family.toStdString());
}

QFont MakeQFont(const LogFont& lf, const QPaintDevice* device) {
    QFont font(FamilyForFace(lf));
    // Japanese faces fall back to the IPA fonts, everything else to fontconfig's choice for
    // the pitch, never to a bitmap font.
    font.setStyleHint(IsFixedPitch(lf) ? QFont::Monospace : QFont::Serif, QFont::PreferOutline);
    font.setFixedPitch(IsFixedPitch(lf));
    int weight = lf.lfWeight <= 0 ? 400 : std::min<int>(lf.lfWeight, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // Text is laid out cell by cell by the engine, as the Windows text calls measured it:
    // no kerning, and unhinted advances, so that a row measures the same on the preview, an
    // image and the printer (scaled), and a string's width is the sum of its characters'.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);

    int64_t height = lf.lfHeight;
    if (height == 0) {
        font.setPixelSize(kDefaultPixelSize);
    } else if (height < 0) {
        // The character height is the em size: ascent + descent less the internal leading.
        font.setPixelSize(static_cast<int>(std::min<int64_t>(-height, kMaxPixelSize)));
    } else {
        // The cell height: the pixel size whose ascent + descent comes nearest without
        // exceeding it, found from the font's own proportions.
        int cell = static_cast<int>(std::min<int64_t>(height, kMaxPixelSize));
        font.setPixelSize(cell);
        int measured = CellHeight(font, device);
        int size = measured > 0 ? std::max(1, static_cast<int>(int64_t(cell) * cell / measured))
                                : cell;
        font.setPixelSize(size);
        while (size < kMaxPixelSize && CellHeight(font, device) < cell) {
            font.setPixelSize(size + 1);
            if (CellHeight(font, device) > cell) {
                font.setPixelSize(size);
                break;
            }
            ++size;
        }
        while (size > 1 && CellHeight(font, device) > cell) font.setPixelSize(--size);
    }
    return font;
}

QString BytesToText(std::string_view bytes, uint8_t charSet) {
    if (charSet == kShiftJisCharSet) {
        std::u16string text = Cp932ToUtf16(bytes);
        return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
    }
    return QString::fromStdString(Cp1252ToUtf8(bytes));
}

}  // namespace lumeko
