// The keyboard mnemonics of the layout, filter and option dialogs: Alt and the underlined
// letter reaches the control the label names (a field, a list, a box, a group's choice).
#include <map>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "dialogs/dialogs.h"
#include "dialogs/modal_script.h"
#include "dialogs/test_dialog_host.h"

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

// Every mnemonic of the dialog whose letter is used once, with where it should lead.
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

void ExpectMnemonicsWork(const char* name, int (*run)(DialogHost&)) {
    SCOPED_TRACE(name);
    TestDialogHost host;
    int checked = 0;
    OnNextDialog([&](QDialog* d) {
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        for (const auto& [letter, targets] : Mnemonics(d)) {
            if (targets.size() != 1) continue;  // a shared letter cycles between its owners
            const Target& t = targets.front();
            ASSERT_NE(t.expected, nullptr) << t.owner->objectName().toStdString() << " has no buddy";
            if (!t.expected->isEnabled()) continue;
            auto* box = qobject_cast<QCheckBox*>(t.expected);
            const bool wasChecked = box && box->isChecked();
            QTest::keyClick(d, static_cast<Qt::Key>(letter.unicode()), Qt::AltModifier);
            QWidget* focus = QApplication::focusWidget();
            const std::string owner = t.owner->objectName().toStdString();
            if (qobject_cast<QGroupBox*>(t.expected))
                EXPECT_TRUE(focus && t.expected->isAncestorOf(focus)) << owner;
            else
                EXPECT_EQ(focus, t.expected) << owner;
            if (box) {
                // The shortcut clicks the box as a short animated press.
                for (int i = 0; i < 50 && box->isChecked() == wasChecked; ++i) QTest::qWait(10);
                EXPECT_NE(box->isChecked(), wasChecked) << owner << " was not toggled";
                box->setChecked(wasChecked);
            }
            ++checked;
        }
        d->reject();
    });
    run(host);
    EXPECT_GT(checked, 2);
}

TEST(DialogMnemonics, ReachTheirControls) {
    ExpectMnemonicsWork("Layout", RunLayoutDialog);
    ExpectMnemonicsWork("Filter", RunFilterDialog);
    ExpectMnemonicsWork("Startup", RunStartupDialog);
    ExpectMnemonicsWork("Options", RunOptionsDialog);
}

}  // namespace
}  // namespace lumeko::test
