// The keyboard mnemonics of the dialogs: Alt and the underlined letter reaches the control the
// label names (a field, a list, a box, a group's choice).
#include <functional>
#include <map>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "dialogs/dialogs.h"
#include "dialogs/header_dialogs.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"

namespace lumeko::test {
namespace {

// The letter after a single "&", or 0.
QChar Mnemonic(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return QChar();
}

struct Target {
    QWidget* owner;     // the label, button or group carrying the letter
    QWidget* expected;  // where the focus should go
};

// Every mnemonic of the dialog, with where it should lead.
std::map<QChar, std::vector<Target>> Mnemonics(QDialog* dialog) {
    std::map<QChar, std::vector<Target>> found;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        const QChar c = Mnemonic(label->text());
        if (!c.isNull() && label->isVisibleTo(dialog)) found[c].push_back({label, label->buddy()});
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        const QChar c = Mnemonic(button->text());
        if (!c.isNull() && button->isVisibleTo(dialog)) found[c].push_back({button, button});
    }
    for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
        const QChar c = Mnemonic(group->title());
        if (!c.isNull()) found[c].push_back({group, group});
    }
    return found;
}

struct MnemonicCase {
    const char* name;
    std::function<int(DialogHost&)> run;
    int atLeast;          // letters that must be tried
    bool pressesButtons;  // false where a push button's letter would open another dialog
};

void ExpectMnemonicsWork(const MnemonicCase& c, TestDialogHost& host) {
    SCOPED_TRACE(c.name);
    int checked = 0;
    OnNextDialog([&](QDialog* d) {
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        for (const auto& [letter, targets] : Mnemonics(d)) {
            if (targets.size() != 1) continue;  // a shared letter cycles between its owners
            const Target& t = targets.front();
            ASSERT_NE(t.expected, nullptr) << t.owner->objectName().toStdString() << " has no buddy";
            if (!t.expected->isEnabled()) continue;
            if (!c.pressesButtons && qobject_cast<QPushButton*>(t.expected)) continue;
            auto* box = qobject_cast<QCheckBox*>(t.expected);
            const Qt::CheckState before = box ? box->checkState() : Qt::Unchecked;
            QTest::keyClick(d, static_cast<Qt::Key>(letter.unicode()), Qt::AltModifier);
            QWidget* focus = QApplication::focusWidget();
            const std::string owner = t.owner->objectName().toStdString();
            if (qobject_cast<QGroupBox*>(t.expected))
                EXPECT_TRUE(focus && t.expected->isAncestorOf(focus)) << owner;
            else
                EXPECT_EQ(focus, t.expected) << owner;
            if (box) {
                // The shortcut clicks the box as a short animated press.
                for (int i = 0; i < 50 && box->checkState() == before; ++i) QTest::qWait(10);
                EXPECT_NE(box->checkState(), before) << owner << " was not toggled";
                // Back as the user would put it, through the states of a three-state box.
                for (int i = 0; i < 3 && box->checkState() != before; ++i) box->click();
            }
            ++checked;
        }
        d->reject();
    });
    c.run(host);
    EXPECT_GE(checked, c.atLeast);
}

TEST(DialogMnemonics, ReachTheirControls) {
    const MnemonicCase cases[] = {
        {"Layout", RunLayoutDialog, 3, true},
        {"Filter", RunFilterDialog, 3, true},
        {"Startup", RunStartupDialog, 3, true},
        {"Options", RunOptionsDialog, 3, true},
    };
    for (const MnemonicCase& c : cases) {
        TestDialogHost host;
        ExpectMnemonicsWork(c, host);
    }
}

// Buttons are left out here: their letter presses them, and two of them open dialogs.
TEST(DialogMnemonics, StyleHeaderAndPrintPositionDialogs) {
    const MnemonicCase cases[] = {
        {"LoadStyle", RunLoadStyleDialog, 2, false},
        {"SaveStyle", RunSaveStyleDialog, 2, false},
        {"Injihosei", RunInjihoseiDialog, 2, false},
        {"Header", RunHeaderDialog, 2, false},
        {"SetHeader", [](DialogHost& h) { return RunSetHeaderDialog(h, false); }, 2, false},
        {"SetFooter", [](DialogHost& h) { return RunSetHeaderDialog(h, true); }, 2, false},
    };
    TestDialogHost host;
    host.context().style.work.TextBorder = 1;
    for (const MnemonicCase& c : cases) ExpectMnemonicsWork(c, host);
}

}  // namespace
}  // namespace lumeko::test
