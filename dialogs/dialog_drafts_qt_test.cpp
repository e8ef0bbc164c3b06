// Every settings dialog edits a draft of the style: Cancel after changing every control leaves
// the working copy as it was, OK commits the draft once, and the preview shows the draft while
// the dialog is open. The controls are changed generically, as a user going down the dialog.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "dialogs/dialog_host.h"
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

// The layout dialog's sub-dialogs store what they set with their own OK: in the layout
// dialog's draft and in the working copy at once. The layout dialog's OK keeps it, and so does
// its Cancel.
TEST(DialogDrafts, SubDialogsOfTheLayoutDialogStoreWithTheirOwnOk) {
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TestDialogHost host;
        const StyleValues before = host.context().style.work;
        StyleValues afterSubDialogs;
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
                EXPECT_TRUE(SameValues(host.context().style.work, *layoutDraft));
            }
            EXPECT_EQ(host.commits, 3);
            EXPECT_FALSE(SameValues(host.context().style.work, before));
            afterSubDialogs = host.context().style.work;
            ClickControl(d, ok ? 1 : 2);
        });
        RunLayoutDialog(host);
        EXPECT_EQ(host.commits, ok ? 4 : 3);
        EXPECT_TRUE(SameValues(host.context().style.work, afterSubDialogs));
    }
}

// For each dialog the layout dialog opens: the layout dialog's own edit (the characters per
// line), then a change in the sub-dialog confirmed with its OK, then Cancel in the layout
// dialog. The sub-dialog's change stays, in the working copy from its OK on; the characters
// per line go back.
TEST(DialogDrafts, LayoutCancelKeepsWhatEachSubDialogStoredAndDropsItsOwnEdit) {
    struct SubDialogCase {
        const char* name;
        int button;
        std::function<void(QDialog*)> change;  // changes one value and confirms
        std::function<bool(const StyleValues&)> changed;
    };
    const SubDialogCase cases[] = {
        {"font", 3002,
         [](QDialog* fonts) {
             auto* chooser = qobject_cast<QFontDialog*>(fonts);
             ASSERT_NE(chooser, nullptr);
             chooser->setCurrentFont(QFont("IPAMincho", 12));
             fonts->accept();
         },
         [](const StyleValues& v) { return v.TextFont.lfHeight == -16; }},
        {"header and footer", 3004,
         [](QDialog* header) {
             ClickControl(header, 508);
             ClickControl(header, 1);
         },
         [](const StyleValues& v) { return v.HeaderPrint == 1; }},
        {"filter", 3008,
         [](QDialog* filter) {
             Control<QCheckBox>(filter, 507)->setChecked(true);
             ClickControl(filter, 1);
         },
         [](const StyleValues& v) { return v.Justification == 1; }},
        {"printer", 3006,
         [](QDialog* setup) {
             // The page setup of the PDF printer: landscape.
             QTimer::singleShot(0, [] {
                 QWidget* properties = QApplication::activeModalWidget();
                 ASSERT_NE(properties, nullptr);
                 auto* landscape = properties->findChild<QRadioButton*>("landscape");
                 ASSERT_NE(landscape, nullptr);
                 landscape->click();
                 static_cast<QDialog*>(properties)->accept();
             });
             auto* button = setup->findChild<QPushButton*>("properties");
             ASSERT_NE(button, nullptr);
             button->click();
             setup->accept();
         },
         [](const StyleValues& v) { return v.PaperOrient == kLandscape; }},
        {"print position", 3000,
         [](QDialog* position) {
             Control<QLineEdit>(position, 908)->setText("-3");
             ClickControl(position, 1);
         },
         [](const StyleValues& v) { return v.HoseiTopMargin == -3; }},
    };
    for (const SubDialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialogHost host;
        const StyleValues& work = host.context().style.work;
        ASSERT_FALSE(c.changed(work));
        OnNextDialog([&](QDialog* d) {
            QLineEdit* width = Control<QLineEdit>(d, 401);
            width->setFocus();
            width->selectAll();
            QTest::keyClicks(width, "61");
            OnNextDialog(c.change);
            ClickControl(d, c.button);
            EXPECT_TRUE(c.changed(*host.shownDraft)) << "the layout's draft has it";
            EXPECT_EQ(host.shownDraft->Width, 61);
            EXPECT_TRUE(c.changed(work)) << "the working copy has it from the sub-dialog's OK on";
            EXPECT_EQ(work.Width, 80);
            EXPECT_TRUE(host.title.starts_with("Lumeko [*")) << host.title;
            ClickControl(d, 2);
        });
        RunLayoutDialog(host);
        EXPECT_EQ(host.commits, 1);
        EXPECT_TRUE(c.changed(work));
        EXPECT_EQ(work.Width, 80);
        EXPECT_TRUE(StyleChanged(host.context().style));
        // The printer has the sheet of the style kept.
        const DeviceState& device = host.context().device;
        EXPECT_EQ(device.PaperWidthMM > device.PaperHeightMM, work.PaperOrient == kLandscape);
    }
}

