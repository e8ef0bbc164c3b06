// The keyboard mnemonics of the style, print-position and header dialogs: Alt and the
// underlined letter reaches the control the label names (a field, a list, a box, a group's
// choice). Buttons are left out: their letter presses them, and two of them open dialogs.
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
#include "dialogs/modal_script.h"
#include "dialogs/test_dialog_host.h"

namespace lumeko::test {
namespace {

// The letter after a single "&", or 0.
QChar MnemonicOf(const QString& text) {
    // Stops one short of the end, so an "&" in last place has no letter. In "A&&B(&C)" the pair is
    // passed over and the result is C.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        // Upper case makes "&a" and "&A" count as the same letter, and it gives the code that
        // Qt::Key uses for letter keys.
        return text[i + 1].toUpper();
    }
    return QChar();
}

// The widget whose text carries the letter, and the one the letter should reach: a label's buddy,
// which may be null, or the button or group box itself.
struct Lead {
    QWidget* owner;
    QWidget* expected;
};

// The callback has to be registered before run, which blocks until the dialog closes. It collects
// the letters of all labels, buttons and groups, presses those with a single owner, and rejects
// the dialog so that run returns.
void ExpectLettersReachTheirControls(const char* name, const std::function<int(DialogHost&)>& run,
                                     TestDialogHost& host) {
    SCOPED_TRACE(name);
    int checked = 0;
    OnNextDialog([&](QDialog* d) {
        d->activateWindow();
        // Focus and shortcuts work only in the active window, so no key is sent before the dialog
        // is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        std::map<QChar, std::vector<Lead>> leads;
        for (QLabel* label : d->findChildren<QLabel*>()) {
            const QChar c = MnemonicOf(label->text());
            if (!c.isNull()) leads[c].push_back({label, label->buddy()});
        }
        for (QAbstractButton* button : d->findChildren<QAbstractButton*>()) {
            const QChar c = MnemonicOf(button->text());
            if (!c.isNull()) leads[c].push_back({button, button});
        }
        for (QGroupBox* group : d->findChildren<QGroupBox*>()) {
            const QChar c = MnemonicOf(group->title());
            if (!c.isNull()) leads[c].push_back({group, group});
        }
        for (const auto& [letter, targets] : leads) {
            if (targets.size() != 1) continue;  // a shared letter cycles between its owners
            const Lead& t = targets.front();
            ASSERT_NE(t.expected, nullptr) << t.owner->objectName().toStdString() << " has no buddy";
            if (qobject_cast<QPushButton*>(t.expected) || !t.expected->isEnabled()) continue;
            auto* box = qobject_cast<QCheckBox*>(t.expected);
            const Qt::CheckState before = box ? box->checkState() : Qt::Unchecked;
            QTest::keyClick(d, static_cast<Qt::Key>(letter.unicode()), Qt::AltModifier);
            QWidget* focus = QApplication::focusWidget();
            const std::string owner = t.owner->objectName().toStdString();
            // A group box hands the focus on to one of its children, so any widget inside it
            // counts as reached.
            if (qobject_cast<QGroupBox*>(t.expected))
                EXPECT_TRUE(focus && t.expected->isAncestorOf(focus)) << owner;
            else
                EXPECT_EQ(focus, t.expected) << owner;
            if (box) {
                // The toggle may come after the key press has returned, so it gets up to 50 x 10 =
                // 500 ms.
                for (int i = 0; i < 50 && box->checkState() == before; ++i) QTest::qWait(10);
                EXPECT_NE(box->checkState(), before) << owner << " was not toggled";
                // Puts the box back, so that controls depending on it are as before when the next
                // letter is tried.
                box->click();
            }
            ++checked;
        }
        d->reject();
    });
    run(host);
    // Letters can be skipped as shared, disabled or on a push button; without this minimum a
    // dialog where all were skipped would pass.
    EXPECT_GE(checked, 2);
}

TEST(DialogMnemonics, StyleHeaderAndPrintPositionDialogs) {
    TestDialogHost host;
    host.context().style.work.TextBorder = 1;
    ExpectLettersReachTheirControls("LoadStyle", RunLoadStyleDialog, host);
    ExpectLettersReachTheirControls("SaveStyle", RunSaveStyleDialog, host);
    ExpectLettersReachTheirControls("Injihosei", RunInjihoseiDialog, host);
    ExpectLettersReachTheirControls("Header", RunHeaderDialog, host);
    // The flag selects the second variant of the same dialog, so the two calls differ only in it.
    ExpectLettersReachTheirControls("SetHeader", [](DialogHost& h) { return RunSetHeaderDialog(h, false); }, host);
    ExpectLettersReachTheirControls("SetFooter", [](DialogHost& h) { return RunSetHeaderDialog(h, true); }, host);
}

}  // namespace
}  // namespace lumeko::test
