// Accessible names and descriptions for the settings dialogs, made from their own texts.
#include "dialogs/accessible_names.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

#include "dialogs/updown_arrows.h"

namespace lumeko {

QString ReadOutText(const QString& text) {
    static const QRegularExpression mnemonicInBrackets(QStringLiteral("[(（]&[^)）][)）]"));
    QString out = text;
    out.remove(mnemonicInBrackets);
    QString plain;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] == u'&') {
            if (i + 1 < out.size() && out[i + 1] == u'&') plain += u'&', ++i;
            continue;
        }
        plain += out[i];
    }
    plain = plain.trimmed();
    while (plain.endsWith(u'：') || plain.endsWith(u':')) plain.chop(1);
    return plain.trimmed();
}

namespace {

// What a screen reader lets the user act on.
bool Interactive(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// Parts a widget is made of (a combo box's list, a list's scroll bars) are named by Qt or by
// the widget itself, except the scroll bars, which take the name of what they scroll.
bool PartOfAnother(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

// The layout that holds `w` directly, searched from its parent's layout down.
QLayout* HoldingLayout(QLayout* layout, const QWidget* w) {
    if (!layout) return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) return layout;
        if (QLayout* found = HoldingLayout(item->layout(), w)) return found;
    }
    return nullptr;
}

// The widgets of the row `w` stands in, in their order from left to right.
std::vector<QWidget*> RowOf(QWidget* w) {
    QLayout* layout = w->parentWidget() ? HoldingLayout(w->parentWidget()->layout(), w) : nullptr;
    std::vector<QWidget*> row;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int at = grid->indexOf(w), r = 0, c = 0, rs = 0, cs = 0;
        grid->getItemPosition(at, &r, &c, &rs, &cs);
        std::map<int, QWidget*> byColumn;
        for (int i = 0; i < grid->count(); ++i) {
            int ir = 0, ic = 0, irs = 0, ics = 0;
            grid->getItemPosition(i, &ir, &ic, &irs, &ics);
            if (ir == r && grid->itemAt(i)->widget()) byColumn[ic] = grid->itemAt(i)->widget();
        }
        for (const auto& [column, widget] : byColumn) row.push_back(widget);
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout);
               box && (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft)) {
        for (int i = 0; i < box->count(); ++i)
            if (QWidget* widget = box->itemAt(i)->widget()) row.push_back(widget);
    } else {
        row.push_back(w);
    }
    return row;
}

QString GroupTitle(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* group = qobject_cast<const QGroupBox*>(p); group && !group->title().isEmpty())
            return ReadOutText(group->title());
    return QString();
}

// A combo box as a screen reader meets it: named by its label (Qt's own reads out the entry
// chosen as the name on this platform), the entry chosen as its value, its list as its child,
// and "showMenu" opening the list.
class NamedComboBox final : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Combo()->view() && Combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.editable = Combo()->isEditable();
        return s;
    }
    int childCount() const override { return Combo()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && Combo()->view() ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && Combo()->view() && child->object() == Combo()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (Combo()->view() && Combo()->view()->isVisible())
                Combo()->hidePopup();
            else
                Combo()->showPopup();
        }
    }
};

QAccessibleInterface* NamedComboBoxFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QComboBox")) return nullptr;
    auto* combo = qobject_cast<QComboBox*>(object);
    if (!combo || combo->accessibleName().isEmpty()) return nullptr;
    return new NamedComboBox(combo);
}

QString Joined(const QStringList& parts) {
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty() && !kept.contains(part)) kept << part;
    return kept.join(QStringLiteral(" – "));
}

}  // namespace

void NameControlsForAccessibility(QWidget* dialog) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(NamedComboBoxFactory);
        return true;
    }();
    (void)factoryInstalled;
    std::map<const QWidget*, QString> labelled;
    std::vector<const QWidget*> buddied;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy()) {
            labelled[buddy] = ReadOutText(label->text());
            buddied.push_back(label);
        }
    const auto isBuddyLabel = [&](const QWidget* w) {
        return std::find(buddied.begin(), buddied.end(), w) != buddied.end();
    };

    std::vector<QWidget*> controls;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (Interactive(w) && !qobject_cast<UpDownArrows*>(w->parentWidget()) &&
            (!PartOfAnother(w) || qobject_cast<QAbstractSlider*>(w)))
            controls.push_back(w);

    // First what has a text of its own or a label; then what borrows a name from beside it.
    for (QWidget* w : controls) {
        if (!w->accessibleName().isEmpty()) continue;
        if (auto found = labelled.find(w); found != labelled.end() && !found->second.isEmpty())
            w->setAccessibleName(found->second);
        else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty())
            w->setAccessibleName(ReadOutText(button->text()));
    }
    const auto borrowed = [&](QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
            if (qobject_cast<const QAbstractScrollArea*>(p) && !p->accessibleName().isEmpty())
                return p->accessibleName();
        // The field before it in its row (arrows and scroll bars sit after their field).
        const std::vector<QWidget*> row = RowOf(w);
        QString name;
        for (QWidget* other : row) {
            if (other == w) break;
            if (Interactive(other) && !other->accessibleName().isEmpty()) name = other->accessibleName();
        }
        if (name.isEmpty()) name = GroupTitle(w);
        return name.isEmpty() ? ReadOutText(dialog->windowTitle()) : name;
    };
    for (QWidget* w : controls)
        if (w->accessibleName().isEmpty()) w->setAccessibleName(borrowed(w));

    // A combo box asked for before it had its name (a name from the template is announced as
    // it is set) kept Qt's own interface: it is made again, now by its label.
    for (QComboBox* combo : dialog->findChildren<QComboBox*>()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(combo);
        if (iface && !dynamic_cast<NamedComboBox*>(iface) && !combo->accessibleName().isEmpty())
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }

    // Descriptions: what the row shows after the control (its unit, a macro's meaning), its
    // group and the dialog.
    const QString caption = dialog->windowTitle();
    const auto describe = [&](QWidget* w, QWidget* placed) {
        QString after;
        const std::vector<QWidget*> row = RowOf(placed);
        bool past = false;
        for (QWidget* other : row) {
            if (other == placed) {
                past = true;
                continue;
            }
            if (!past) continue;
            if (Interactive(other) && !qobject_cast<QAbstractSlider*>(other)) break;
            if (auto* label = qobject_cast<QLabel*>(other); label && !isBuddyLabel(label) && !label->text().isEmpty()) {
                after = ReadOutText(label->text());
                break;
            }
        }
        if (w->accessibleDescription().isEmpty())
            w->setAccessibleDescription(Joined({after, GroupTitle(placed), caption}));
    };
    for (QWidget* w : controls) describe(w, w);

    // The arrows beside a number field: its name with Qt's own words for a step.
    for (UpDownArrows* arrows : dialog->findChildren<UpDownArrows*>()) {
        const QWidget* field = arrows->Buddy();
        QString name = field ? field->accessibleName() : QString();
        if (name.isEmpty()) name = borrowed(arrows);
        for (QToolButton* button : arrows->findChildren<QToolButton*>()) {
            const bool up = button->objectName() == QLatin1String("up");
            const QString step = ReadOutText(up ? QCoreApplication::translate("QAbstractSpinBox", "&Step up")
                                                : QCoreApplication::translate("QAbstractSpinBox", "Step &down"));
            if (button->accessibleName().isEmpty()) button->setAccessibleName(name + u' ' + step);
            describe(button, arrows);
        }
    }
}

}  // namespace lumeko
