// One tab stop per group of radio buttons.
#include "dialogs/radio_groups.h"

#include <map>
#include <vector>

#include <QButtonGroup>
#include <QRadioButton>

namespace lumeko {

void OneTabStopPerRadioGroup(QWidget* dialog) {
    std::map<QObject*, std::vector<QRadioButton*>> groups;
    for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
        QObject* group = button->group();
        if (!group && button->autoExclusive()) group = button->parentWidget();
        if (group) groups[group].push_back(button);
    }
    for (const auto& entry : groups) {
        const std::vector<QRadioButton*> buttons = entry.second;
        auto follow = [buttons] {
            QRadioButton* stop = buttons.front();
            for (QRadioButton* b : buttons)
                if (b->isChecked()) stop = b;
            // The others keep their place for the mouse and the arrow keys.
            for (QRadioButton* b : buttons) b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
        };
        follow();
        for (QRadioButton* b : buttons) QObject::connect(b, &QAbstractButton::toggled, b, follow);
    }
}

}  // namespace lumeko