// A font chosen in the header dialog opened from the header/footer dialog of the layout
// dialog is in every draft and in the working copy at once; Cancel in all three keeps it and
// drops the header format typed beside it.
TEST(DialogDrafts, AHeaderFontChosenThreeDialogsDeepIsStoredAtOnce) {
    TestDialogHost host;
    const StyleValues& work = host.context().style.work;
    const std::string formBefore(FixedText(work.HeaderForm));
    const int heightBefore = host.context().device.HeaderFooterHeightCache[0][0];
    OnNextDialog([&](QDialog* layout) {
        const StyleValues* layoutDraft = host.shownDraft;
        OnNextDialog([&](QDialog* header) {
            const StyleValues* headerDraft = host.shownDraft;
            ASSERT_NE(headerDraft, layoutDraft);
            OnNextDialog([&](QDialog* setHeader) {
                Control<QLineEdit>(setHeader, 405)->setText("%f");
                OnNextDialog([](QDialog* fonts) {
                    auto* chooser = qobject_cast<QFontDialog*>(fonts);
                    ASSERT_NE(chooser, nullptr);
                    chooser->setCurrentFont(QFont("IPAMincho", 12));
                    fonts->accept();
                });
                ClickControl(setHeader, 1069);
                for (const StyleValues* v : {&work, layoutDraft, headerDraft}) EXPECT_EQ(v->HeaderFont.lfHeight, -16);
                EXPECT_EQ(host.commits, 1);
                ClickControl(setHeader, 2);
            });
            ClickControl(header, 517);
            EXPECT_EQ(FixedText(headerDraft->HeaderForm), formBefore);
            ClickControl(header, 2);
        });
        ClickControl(layout, 3004);
        ClickControl(layout, 2);
    });
    RunLayoutDialog(host);
    EXPECT_EQ(work.HeaderFont.lfHeight, -16);
    EXPECT_EQ(FixedText(work.HeaderForm), formBefore);
    EXPECT_EQ(host.commits, 1);
    // The printer keeps the header height of the font kept.
    EXPECT_GT(host.context().device.HeaderFooterHeightCache[0][0], heightBefore);
}

// What a sub-dialog hands on: the values it changed, each field whole (a typed text with its
// full text, a font with all its members), and nothing of what the outer dialog changed.
TEST(DialogDrafts, TakeChangedValuesCopiesWhatChangedOnly) {
    StyleValues start;
    SetFullText(start, &StyleValues::HeaderForm, "%f");
    StyleValues outer = start;
    outer.Width = 61;
    outer.TopMargin = 3;
    SetFullText(outer, &StyleValues::FooterForm, "outer");

    StyleValues sub = start;
    sub.TopMargin = 12;                                             // both changed it: the sub-dialog's wins
    sub.PaperSize = 11;                                             // 16 bits
    SetFullText(sub, &StyleValues::HeaderForm, "Ελληνικά");         // beyond CP932: the full text too
    SetFixedText(sub.PrinterOptions, "sides=two-sided-long-edge");  // a text without one
    sub.FooterFont.lfItalic = 1;
    std::strcpy(sub.FooterFont.lfFaceName, "IPAMincho");

    StyleValues into = outer;
    TakeChangedValues(into, start, sub);
    EXPECT_EQ(into.Width, 61);
    EXPECT_EQ(into.TopMargin, 12);
    EXPECT_EQ(into.PaperSize, 11);
    EXPECT_EQ(FullText(into, &StyleValues::HeaderForm), "Ελληνικά");
    EXPECT_EQ(FullText(into, &StyleValues::FooterForm), "outer");
    EXPECT_EQ(FixedText(into.PrinterOptions), "sides=two-sided-long-edge");
    EXPECT_EQ(std::memcmp(&into.FooterFont, &sub.FooterFont, sizeof(StyleFont)), 0);
    EXPECT_EQ(std::memcmp(&into.TextFont, &outer.TextFont, sizeof(StyleFont)), 0);

    // Nothing changed: nothing taken.
    StyleValues same = outer;
    TakeChangedValues(same, start, start);
    EXPECT_EQ(std::memcmp(&same, &outer, sizeof same), 0);
    // Every byte changed: every byte taken but the record's padding (the table and the fonts
    // cover every value).
    StyleValues zero, all, other;
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    std::memset(static_cast<void*>(&all), 0, sizeof all);
    std::memset(static_cast<void*>(&other), 0x5a, sizeof other);
    TakeChangedValues(all, zero, other);
    const size_t padding = offsetof(StyleValues, TextFont) - offsetof(StyleValues, PrinterOptions) - kStyleTextSize +
                           sizeof(StyleValues) - offsetof(StyleValues, FormFeedStringFull) - kFullTextSize;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&all);
    EXPECT_EQ(size_t(std::count(bytes, bytes + sizeof all, 0x5a)), sizeof all - padding);
}

}  // namespace
}  // namespace lumeko::test
