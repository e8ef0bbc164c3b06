// The header and footer dialogs and the font choice, driven by their control numbers.
#include "dialogs/header_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "dialogs/dialogs.h"
#include "testsupport/test_dialog_host.h"
#include "dialogs/updown_arrows.h"

namespace lumeko::test {
namespace {

// A click where a user clicks: on a check box or radio button its mark at the left, on any
// other button its middle.
void Click(QWidget* dialog, int number) {
    // A failed ASSERT leaves just this helper, not the test that called it: the test records the
    // failure and carries on with its next step.
    auto* button = Control<QAbstractButton>(dialog, number);
    ASSERT_NE(button, nullptr);
    // A check box or radio button can be wider than its mark and label, and Qt ignores a click on
    // the empty part. Six pixels in from the left hits the mark at any width.
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

// One click on the up (+1) or down (-1) arrow of arrows `number`.
void Arrow(QWidget* dialog, int number, int delta) {
    // The two buttons are found by their object names. Just the sign of delta counts: +3 would
    // still be one click on "up".
    auto* arrows = Control<UpDownArrows>(dialog, number);
    auto* button = arrows->findChild<QToolButton*>(delta > 0 ? "up" : "down");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

QString Text(QWidget* dialog, int number) { return Control<QLineEdit>(dialog, number)->text(); }

// Qt's setText sends no key events and emits textChanged without textEdited, so the text arrives
// without the field needing the focus.
void SetText(QWidget* dialog, int number, const QString& text) {
    Control<QLineEdit>(dialog, number)->setText(text);
}

// The dialog shown and active, so that its fields take the focus as a user's clicks give it.
template <typename D>
void ShowActive(D& dialog) {
    // Qt gives a widget the focus only while its window is active, so tests that check hasFocus()
    // or rely on the remembered caret must come through here instead of a bare show().
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// ---- Header -------------------------------------------------------------------------------

TEST(HeaderDialog, FrameOffShowsTheGreyCornerIgnoresClicksAndEmptiesTheNumbers) {
    TestDialogHost host;
    StyleValues& w = host.context().style.work;
    w.HeaderPrint = 1;
    // Set although the frame is off: the corner must look grey in spite of this stored 1, and must
    // come back as Checked once the frame is switched on.
    w.TextBorderRound = 1;
    HeaderDialog dialog(host, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("ヘッダ・フッタ [STYLE0]"));
    EXPECT_TRUE(Control<QCheckBox>(&dialog, 508)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&dialog, 510)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&dialog, 3001)->isChecked());
    auto* corner = Control<QCheckBox>(&dialog, 3005);
    EXPECT_EQ(corner->checkState(), Qt::PartiallyChecked);
    // A plain three-state box would go from PartiallyChecked to Checked on this click, so an
    // unchanged state shows that the dialog holds the grey mark in place.
    Click(&dialog, 3005);
    EXPECT_EQ(corner->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Text(&dialog, 3007), "");
    EXPECT_EQ(Text(&dialog, 3003), "");
    // These arrows belong to the margin (3007) and the width (3003). With the frame off they must
    // not move the hidden counters either: if they did, switching the frame on below would show 6
    // and 1 instead of 5 and 2.
    Arrow(&dialog, 1035, +1);
    Arrow(&dialog, 1021, -1);
    EXPECT_EQ(Text(&dialog, 3007), "");

    // Frame on: the working values again, and a two-state corner box.
    Click(&dialog, 3001);
    EXPECT_EQ(corner->checkState(), Qt::Checked);
    EXPECT_EQ(Text(&dialog, 3007), "5");
    EXPECT_EQ(Text(&dialog, 3003), "2");
    // Two clicks go from Checked to Unchecked and back, which proves the grey state has left the
    // cycle while the frame is on.
    Click(&dialog, 3005);
    EXPECT_EQ(corner->checkState(), Qt::Unchecked);
    Click(&dialog, 3005);
    EXPECT_EQ(corner->checkState(), Qt::Checked);
}

TEST(HeaderDialog, ArrowsStopAtZeroAndOkStoresTheFrame) {
    TestDialogHost host;
    StyleValues& w = host.context().style.work;
    // The frame is on from the start, so the arrows work without a click on 3001 and the fields
    // open with 5 and 2.
    w.TextBorder = 1;
    HeaderDialog dialog(host, nullptr);
    dialog.show();
    for (int i = 0; i < 3; ++i) Arrow(&dialog, 1021, -1);  // 2, 1, 0, stays 0
    EXPECT_EQ(Text(&dialog, 3003), "0");
    Arrow(&dialog, 1035, +1);
    EXPECT_EQ(Text(&dialog, 3007), "6");
    // The arrows count from their own counter, not from what is typed.
    SetText(&dialog, 3007, "40");
    // The counter stood at 6 after the first step and typing 40 did not touch it, so this step
    // gives 7 and overwrites the typed number.
    Arrow(&dialog, 1035, +1);
    EXPECT_EQ(Text(&dialog, 3007), "7");
    Click(&dialog, 510);
    Click(&dialog, 1063);
    Click(&dialog, 3005);
    // In these dialogs control 1 is OK, 2 is Cancel and 9 is the help button.
    Click(&dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(w.FooterPrint, 1);
    EXPECT_EQ(w.EvenPageHeader, 1);
    EXPECT_EQ(w.TextBorder, 1);
    EXPECT_EQ(w.TextBorderRound, 1);
    EXPECT_EQ(w.TextBorderMargin, 7);
    EXPECT_EQ(w.TextBorderWidth, 0);
}

TEST(HeaderDialog, CancelKeepsTheFrameValuesEvenAfterArrowSteps) {
    TestDialogHost host;
    StyleValues& w = host.context().style.work;
    // Both copies get the frame switch. Set in the working copy alone, it would itself count as a
    // change and StyleChanged could not be false at the end.
    w.TextBorder = host.context().style.saved.TextBorder = 1;
    HeaderDialog dialog(host, nullptr);
    dialog.show();
    Arrow(&dialog, 1035, +1);
    Arrow(&dialog, 1021, +1);
    Click(&dialog, 508);
    Click(&dialog, 2);
    EXPECT_EQ(w.TextBorderMargin, 5);
    EXPECT_EQ(w.TextBorderWidth, 2);
    EXPECT_EQ(w.HeaderPrint, 0);
    EXPECT_FALSE(StyleChanged(host.context().style));
}

TEST(HeaderDialog, OkWithTheFrameOffLeavesCornerMarginAndWidth) {
    TestDialogHost host;
    StyleValues& w = host.context().style.work;
    // A margin other than the default 5 makes a wrong store visible: the box is empty while the
    // frame is off, so reading it on OK could not give 9.
    w.TextBorderMargin = 9;
    HeaderDialog dialog(host, nullptr);
    dialog.show();
    Click(&dialog, 1);
    EXPECT_EQ(w.TextBorder, 0);
    EXPECT_EQ(w.TextBorderMargin, 9);
    EXPECT_EQ(w.TextBorderWidth, 2);
    EXPECT_EQ(w.TextBorderRound, 0);
}

TEST(HeaderDialog, TheTwinsOpenFromItAndTheHelpTopics) {
    TestDialogHost host;
    HeaderDialog dialog(host, nullptr);
    dialog.show();
    for (int button : {517, 518}) {
        QString caption;
        // The click below opens a modal dialog and does not return until that closes, so the steps
        // inside the twin must be queued first. They run in the twin's own event loop, while the
        // captured caption is still alive.
        QTimer::singleShot(0, [&] {
            QWidget* twin = QApplication::activeModalWidget();
            ASSERT_NE(twin, nullptr);
            caption = twin->windowTitle();
            Click(twin, 9);
            // Cancel ends the twin's event loop; without it the click that opened the twin would
            // never return.
            Click(twin, 2);
        });
        Click(&dialog, button);
        EXPECT_EQ(caption, QString::fromUtf8(button == 517 ? "ヘッダ設定 [STYLE0]" : "フッタ設定 [STYLE0]"));
    }
    // Both twins were cancelled, so the repaint does not depend on OK.
    EXPECT_EQ(host.refreshes, 2);  // the preview repainted after each
    Click(&dialog, 9);
    // The order follows the clicks: the header twin's topic, the footer twin's, then the one of
    // the dialog that opened them.
    EXPECT_EQ(host.helpTopics, (std::vector<int>{995, 994, 996}));
}

// ---- SetHeader, SetFooter -----------------------------------------------------------------

TEST(SetHeaderDialog, MacroButtonsInsertAfterTheSelectionAndPutTheCaretAfterIt) {
    TestDialogHost host;
    SetHeaderDialog dialog(host, false, nullptr);
    // The hasFocus() checks below need an active window.
    ShowActive(dialog);
    auto* form = Control<QLineEdit>(&dialog, 405);
    form->setFocus();
    form->setText("%Y/");
    form->setCursorPosition(3);
    // The three characters "%Y/" put the caret at 3; two more are inserted there, so it ends at 5.
    Click(&dialog, 1001);  // %m
    EXPECT_EQ(form->text(), "%Y/%m");
    EXPECT_EQ(form->cursorPosition(), 5);
    EXPECT_TRUE(form->hasFocus());

    form->setText("xaby");
    form->setSelection(1, 2);  // "ab", the caret at its end
    // The selection covers positions 1 and 2 and ends at 3. The bar goes in at 3 and the selected
    // "ab" stays, where typing a key would have replaced it.
    Click(&dialog, 1017);      // the separator
    EXPECT_EQ(form->text(), "xab|y");
    EXPECT_EQ(form->cursorPosition(), 4);

    // A selection made from right to left ends at the same place.
    form->setText("xaby");
    // Here the caret stands at the left end, position 1. Inserting at the caret would give
    // "x|aby", so the expected text proves that the selection's end is what counts.
    form->setSelection(3, -2);
    Click(&dialog, 1017);
    EXPECT_EQ(form->text(), "xab|y");

    // The focus elsewhere: the text still goes where the caret was in the format.
    form->setText("ab");
    form->setCursorPosition(1);
    // Moving the focus away must not lose the caret position 1, which the dialog keeps in
    // insertAt_; "%p" therefore lands between a and b.
    Control<QLineEdit>(&dialog, 408)->setFocus();
    Click(&dialog, 1006);  // %p
    EXPECT_EQ(form->text(), "a%pb");
    EXPECT_TRUE(form->hasFocus());
}

TEST(SetHeaderDialog, EveryMacroButtonInsertsItsTextInBothTwins) {
    struct Button {
        int header, footer;
        const char* text;
    };
    // Most footer numbers are the header number plus 1000, but those for %u, %s, %t, %p and %P are
    // not, so both are written out. A new macro button needs a row here.
    const Button buttons[] = {
        {1000, 2000, "%y"}, {1007, 2007, "%Y"}, {1014, 2014, "%g"}, {1001, 2001, "%m"},
        {1008, 2008, "%d"}, {1015, 2015, "%w"}, {1002, 2002, "%N"}, {1009, 2009, "%W"},
        {1003, 2003, "%H"}, {1010, 2010, "%M"}, {1016, 2016, "%S"}, {1004, 2004, "%h"},
        {1011, 2011, "%n"}, {1005, 2005, "%f"}, {1012, 2012, "%F"}, {1018, 1075, "%u"},
        {1072, 2006, "%s"}, {1074, 2013, "%t"}, {1006, 2018, "%p"}, {1013, 2019, "%P"},
        {1017, 2017, "|"},
    };
    for (bool footer : {false, true}) {
        TestDialogHost host;
        SetHeaderDialog dialog(host, footer, nullptr);
        dialog.show();
        QString expected;
        for (const Button& b : buttons) {
            // The buttons are clicked in table order and the caret moves past each insertion, so
            // the texts line up one after another. The comparison also relies on the format being
            // empty when the dialog opens.
            Click(&dialog, footer ? b.footer : b.header);
            expected += QString::fromUtf8(b.text);
        }
        EXPECT_EQ(Text(&dialog, footer ? 1070 : 405), expected) << footer;
        // The footer's file-time button shows a wide t but inserts %t.
        EXPECT_EQ(Control<QAbstractButton>(&dialog, footer ? 2013 : 1074)->text(),
                  QString::fromUtf8(footer ? "%ｔ" : "%t"));
    }
}

TEST(SetHeaderDialog, OkStoresTheFirst127BytesAndCancelStoresNothing) {
    TestDialogHost host;
    StyleValues& w = host.context().style.work;
    {
        SetHeaderDialog dialog(host, false, nullptr);
        dialog.show();
        auto* form = Control<QLineEdit>(&dialog, 405);
        form->setText(QString(120, 'a'));
        form->setCursorPosition(120);
        // Inserting two characters at 120 gives 122, still under the 127 bytes that OK stores, so
        // nothing may be cut here.
        Click(&dialog, 1000);
        EXPECT_EQ(form->text().size(), 122);
        // Each b is one byte, so characters and bytes agree: of 130 typed, OK must keep 127 and
        // drop three.
        SetText(&dialog, 405, QString(130, 'b'));
        SetText(&dialog, 513, "-4");
        // The rule has to be chosen before the width is typed: without a rule the width box is
        // empty, and choosing one writes the counter's value into it.
        Click(&dialog, 1037);
        SetText(&dialog, 1045, "3");
        Click(&dialog, 1);
        EXPECT_EQ(FixedText(w.HeaderForm), std::string(127, 'b'));
        EXPECT_EQ(w.HeaderMargin, -4);
        EXPECT_EQ(w.HeaderKeisen, 2);
        EXPECT_EQ(w.HeaderKeisenWidth, 3);
    }
    // A full copy, compared byte by byte after Cancel, catches a store into a field that the test
    // does not name.
    const StyleValues before = w;
    SetHeaderDialog dialog(host, false, nullptr);
    dialog.show();
    SetText(&dialog, 405, "x");
    SetText(&dialog, 513, "8");
    Click(&dialog, 1027);
    Click(&dialog, 2);
    EXPECT_EQ(std::memcmp(&before, &w, sizeof w), 0);
}

TEST(SetHeaderDialog, AFormatKeepsEveryCharacterAndShowsItAgain) {
    for (const bool footer : {false, true}) {
        TestDialogHost host;
        // Characters such as © and € do not exist in code page 932, so a format kept in that
        // encoding alone would come back damaged.
        const QString typed = QString::fromUtf8("© 2026 Ōtsu — %p € ¥");
        {
            SetHeaderDialog dialog(host, footer, nullptr);
            dialog.show();
            SetText(&dialog, footer ? 1070 : 405, typed);
            Click(&dialog, 1);
        }
        const StyleValues& w = host.context().style.work;
        EXPECT_EQ(FullText(w, footer ? &StyleValues::FooterForm : &StyleValues::HeaderForm),
                  typed.toStdString());
        // A second dialog on the same host completes the round trip: it has nothing but the stored
        // style to fill its box from.
        SetHeaderDialog again(host, footer, nullptr);
        again.show();
        EXPECT_EQ(Control<QLineEdit>(&again, footer ? 1070 : 405)->text(), typed);
    }
}

TEST(SetHeaderDialog, MarginArrowsGoBelowZeroWidthArrowsStopAtZeroAndNeedARule) {
    TestDialogHost host;
    StyleValues& w = host.context().style.work;
    w.HeaderMargin = 1;
    w.HeaderKeisen = 1;
    SetHeaderDialog dialog(host, false, nullptr);
    dialog.show();
    EXPECT_TRUE(Control<QRadioButton>(&dialog, 1031)->isChecked());
    EXPECT_EQ(Text(&dialog, 513), "1");
    EXPECT_EQ(Text(&dialog, 1045), "1");
    // The margin has no lower stop: 1, 0, -1, -2.
    for (int i = 0; i < 3; ++i) Arrow(&dialog, 1051, -1);
    EXPECT_EQ(Text(&dialog, 513), "-2");
    // The width does have one: the first step reaches 0 and the other two change nothing.
    for (int i = 0; i < 3; ++i) Arrow(&dialog, 1022, -1);
    EXPECT_EQ(Text(&dialog, 1045), "0");

    Click(&dialog, 1027);  // なし: no width, and its arrows do nothing
    EXPECT_EQ(Text(&dialog, 1045), "");
    Arrow(&dialog, 1022, +1);
    EXPECT_EQ(Text(&dialog, 1045), "");
    // The box was emptied but the counter was kept, so the width returns as 0. The arrow click
    // made without a rule did not raise it to 1.
    Click(&dialog, 1031);  // 下線: the width is back
    EXPECT_EQ(Text(&dialog, 1045), "0");
    // Two steps bring the width to 2, so that it differs from the stored 1. Choosing no rule
    // before OK must then leave the 1 in the style.
    Arrow(&dialog, 1022, +1);
    Arrow(&dialog, 1022, +1);
    Click(&dialog, 1027);
    Click(&dialog, 1);
    EXPECT_EQ(w.HeaderMargin, -2);
    EXPECT_EQ(w.HeaderKeisen, 0);
    EXPECT_EQ(w.HeaderKeisenWidth, 1);  // no rule: the width is not read
}

TEST(SetHeaderDialog, AKeywordKeepsEveryCharacter) {
    TestDialogHost host;
    {
        SetHeaderDialog dialog(host, false, nullptr);
        dialog.show();
        // The index counts from 0 for #A, so 4 is #E. It matches the HeaderMacro index read below.
        Control<QComboBox>(&dialog, 1066)->setCurrentIndex(4);  // #E
        SetText(&dialog, 408, QString::fromUtf8("Straße €"));
        Click(&dialog, 1084);  // update
        Click(&dialog, 2);
    }
    ProgramOptions stored;
    // Reading the store into fresh options shows that the update button wrote them out, not just
    // changed them in memory.
    LoadOptions(host.store(), stored);
    EXPECT_EQ(FullKeyword(host.context().options.HeaderMacro[4]), "Straße €");
    EXPECT_EQ(FullKeyword(stored.HeaderMacro[4]), "Straße €");
    SetHeaderDialog again(host, false, nullptr);
    again.show();
    Control<QComboBox>(&again, 1066)->setCurrentIndex(4);
    EXPECT_EQ(Control<QLineEdit>(&again, 408)->text(), QString::fromUtf8("Straße €"));
}

TEST(SetHeaderDialog, UpdateStoresTheLetterAndSavesTheOptionsAtOnce) {
    struct Case {
        const char* posKey;
        const char* posRef;
        const char* lenRef;
        int32_t wantKey, wantRef, wantLen;
    };
    // The lower limits differ: both column numbers stop at 1, the length at 0. Text that is not a
    // number ends at the same limits.
    const Case cases[] = {
        {"0", "-3", "", 1, 1, 0},      // columns below 1 count as 1; an empty length is 0
        {"abc", "7", "x", 1, 7, 0},    // not numbers
        {"12", "3", "20", 12, 3, 20},
    };
    for (bool footer : {false, true}) {
        for (const Case& c : cases) {
            TestDialogHost host;
            SetHeaderDialog dialog(host, footer, nullptr);
            dialog.show();
            auto* letters = Control<QComboBox>(&dialog, footer ? 1089 : 1066);
            ASSERT_EQ(letters->count(), 26);
            EXPECT_EQ(letters->itemText(25), "#Z");
            // The letter comes first, because choosing one fills the fields from its stored entry
            // and would overwrite whatever had been typed.
            letters->setCurrentIndex(2);  // #C
            SetText(&dialog, footer ? 1091 : 408, QString::fromUtf8("件名："));
            SetText(&dialog, footer ? 1093 : 1068, c.posKey);
            SetText(&dialog, footer ? 1073 : 1071, c.posRef);
            SetText(&dialog, footer ? 1079 : 1076, c.lenRef);
            // One click switches this box on from its off state, which is the LSflag of 1 expected
            // below.
            Click(&dialog, footer ? 1082 : 1078);
            Click(&dialog, footer ? 1087 : 1084);
            Click(&dialog, 2);  // Cancel does not undo it

            ProgramOptions stored;
            LoadOptions(host.store(), stored);
            // The same checks run on the options in memory and on those read back from the store,
            // so an update that reached just one of them fails.
            for (const ProgramOptions* options : {&host.context().options, &stored}) {
                const BodyReference& r = options->HeaderMacro[2];
                EXPECT_EQ(Cp932ToUtf8(r.Keyword), "件名：");
                EXPECT_EQ(r.PosKey, c.wantKey) << c.posKey;
                EXPECT_EQ(r.PosRef, c.wantRef) << c.posRef;
                EXPECT_EQ(r.LenRef, c.wantLen) << c.lenRef;
                EXPECT_EQ(r.LSflag, 1);
            }
        }
    }
}

TEST(SetHeaderDialog, TheLetterListShowsEachLettersFieldsAndInsertPutsItsMacro) {
    TestDialogHost host;
    BodyReference& d = host.context().options.HeaderMacro[3];
    SetFixedText(d.Keyword, kKeywordSize, "Date:");
    d.PosKey = 2;
    d.PosRef = 8;
    d.LenRef = 10;
    SetHeaderDialog dialog(host, false, nullptr);
    dialog.show();
    // The dialog opens on #A, which has no entry of its own here: an empty keyword and column 1.
    // The values set for #D must not show yet.
    EXPECT_EQ(Text(&dialog, 408), "");
    EXPECT_EQ(Text(&dialog, 1068), "1");
    auto* letters = Control<QComboBox>(&dialog, 1066);
    letters->setCurrentIndex(3);
    EXPECT_EQ(Text(&dialog, 408), "Date:");
    EXPECT_EQ(Text(&dialog, 1068), "2");
    EXPECT_EQ(Text(&dialog, 1071), "8");
    EXPECT_EQ(Text(&dialog, 1076), "10");
    // Unsaved edits of the fields give way to the stored entry when the list is used again.
    SetText(&dialog, 408, "changed");
    // Choosing the entry that is already current emits no currentIndexChanged in Qt, so the way
    // back to #D goes through another letter.
    letters->setCurrentIndex(2);
    letters->setCurrentIndex(3);
    EXPECT_EQ(Text(&dialog, 408), "Date:");
    letters->setCurrentIndex(2);
    // The macro is made from the letter now in the list: index 2 gives "#C", even though that
    // letter has no keyword.
    Click(&dialog, 1081);
    EXPECT_EQ(Text(&dialog, 405), "#C");
}

TEST(SetHeaderDialog, TheFormatListHoldsEveryStoredStylesFormatOncePerStyle) {
    TestDialogHost host;
    host.StoreStyle(1, "a", [](StyleValues& v) { SetFixedText(v.HeaderForm, "%f|%p"); });
    // The same format as style 1, on purpose: the list must show it twice instead of merging equal
    // texts.
    host.StoreStyle(4, "b", [](StyleValues& v) { SetFixedText(v.HeaderForm, "%f|%p"); });
    host.StoreStyle(6, "c", [](StyleValues& v) {
        SetFixedText(v.HeaderForm, "Abc");
        SetFixedText(v.FooterForm, "- %p -");
    });
    SetFixedText(host.context().style.work.HeaderForm, "working");  // not among them
    SetHeaderDialog dialog(host, false, nullptr);
    dialog.show();
    auto* list = Control<QComboBox>(&dialog, 515);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "%f|%p");
    EXPECT_EQ(list->itemText(1), "%f|%p");
    EXPECT_EQ(list->itemText(2), "Abc");
    // No entry is preselected, as the working format need not be in the list. The format box is
    // filled from the working style instead.
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(Text(&dialog, 405), "working");
    list->setFocus();
    // A key press acts as a user's choice does; setCurrentIndex would not emit Qt's activated
    // signal. End goes to the last of the three entries, "Abc".
    QTest::keyClick(list, Qt::Key_End);  // the user chooses the last entry
    EXPECT_EQ(Text(&dialog, 405), "Abc");

    SetHeaderDialog footer(host, true, nullptr);
    footer.show();
    auto* footerList = Control<QComboBox>(&footer, 516);
    // Three styles are stored but just one of them sets a footer, so styles with an empty format
    // add no entry.
    ASSERT_EQ(footerList->count(), 1);
    EXPECT_EQ(footerList->itemText(0), "- %p -");
}

// A text of `lines` numbered lines.
std::string Lines(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST(SetHeaderDialog, TheConfirmationShowsThePageShownAndTheTotals) {
    TestDialogHost host;
    host.OpenDocument("ten.txt", Lines(600));  // 60 lines a page: ten sheets
    // The page the preview shows is what %p stands for in the confirmation.
    host.context().shell.CurrentPage = 3;
    SetHeaderDialog dialog(host, false, nullptr);
    dialog.show();
    SetText(&dialog, 405, "%p/%P");
    Click(&dialog, 520);
    // Stops the test here when no box was asked for, since asked[0] below would read past the end.
    ASSERT_EQ(host.ui.asked.size(), 1u);
    // The whole format is the left part, the other two are empty. The blanks still count: ten
    // before the middle, ten before the right part and two at the end make 22.
    EXPECT_EQ(host.ui.asked[0].text, "3/10" + std::string(22, ' '));
    EXPECT_EQ(host.ui.asked[0].caption, "ヘッダ確認");
    EXPECT_EQ(host.ui.asked[0].buttons, Buttons::Ok);
    EXPECT_EQ(host.context().shell.PageCount, 10);

    // Bag binding: the sheet's first half and the total of halves.
    host.context().style.work.Dangumi = 1;
    host.context().style.work.Fukurotoji = 1;
    // The first confirmation is removed so that asked[0] is the second one.
    host.ui.asked.clear();
    Click(&dialog, 520);
    ASSERT_EQ(host.ui.asked.size(), 1u);
    // Every sheet holds two halves, so sheet 3 has halves 5 and 6 and its first is 2 * 3 - 1 = 5.
    // The total is likewise twice the number of sheets.
    EXPECT_EQ(host.ui.asked[0].text, "5/" + std::to_string(host.context().composer.LogicalPageCount) +
                                         std::string(22, ' '));
    EXPECT_EQ(host.context().composer.LogicalPageCount, 2 * host.context().shell.PageCount);
}

TEST(SetHeaderDialog, TheConfirmationPutsTheThreePartsTenBlanksApart) {
    TestDialogHost host;
    host.OpenDocument("memo.txt", "Subject: lunch\r\nbody\r\n");
    BodyReference& s = host.context().options.HeaderMacro[18];  // #S
    SetFixedText(s.Keyword, kKeywordSize, "Subject:");
    // Columns count from 1: "Subject:" fills 1 to 8, the blank is 9, so 10 is the l of lunch.
    s.PosRef = 10;
    host.context().UseFixedTime = true;
    host.context().FixedTime = 983750400;  // 5 March 2001 00:00 UTC
    // The fixed time is midnight UTC, so a zone west of it would give 4 March. The setting holds
    // for the whole process, and tzset makes the C library read it.
    setenv("TZ", "UTC", 1);
    tzset();
    SetHeaderDialog dialog(host, true, nullptr);
    dialog.show();
    SetText(&dialog, 1070, "%Y/%m/%d|%f|#S");
    Click(&dialog, 521);
    ASSERT_EQ(host.ui.asked.size(), 1u);
    // Month and day come without leading zeros, 3 and 5. The three parts are the date, the file
    // name and the text found through #S, with ten blanks between them and two at the end.
    EXPECT_EQ(host.ui.asked[0].text, "2001/3/5" + std::string(10, ' ') + "memo.txt" + std::string(10, ' ') +
                                         "lunch  ");
    EXPECT_EQ(host.ui.asked[0].caption, "フッタ確認");
}

TEST(SetHeaderDialog, AChosenFontIsKeptEvenWhenTheDialogIsCancelled) {
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TestDialogHost host;
        StyleValues& w = host.context().style.work;
        // A copy is needed, because w refers to the live working style and later steps may change
        // it.
        const std::string formBefore(FixedText(w.FooterForm));
        const int heightBefore = host.context().device.HeaderFooterHeightCache[1][0];
        SetHeaderDialog dialog(host, true, nullptr);
        LogFont seen;
        dialog.SetFontChooser([&](QWidget*, const LogFont& initial, const Context&) {
            seen = initial;
            LogFont big = initial;
            // Only the height changes. A negative lfHeight is the character height, so -40 is
            // about three times the -13 it starts from.
            big.lfHeight = -40;
            return std::optional<LogFont>(big);
        });
        dialog.show();
        // Typed before the font is chosen: storing the font at once must not take the unfinished
        // format along, and after Cancel the old format must still be there.
        SetText(&dialog, 1070, "%f");
        Click(&dialog, 2032);
        EXPECT_EQ(seen.lfHeight, -13);  // the working FooterFont
        // In the working copy at once, and measured on the printer.
        EXPECT_EQ(w.FooterFont.lfHeight, -40);
        // Choosing the font commits by itself, before OK or Cancel has been clicked.
        EXPECT_EQ(host.commits, 1);
        EXPECT_GT(host.context().device.HeaderFooterHeightCache[1][0], heightBefore);
        Click(&dialog, ok ? 1 : 2);
        EXPECT_EQ(w.FooterFont.lfHeight, -40);
        EXPECT_EQ(w.HeaderFont.lfHeight, -13);
        EXPECT_EQ(FixedText(w.FooterForm), ok ? "%f" : formBefore);
        // The font differs from the saved style after Cancel too, so the style still counts as
        // changed.
        EXPECT_TRUE(StyleChanged(host.context().style));
        EXPECT_GT(host.context().device.HeaderFooterHeightCache[1][0], heightBefore);
    }

    // A cancelled choice changes nothing.
    TestDialogHost host;
    SetHeaderDialog again(host, false, nullptr);
    // An empty optional stands for a cancelled choice. OK then stores the draft, whose font must
    // still be the original.
    again.SetFontChooser([](QWidget*, const LogFont&, const Context&) { return std::optional<LogFont>(); });
    again.show();
    Click(&again, 1069);
    Click(&again, 1);
    EXPECT_EQ(host.context().style.work.HeaderFont.lfHeight, -13);
}

// ---- Fonts --------------------------------------------------------------------------------

TEST(FontDialog, TheChosenTextFontIsMadeOnThePrinter) {
    TestDialogHost host;
    // The chooser takes the place of the font dialog, so no modal window opens. It changes just
    // the face name, kept in code page 932, and the height.
    FontChooser gothic = [](QWidget*, const LogFont& initial, const Context&) {
        LogFont lf = initial;
        SetFixedText(lf.lfFaceName, sizeof lf.lfFaceName, Utf8ToCp932("ＭＳ ゴシック"));
        lf.lfHeight = -20;
        return std::optional<LogFont>(lf);
    };
    EXPECT_EQ(RunFontDialog(host, gothic), 1);
    EXPECT_EQ(Cp932ToUtf8(host.context().style.work.TextFont.lfFaceName), "ＭＳ ゴシック");
    EXPECT_EQ(host.title, "Lumeko [*STYLE0]");
    EXPECT_NE(host.context().device.PrinterTextFont.font, nullptr);

    FontChooser cancel = [](QWidget*, const LogFont&, const Context&) { return std::optional<LogFont>(); };
    // A cancelled choice returns 0 and leaves the -20 from the first call, not the default -13.
    EXPECT_EQ(RunFontDialog(host, cancel), 0);
    EXPECT_EQ(host.context().style.work.TextFont.lfHeight, -20);
}

TEST(FontDialog, DialogFontsBecomeStyleFontsInScreenPixels) {
    const LogFont initial = StyleValues::DefaultStyleFont();  // ＭＳ 明朝, -13
    const QFont shown = DialogFontFor(initial, 96);
    EXPECT_EQ(shown.family(), "IPAMincho");
    // 13 * 72 / 96 = 9.75, which is shown as 10.0.
    EXPECT_DOUBLE_EQ(shown.pointSizeF(), 10.0);  // 13 px at 96 dpi is 9.75 pt

    QFont gothic(QStringLiteral("IPAGothic"));
    gothic.setPointSizeF(12);
    gothic.setBold(true);
    LogFont lf = LogFontFor(gothic, initial, 96);
    EXPECT_EQ(Cp932ToUtf8(lf.lfFaceName), "ＭＳ ゴシック");
    // The other way round: 12 pt * 96 / 72 = 16 pixels, stored as a negative height.
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfCharSet, kShiftJisCharSet);
    EXPECT_EQ(lf.lfPitchAndFamily & 3, 1);  // fixed pitch

    // Unchanged by the dialog: the same record back.
    LogFont same = LogFontFor(shown, initial, 96);
    // 10 pt would be 13.33 pixels at 96 dpi, yet the height comes back as 13: rounding the size
    // for the dialog must not make an untouched font drift.
    EXPECT_EQ(same.lfHeight, -13);
    EXPECT_EQ(same.lfPitchAndFamily, initial.lfPitchAndFamily);
    EXPECT_EQ(std::string(same.lfFaceName), std::string(initial.lfFaceName));
}

TEST(FontDialog, QtsFontDialogAcceptedUnchangedKeepsTheFont) {
    TestDialogHost host;
    // Queued before the call, because the font dialog blocks inside RunFontDialog until it is
    // closed.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->accept();
    });
    EXPECT_EQ(RunFontDialog(host), 1);
    const LogFont& lf = host.context().style.work.TextFont;
    EXPECT_EQ(Cp932ToUtf8(lf.lfFaceName), "ＭＳ 明朝");
    EXPECT_EQ(lf.lfHeight, -13);
    // Accepting returns 1 even when the font is the same, but the style must not be marked as
    // changed by it.
    EXPECT_FALSE(StyleChanged(host.context().style));
}

