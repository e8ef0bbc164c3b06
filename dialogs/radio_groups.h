// Radio buttons as a dialog's keyboard user meets them: a group of choices is one tab stop,
// the checked choice (the first while none is), and the arrow keys move within the group.
#pragma once

class QWidget;

namespace lumeko {

// Makes every group of radio buttons in `dialog` (the buttons of one QButtonGroup, or the
// auto-exclusive buttons of one parent) a single tab stop on its checked button, following the
// choice as it changes. Call once the dialog's controls exist.
void OneTabStopPerRadioGroup(QWidget* dialog);

}  // namespace lumeko
