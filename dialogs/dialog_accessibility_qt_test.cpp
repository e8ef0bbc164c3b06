// What a screen reader finds in every settings dialog, through Qt's accessibility interfaces
// offscreen: each control a user can act on has a name and a description, a list is named by
// its label and not by its value, and Tab walks the controls in the order they are seen.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "dialogs/accessible_names.h"
#include "dialogs/dialogs.h"
#include "dialogs/field_text.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"

namespace lumeko::test {
namespace {

bool ActedOn(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::ScrollBar:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

struct Found {
    std::string role;
    std::string name;
    std::string description;
    std::string where;  // the widget's objectName
};

// The controls of the accessible tree below `iface` that a user acts on.
void Walk(QAccessibleInterface* iface, std::vector<Found>& out) {
    if (!iface || iface->state().invisible) return;
    if (ActedOn(iface->role())) {
        QObject* object = iface->object();
        out.push_back({std::to_string(int(iface->role())), iface->text(QAccessible::Name).toStdString(),
                       iface->text(QAccessible::Description).toStdString(),
                       object ? object->objectName().toStdString() : std::string("?")});
        // A combo box's own list and a list's items are Qt's.
        if (iface->role() == QAccessible::ComboBox || iface->role() == QAccessible::List) return;
    }
    for (int i = 0; i < iface->childCount(); ++i) Walk(iface->child(i), out);
}

struct DialogCase {
    const char* name;
    std::function<int(TestDialogHost&)> run;
};

const DialogCase kDialogs[] = {
    {"Layout", [](TestDialogHost& h) { return RunLayoutDialog(h); }},
    {"Filter", [](TestDialogHost& h) { return RunFilterDialog(h); }},
    {"Header", [](TestDialogHost& h) { return RunHeaderDialog(h); }},
    {"SetHeader", [](TestDialogHost& h) { return RunSetHeaderDialog(h, false); }},
    {"SetFooter", [](TestDialogHost& h) { return RunSetHeaderDialog(h, true); }},
    {"Injihosei", [](TestDialogHost& h) { return RunInjihoseiDialog(h); }},
    {"LoadStyle", [](TestDialogHost& h) { return RunLoadStyleDialog(h); }},
    {"SaveStyle", [](TestDialogHost& h) { return RunSaveStyleDialog(h); }},
    {"Options", [](TestDialogHost& h) { return RunOptionsDialog(h); }},
    {"Startup", [](TestDialogHost& h) { return RunStartupDialog(h); }},
    {"AboutBox", [](TestDialogHost& h) { return RunAboutDialog(h); }},
    {"Toolbar", [](TestDialogHost& h) { return RunToolbarDialog(h); }},
};

TEST(DialogAccessibility, EveryControlOfEveryDialogHasANameAndADescription) {
    for (const DialogCase& dialog : kDialogs) {
        SCOPED_TRACE(dialog.name);
        TestDialogHost host;
        int seen = 0;
        OnNextDialog([&](QDialog* d) {
            std::vector<Found> controls;
            Walk(QAccessible::queryAccessibleInterface(d), controls);
            seen = static_cast<int>(controls.size());
            for (const Found& f : controls) {
                EXPECT_FALSE(f.name.empty()) << f.where << " (role " << f.role << ") has no name";
                EXPECT_FALSE(f.description.empty()) << f.where << " (role " << f.role << ") has no description";
                EXPECT_EQ(f.name.find('&'), std::string::npos) << f.where << ": " << f.name;
            }
            // A combo box is named by its label, not by the entry chosen in it.
            for (QComboBox* combo : d->findChildren<QComboBox*>()) {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(combo);
                ASSERT_NE(iface, nullptr);
                const QString name = iface->text(QAccessible::Name);
                EXPECT_FALSE(name.isEmpty()) << combo->objectName().toStdString();
                if (!combo->currentText().isEmpty()) {
                    EXPECT_NE(name, combo->currentText()) << combo->objectName().toStdString() << " is named by its value";
                }
            }
            d->reject();
        });
        dialog.run(host);
        EXPECT_GT(seen, 0);
    }
}

// Fields and lists are read out by their labels, without the mnemonic and the colon; the arrows
// beside a field by the field.
TEST(DialogAccessibility, FieldsTakeTheirLabelsAndArrowsTheirField) {
    TestDialogHost host;
    OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(Control<QLineEdit>(d, 401)->accessibleName(), QString::fromUtf8("１行文字数"));
        EXPECT_EQ(Control<QComboBox>(d, 3013)->accessibleName(), QString::fromUtf8("袋とじ印刷"));
        EXPECT_TRUE(Control<QLineEdit>(d, 401)->accessibleDescription().startsWith(QString::fromUtf8("字")));
        auto* arrows = Control<QWidget>(d, 1019);
        for (QWidget* button : arrows->findChildren<QWidget*>())
            EXPECT_TRUE(button->accessibleName().startsWith(QString::fromUtf8("１行文字数 ")))
                << button->accessibleName().toStdString();
        EXPECT_EQ(Control<QWidget>(d, 416)->accessibleName(), QString::fromUtf8("2段"));
        EXPECT_TRUE(Control<QWidget>(d, 416)->accessibleDescription().startsWith(QString::fromUtf8("段組印刷")));
        d->reject();
    });
    RunLayoutDialog(host);
}

// Tab goes down each column and then on to the next column on the right: from one stop to the
// next it never goes both up and back to the left. Every control a user acts on is a stop.
TEST(DialogAccessibility, TabFollowsTheOrderTheControlsAreSeenIn) {
    for (const DialogCase& dialog : kDialogs) {
        SCOPED_TRACE(dialog.name);
        TestDialogHost host;
        host.context().style.work.TextBorder = 1;
        OnNextDialog([&](QDialog* d) {
            std::vector<QWidget*> stops;
            for (QWidget* w = d->nextInFocusChain(); w != d; w = w->nextInFocusChain())
                if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(d)) stops.push_back(w);
            for (size_t i = 1; i < stops.size(); ++i) {
                const QPoint a = stops[i - 1]->mapTo(d, QPoint(0, 0));
                const QPoint b = stops[i]->mapTo(d, QPoint(0, 0));
                EXPECT_FALSE(b.y() + 4 < a.y() && b.x() <= a.x() + 4)
                    << stops[i - 1]->objectName().toStdString() << " (" << a.x() << ", " << a.y() << ") then "
                    << stops[i]->objectName().toStdString() << " (" << b.x() << ", " << b.y() << ")";
            }
            for (QWidget* w : d->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(d) || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))) continue;
                if (qobject_cast<QComboBox*>(w->parentWidget())) continue;
                EXPECT_NE(std::find(stops.begin(), stops.end(), w), stops.end())
                    << w->objectName().toStdString() << " is no tab stop";
            }
            d->reject();
        });
        dialog.run(host);
    }
}

TEST(DialogAccessibility, ReadOutTextDropsMnemonicsAndColons) {
    const struct {
        const char* text;
        const char* read;
    } cases[] = {
        {"１行文字数(&W)：", "１行文字数"}, {"ﾜｰﾄﾞﾗｯﾋﾟﾝｸﾞ(&W)", "ﾜｰﾄﾞﾗｯﾋﾟﾝｸﾞ"},
        {"&Step up", "Step up"},              {"Step &down", "Step down"},
        {"A && B:", "A & B"},                  {"ヘッダ設定(&D)...", "ヘッダ設定..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadOutText(QString::fromUtf8(c.text)).toStdString(), c.read) << c.text;
}

}  // namespace
}  // namespace lumeko::test