// The style keeps no underline or strike-out: the font dialog offers neither, and a font that
// has them gives a style font without.
TEST(FontDialog, UnderlineAndStrikeOutAreNotOffered) {
    TestDialogHost host;
    // Starts at -1 so that the check for 0 fails if the queued step never gets as far as counting.
    int effectBoxes = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        effectBoxes = 0;
        // findChildren also returns hidden boxes; isVisibleTo counts just those a user would see
        // in the open dialog.
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            if (box->isVisibleTo(dialog)) ++effectBoxes;
        QFont marked = dialog->currentFont();
        marked.setUnderline(true);
        marked.setStrikeOut(true);
        // With no boxes to click, the marks are put on the font by code. This tests the second
        // guard: the marks must be dropped when the font becomes a style font.
        dialog->setCurrentFont(marked);
        dialog->accept();
    });
    EXPECT_EQ(RunFontDialog(host), 1);
    EXPECT_EQ(effectBoxes, 0);
    const LogFont& lf = host.context().style.work.TextFont;
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    QFont underlined(QStringLiteral("IPAGothic"));
    underlined.setUnderline(true);
    underlined.setStrikeOut(true);
    const LogFont chosen = LogFontFor(underlined, StyleValues::DefaultStyleFont(), 96);
    EXPECT_EQ(chosen.lfUnderline, 0);
    EXPECT_EQ(chosen.lfStrikeOut, 0);
}

}  // namespace
}  // namespace lumeko::test

