// What a screen reader says of a dialog's controls: every control gets an accessible name and
// description made from the texts the dialog already shows, so they follow its language.
#pragma once

#include <QString>

class QWidget;

namespace lumeko {

// A label's or button's text as it is read out: without its mnemonic ("(&W)" or a lone "&")
// and without a closing colon.
QString ReadOutText(const QString& text);

// Names every control of `dialog` that has no accessible name of its own: a field, list or
// combo box by its label (the label whose buddy it is), a button by its text, the arrows and
// scroll bars beside a field by that field, anything else by the group around it. Each gets a
// description: what its row shows after it (the unit, a macro's meaning), the group and the
// dialog. Call once the dialog's controls, buddies and caption are set.
void NameControlsForAccessibility(QWidget* dialog);

}  // namespace lumeko
