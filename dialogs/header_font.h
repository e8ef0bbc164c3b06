// The font chooser of the text, header and footer fonts: Qt's font dialog over the fonts the
// printer can use, turned into the style's font record and back.
#pragma once

#include <functional>
#include <optional>

#include <QFont>

#include "platform/logfont.h"

class QWidget;

namespace lumeko {

struct Context;

// Shows a font chooser opened on `initial` and gives back the chosen font (none when
// cancelled). The program uses ChooseFontInDialog; tests put their own in its place.
using FontChooser =
    std::function<std::optional<LogFont>(QWidget* parent, const LogFont& initial, const Context& context)>;

// Qt's font dialog with the scalable fonts (every one of them prints, on paper and into PDF).
std::optional<LogFont> ChooseFontInDialog(QWidget* parent, const LogFont& initial, const Context& context);

// The record as the font dialog shows it: family, point size from the height in screen pixels
// (negative: character height, positive: cell height), weight, italic.
QFont DialogFontFor(const LogFont& lf, int screenDpiY);
// The dialog's font as a record, starting from `initial` (what the dialog has no say in, the
// quality and the other seven fields, stay as they were): the face name a Windows face for
// the IPA fonts, the character height in screen pixels, weight, italic, Shift-JIS character
// set for a font that writes Japanese (else the Western one), pitch and family.
LogFont LogFontFor(const QFont& font, const LogFont& initial, int screenDpiY);

}  // namespace lumeko
