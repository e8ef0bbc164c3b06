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
#include <QRadioButton>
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


// The widgets Tab visits from `start` until it comes back (at most `limit`), by name.
std::vector<std::string> TabWalk(QDialog* d, QWidget* start, int limit = 60) {
    std::vector<std::string> names;
    start->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < limit; ++i) {
        QWidget* focus = QApplication::focusWidget();
        names.push_back(focus ? focus->objectName().toStdString() : std::string("(none)"));
        QTest::keyClick(focus ? focus : static_cast<QWidget*>(d), Qt::Key_Tab);
        if (QApplication::focusWidget() == start) break;
    }
    return names;
}

size_t PositionOf(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    return names.size();
}

// Tab reaches every control of the filter dialog, the two lists beside the boxes they belong
// to, and the encoding list has a label with a letter; a group of radio buttons is one tab stop,
// on its checked choice.
TEST(DialogTabOrder, TheFilterListsAreReachedAndRadioGroupsStopOnTheirChoice) {
    TestDialogHost host;
    host.context().style.work.LineNumber = 2;
    OnNextDialog([&](QDialog* d) {
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        const std::vector<std::string> walk = TabWalk(d, Control<QAbstractButton>(d, 504));
        EXPECT_EQ(PositionOf(walk, "lineBreakRule"), PositionOf(walk, "kinsoku") + 1);
        EXPECT_EQ(PositionOf(walk, "inputEncoding"), PositionOf(walk, "kanjiTransform") + 1);
        EXPECT_EQ(PositionOf(walk, "noLineNumbers"), walk.size()) << "the group's other choices are no tab stops";
        EXPECT_EQ(PositionOf(walk, "logicalLineNumbers"), walk.size());
        auto* label = d->findChild<QLabel*>("inputEncodingLabel");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->buddy(), d->findChild<QWidget*>("inputEncoding"));
        EXPECT_FALSE(Mnemonic(label->text()).isNull());
        // Choosing another line-number kind moves the group's stop to it.
        QTest::keyClick(Control<QAbstractButton>(d, 504), Qt::Key_Up);
        EXPECT_TRUE(Control<QAbstractButton>(d, 503)->isChecked());
        const std::vector<std::string> again = TabWalk(d, Control<QAbstractButton>(d, 503));
        EXPECT_EQ(PositionOf(again, "printedLineNumbers"), again.size());
        d->reject();
    });
    RunFilterDialog(host);
}

TEST(DialogTabOrder, TabIntoARadioGroupLandsOnTheCheckedChoice) {
    struct Case {
        const char* name;
        std::function<int(DialogHost&)> run;
        std::vector<int> checked;  // the checked button of each group
    };
    TestDialogHost host;
    StyleValues& w = host.context().style.work;
    w.LineNumber = 1;
    w.Dangumi = 2;
    w.DoubleSide = 2;
    const Case cases[] = {
        {"Filter", RunFilterDialog, {503}},
        {"Layout", RunLayoutDialog, {417, 423}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnNextDialog([&](QDialog* d) {
            d->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            for (int number : c.checked) {
                QAbstractButton* choice = Control<QAbstractButton>(d, number);
                ASSERT_TRUE(choice->isChecked());
                // The tab stop before the group, then Tab.
                QWidget* before = choice->previousInFocusChain();
                while (before != choice && (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible() ||
                                            !before->isEnabled() || qobject_cast<QRadioButton*>(before)))
                    before = before->previousInFocusChain();
                before->setFocus(Qt::TabFocusReason);
                QTest::keyClick(before, Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), choice) << number;
            }
            d->reject();
        });
        c.run(host);
    }
}

}  // namespace
}  // namespace lumeko::test
