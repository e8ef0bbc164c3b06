// Every settings dialog edits a draft of the style: Cancel after changing every control leaves
// the working copy as it was, OK commits the draft once, and the preview shows the draft while
// the dialog is open. The controls are changed generically, as a user going down the dialog.
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "dialogs/dialogs.h"
#include "dialogs/field_text.h"
#include "dialogs/updown_arrows.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"

namespace lumeko::test {
namespace {

bool SameValues(const StyleValues& a, const StyleValues& b) { return !StyleChanged(Style{a, b}); }

// Changes every input of `d` that holds a style value: a new number in each number field, the
// other state of each check box, the last choice of each radio group and list, one step up on
// each pair of arrows. Buttons that open other dialogs, the macro buttons and the standard
// buttons are left alone.
void ChangeEveryField(QDialog* d) {
    for (QLineEdit* edit : d->findChildren<QLineEdit*>()) {
        if (!edit->isEnabled() || edit->isReadOnly() || qobject_cast<QComboBox*>(edit->parentWidget())) continue;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, edit->text() == "7" ? "8" : "7");
    }
    for (QCheckBox* box : d->findChildren<QCheckBox*>())
        if (box->isEnabled()) box->click();
    for (QComboBox* combo : d->findChildren<QComboBox*>())
        if (combo->isEnabled() && combo->count() > 1) Choose(combo, combo->currentIndex() == 0 ? combo->count() - 1 : 0);
    for (QRadioButton* radio : d->findChildren<QRadioButton*>())
        if (radio->isEnabled() && !radio->isChecked()) radio->click();
    for (UpDownArrows* arrows : d->findChildren<UpDownArrows*>())
        if (QToolButton* up = arrows->findChild<QToolButton*>("up"); up && arrows->isEnabled()) up->click();
}

struct DialogCase {
    const char* name;
    std::function<int(TestDialogHost&)> run;
    bool live;  // the preview follows the edits while the dialog is open
};

const DialogCase kDialogs[] = {
    {"Layout", [](TestDialogHost& h) { return RunLayoutDialog(h); }, true},
    {"Filter", [](TestDialogHost& h) { return RunFilterDialog(h); }, false},
    {"Header", [](TestDialogHost& h) { return RunHeaderDialog(h); }, false},
    {"SetHeader", [](TestDialogHost& h) { return RunSetHeaderDialog(h, false); }, false},
    {"SetFooter", [](TestDialogHost& h) { return RunSetHeaderDialog(h, true); }, false},
    {"Injihosei", [](TestDialogHost& h) { return RunInjihoseiDialog(h); }, false},
};

TEST(DialogDrafts, CancelAfterChangingEveryFieldLeavesTheStyleAndOkCommitsOnce) {
    for (const DialogCase& dialog : kDialogs) {
        for (bool ok : {false, true}) {
            SCOPED_TRACE(std::string(dialog.name) + (ok ? " OK" : " Cancel"));
            TestDialogHost host;
            const StyleValues before = host.context().style.work;
            OnNextDialog([&](QDialog* d) {
                ChangeEveryField(d);
                // The working copy has none of the edits yet; a live preview shows them.
                EXPECT_TRUE(SameValues(host.context().style.work, before));
                if (dialog.live) {
                    EXPECT_NE(host.shownDraft, nullptr);
                    if (host.shownDraft) {
                        EXPECT_FALSE(SameValues(*host.shownDraft, before));
                    }
                }
                ClickControl(d, ok ? 1 : 2);
            });
            dialog.run(host);
            EXPECT_EQ(host.shownDraft, nullptr) << "the preview is back on the working copy";
            if (ok) {
                EXPECT_EQ(host.commits, 1);
                EXPECT_FALSE(SameValues(host.context().style.work, before)) << "nothing was committed";
            } else {
                EXPECT_EQ(host.commits, 0);
                EXPECT_TRUE(SameValues(host.context().style.work, before));
            }
        }
    }
}

// The layout dialog's sub-dialogs commit into its draft: the layout dialog shows what they
// chose, its OK keeps it and its Cancel drops it with its own edits.
TEST(DialogDrafts, SubDialogsOfTheLayoutDialogCommitIntoItsDraft) {
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TestDialogHost host;
        const StyleValues before = host.context().style.work;
        OnNextDialog([&](QDialog* d) {
            const StyleValues* layoutDraft = host.shownDraft;
            ASSERT_NE(layoutDraft, nullptr);
            for (int button : {3008, 3004, 3000}) {
                SCOPED_TRACE(button);
                OnNextDialog([&](QDialog* sub) {
                    ChangeEveryField(sub);
                    ClickControl(sub, 1);
                });
                ClickControl(d, button);
                EXPECT_EQ(host.shownDraft, layoutDraft) << "the preview is back on the layout's draft";
            }
            EXPECT_EQ(host.commits, 0);
            EXPECT_TRUE(SameValues(host.context().style.work, before));
            EXPECT_FALSE(SameValues(*layoutDraft, before));
            ClickControl(d, ok ? 1 : 2);
        });
        RunLayoutDialog(host);
        EXPECT_EQ(host.commits, ok ? 1 : 0);
        EXPECT_EQ(SameValues(host.context().style.work, before), !ok);
    }
}

}  // namespace
}  // namespace lumeko::test