namespace lumeko::test {
namespace {

TEST(SetHeaderDialog, TheFormatListFollowsTheStyleCountOfTheOptions) {
    TestDialogHost host;
    host.StoreStyle(7, "七", [](StyleValues& v) { SetFixedText(v.HeaderForm, "seven"); });
    // Styles are numbered from 0, so a count of 5 covers 0 to 4 and leaves out style 7, while 8
    // covers 0 to 7 and lists it.
    for (int count : {5, 8}) {
        // The count must be set before the dialog is built, since the list is already filled by
        // the constructor: the test never shows the dialog.
        host.context().options.MaxStyleNumber = count;
        SetHeaderDialog dialog(host, false, nullptr);
        EXPECT_EQ(Control<QComboBox>(&dialog, 515)->count(), count > 7 ? 1 : 0) << count;
    }
}

}  // namespace
}  // namespace lumeko::test

namespace lumeko::test {
namespace {

TEST(SetHeaderDialog, OpenedFromThePreviewStoresOnOkAndShowsTheChangeMark) {
    for (bool footer : {false, true}) {
        TestDialogHost host;
        // RunSetHeaderDialog does not return until its dialog closes, so the typing and the OK
        // click are queued first and run inside it.
        QTimer::singleShot(0, [footer] {
            QWidget* d = QApplication::activeModalWidget();
            ASSERT_NE(d, nullptr);
            Control<QLineEdit>(d, footer ? 1070 : 405)->setText("%p");
            QTest::mouseClick(Control<QPushButton>(d, 1), Qt::LeftButton);
        });
        EXPECT_EQ(RunSetHeaderDialog(host, footer), 1);
        const StyleValues& w = host.context().style.work;
        EXPECT_EQ(FixedText(footer ? w.FooterForm : w.HeaderForm), "%p");
        // The asterisk before the style name marks a style that differs from its saved copy.
        EXPECT_EQ(host.title, "Lumeko [*STYLE0]");
    }
}

}  // namespace
}  // namespace lumeko::test
