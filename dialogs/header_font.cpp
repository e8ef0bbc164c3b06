// The font chooser over Qt's font dialog, and the conversions between its font and the
// style's font record.
#include "dialogs/header_font.h"

#include <cmath>
#include <cstring>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QCheckBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QFontInfo>

#include "dialogs/field_text.h"
#include "job/context.h"
#include "model/style.h"
#include "platform/qt/qt_fonts.h"

namespace lumeko {
namespace {

constexpr uint8_t kFixedPitch = 1;
constexpr uint8_t kVariablePitch = 2;
constexpr uint8_t kRomanFamily = 0x10;
constexpr uint8_t kSwissFamily = 0x20;
constexpr uint8_t kModernFamily = 0x30;
constexpr uint8_t kWesternCharSet = 0;

int DpiOr96(int dpi) { return dpi > 0 ? dpi : 96; }

}  // namespace

QFont DialogFontFor(const LogFont& lf, int screenDpiY) {
    QFont font = MakeQFont(lf, nullptr);
    const int pixels = std::abs(lf.lfHeight) > 0 ? std::abs(lf.lfHeight) : 12;
    // A cell height is a little more than the character height; the dialog only offers
    // point sizes, so the nearest one is as good as the chooser can show.
    font.setPointSizeF(std::max(1.0, std::round(pixels * 72.0 / DpiOr96(screenDpiY) * 2) / 2));
    return font;
}

LogFont LogFontFor(const QFont& font, const LogFont& initial, int screenDpiY) {
    LogFont lf = initial;
    const QString family = font.family();
    SetFixedText(lf.lfFaceName, Cp932Cut(Cp932Text(FaceForFamily(family)), sizeof lf.lfFaceName - 1));

    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    lf.lfHeight = -static_cast<int32_t>(std::lround(points * DpiOr96(screenDpiY) / 72.0));
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    // A style keeps no underline or strike-out: neither is offered, nor taken from the font.
    lf.lfUnderline = 0;
    lf.lfStrikeOut = 0;

    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    lf.lfCharSet = systems.contains(QFontDatabase::Japanese) ? kShiftJisCharSet : kWesternCharSet;

    // The IPA fonts that stand for the Windows faces: the "P" ones are proportional, the others
    // fixed in every character (fontconfig does not call them monospaced).
    bool fixed;
    if (family.startsWith(QStringLiteral("IPAP"), Qt::CaseInsensitive))
        fixed = false;
    else if (family.startsWith(QStringLiteral("IPA"), Qt::CaseInsensitive) &&
             (family.contains(QStringLiteral("Gothic"), Qt::CaseInsensitive) ||
              family.contains(QStringLiteral("Mincho"), Qt::CaseInsensitive)))
        fixed = true;
    else
        fixed = QFontDatabase::isFixedPitch(family) || QFontInfo(font).fixedPitch();
    uint8_t familyBits;
    if (std::strncmp(lf.lfFaceName, initial.lfFaceName, sizeof lf.lfFaceName) == 0 &&
        (initial.lfPitchAndFamily & 0xF0) != 0) {
        familyBits = initial.lfPitchAndFamily & 0xF0;
    } else if (family.contains(QStringLiteral("Mincho"), Qt::CaseInsensitive) ||
               family.contains(QStringLiteral("Serif"), Qt::CaseInsensitive) ||
               family.contains(QString::fromUtf8("明朝"))) {
        familyBits = kRomanFamily;
    } else {
        familyBits = fixed ? kModernFamily : kSwissFamily;
    }
    lf.lfPitchAndFamily = familyBits | (fixed ? kFixedPitch : kVariablePitch);
    return lf;
}

std::optional<LogFont> ChooseFontInDialog(QWidget* parent, const LogFont& initial, const Context& context) {
    QFontDialog dialog(DialogFontFor(initial, context.device.ScreenDpiY), parent);
    dialog.setOption(QFontDialog::ScalableFonts);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QCoreApplication::translate("lumeko::Dialogs", "フォント"));
    // The effects (underline, strike-out) are not part of a style: their boxes are not shown.
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
        if (!group->findChildren<QCheckBox*>().isEmpty()) group->hide();
    // Only the families the printers can embed are offered.
    KeepPrintableFamilies(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return LogFontFor(dialog.selectedFont(), initial, context.device.ScreenDpiY);
}

}  // namespace lumeko
