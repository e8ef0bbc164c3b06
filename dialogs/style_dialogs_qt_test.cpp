// The style-load and style-save dialogs driven by their control numbers.
#include "dialogs/style_dialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialogs/dialogs.h"
#include "testsupport/test_dialog_host.h"

namespace lumeko::test {
namespace {

// Runs both dialogs against a TestDialogHost and checks what the clicks leave in the context, the
// store and the host's records. Stored slots and context values are prepared before a dialog is
// built, since its constructor reads them, and the answer to the overwrite question is queued
// before the click that asks it. Control numbers belong to one dialog: button 1 loads in one and
// saves in the other, and the list is 804 in the first but 803 in the second.
QString Row(QDialog& dialog, int listNumber, int row) {
    return Control<QListWidget>(&dialog, listNumber)->item(row)->text();
}

// A double click as a user makes it: press, release, then the double click.
void DoubleClickRow(QListWidget* list, int row) {
    // visualItemRect works in viewport coordinates, so the events go to the viewport, and the row
    // has to be scrolled into view.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void Click(QDialog& dialog, int number) {
    QTest::mouseClick(Control<QPushButton>(&dialog, number), Qt::LeftButton);
}

// Reads the fixed CP932 field, so it suits only names CP932 can hold; other names are compared
// through FullText.
std::string WorkName(TestDialogHost& host) {
    return Cp932ToUtf8(FixedText(host.context().style.work.StyleName));
}

TEST(LoadStyleDialog, ListsEverySlotAndShowsTheChosenOnesStoredValues) {
    TestDialogHost host;
    host.StoreStyle(2, "見出し", [](StyleValues& v) { SetFixedText(v.Extension, "*.txt;*.md"); });
    // Set before the dialog is built, because the constructor takes its starting slot from here.
    host.context().app.CurrentStyle = 2;
    LoadStyleDialog dialog(host, nullptr);
    dialog.show();

    auto* list = Control<QListWidget>(&dialog, 804);
    ASSERT_EQ(list->count(), 20);
    EXPECT_EQ(list->item(0)->text(), "STYLE0");
    EXPECT_EQ(list->item(2)->text(), QString::fromUtf8("見出し"));
    EXPECT_EQ(list->item(19)->text(), "STYLE19");
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(Control<QLineEdit>(&dialog, 802)->text(), QString::fromUtf8("見出し"));
    EXPECT_EQ(Control<QLineEdit>(&dialog, 806)->text(), "*.txt;*.md");

    // Emits currentRowChanged just as a user's choice would, which leads to ShowSlot. Slot 7 was
    // never stored, so it shows its default name and no patterns.
    list->setCurrentRow(7);
    EXPECT_EQ(dialog.ChosenSlot(), 7);
    EXPECT_EQ(Control<QLineEdit>(&dialog, 802)->text(), "STYLE7");
    EXPECT_EQ(Control<QLineEdit>(&dialog, 806)->text(), "");

    Click(dialog, 9);
    // Help is recorded by the host and leaves the dialog open.
    EXPECT_EQ(host.helpTopics, std::vector<int>{990});
    EXPECT_TRUE(dialog.isVisible());
}

// Width 66 exists only in stored slot 4, so finding it in the working copy proves the slot was
// read, not just its number taken over.
TEST(LoadStyleDialog, OkLoadsTheChosenSlotAndMakesItTheDefault) {
    TestDialogHost host;
    host.StoreStyle(4, "四", [](StyleValues& v) { v.Width = 66; });
    LoadStyleDialog dialog(host, nullptr);
    dialog.show();
    Control<QListWidget>(&dialog, 804)->setCurrentRow(4);
    Click(dialog, 1);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(host.context().app.CurrentStyle, 4);
    EXPECT_EQ(host.context().app.StyleNumber, 4);
    EXPECT_EQ(WorkName(host), "四");
    EXPECT_EQ(host.context().style.work.Width, 66);
    // A freshly loaded working copy has nothing unsaved.
    EXPECT_FALSE(StyleChanged(host.context().style));
}

TEST(LoadStyleDialog, ChoosingTheCurrentSlotDropsUnsavedChangesAndCancelKeepsThem) {
    TestDialogHost host;
    // Changed in the working copy only; slot 0 was never stored, so loading it brings back the
    // default width of 80.
    host.context().style.work.Width = 99;
    {
        // The scope destroys the cancelled dialog before a second one opens on the same host,
        // whose width must still be 99.
        LoadStyleDialog dialog(host, nullptr);
        dialog.show();
        Click(dialog, 2);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(host.context().style.work.Width, 99);
    }
    LoadStyleDialog dialog(host, nullptr);
    dialog.show();
    // Row 0 is already current, so no row change is signalled and Load() uses the slot chosen in
    // the constructor.
    DoubleClickRow(Control<QListWidget>(&dialog, 804), 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(host.context().style.work.Width, 80);
    EXPECT_FALSE(StyleChanged(host.context().style));
}

// Asks twice in one dialog: No for slot 5, then Yes for slot 6. The width of 72 is an unsaved
// change that has to survive the refusal and reach the store with the second answer.
TEST(SaveStyleDialog, NoKeepsTheDialogOpenAndYesSavesUnderTheFieldsNames) {
    TestDialogHost host;
    host.context().style.work.Width = 72;
    SaveStyleDialog dialog(host, nullptr);
    dialog.show();
    EXPECT_EQ(Control<QLineEdit>(&dialog, 801)->text(), "STYLE0");
    EXPECT_EQ(Control<QListWidget>(&dialog, 803)->currentRow(), 0);

    Control<QListWidget>(&dialog, 803)->setCurrentRow(5);
    // The question is asked inside the click, so its answer has to be waiting already.
    host.ui.answers = {Answer::No};
    Click(dialog, 1);
    ASSERT_EQ(host.ui.asked.size(), 1u);
    EXPECT_EQ(host.ui.asked[0].text, "このスタイルに上書きして保存しますか?");
    EXPECT_EQ(host.ui.asked[0].caption, "Lumeko [STYLE5]");  // a slot never saved
    EXPECT_EQ(host.ui.asked[0].buttons, Buttons::YesNoCancel);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Saved());
    // Still the default name, so the refused save wrote nothing to the slot.
    EXPECT_EQ(host.StoredName(5), "STYLE5");

    // Another choice in the same dialog.
    Control<QListWidget>(&dialog, 803)->setCurrentRow(6);
    Control<QLineEdit>(&dialog, 801)->setText(QString::fromUtf8("横長"));
    Control<QLineEdit>(&dialog, 805)->setText("*.log");
    host.ui.answers = {Answer::Yes};
    Click(dialog, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.Saved());
    // The caption names the slot about to be overwritten, not the new name typed in the field.
    EXPECT_EQ(host.ui.asked.back().caption, "Lumeko [STYLE6]");
    EXPECT_EQ(host.StoredName(6), "横長");
    // Saving also makes the target slot both the current and the default style.
    EXPECT_EQ(host.context().app.CurrentStyle, 6);
    EXPECT_EQ(host.context().app.StyleNumber, 6);
    EXPECT_EQ(WorkName(host), "横長");
    EXPECT_EQ(host.context().style.work.Width, 72);
    EXPECT_FALSE(StyleChanged(host.context().style));
}

// CP932 has no Ø, © or é, so the fixed fields alone would lose them. The texts are followed
// through the working copy, the store and a newly opened load dialog.
TEST(SaveStyleDialog, NamesAndPatternsKeepEveryCharacter) {
    TestDialogHost host;
    {
        SaveStyleDialog dialog(host, nullptr);
        dialog.show();
        Control<QListWidget>(&dialog, 803)->setCurrentRow(3);
        Control<QLineEdit>(&dialog, 801)->setText(QString::fromUtf8("Ødegaard © Ελληνικά"));
        Control<QLineEdit>(&dialog, 805)->setText(QString::fromUtf8("*.txt;Café*"));
        host.ui.answers = {Answer::Yes};
        Click(dialog, 1);
        EXPECT_TRUE(dialog.Saved());
    }
    EXPECT_EQ(FullText(host.context().style.work, &StyleValues::StyleName), "Ødegaard © Ελληνικά");
    EXPECT_FALSE(StyleChanged(host.context().style));
    const StyleSummaryText stored = ReadStyleSummaryText(host.store(), 3);
    EXPECT_EQ(stored.name, "Ødegaard © Ελληνικά");
    EXPECT_EQ(stored.patterns, "*.txt;Café*");
    // The save made slot 3 current, so this dialog opens on it and shows its patterns without a
    // row being chosen.
    LoadStyleDialog load(host, nullptr);
    load.show();
    EXPECT_EQ(Control<QListWidget>(&load, 804)->item(3)->text(), QString::fromUtf8("Ødegaard © Ελληνικά"));
    EXPECT_EQ(Control<QLineEdit>(&load, 806)->text(), QString::fromUtf8("*.txt;Café*"));
}

// Cancel differs from No: the dialog closes as well, and the changed width stays in the working
// copy as an unsaved change.
TEST(SaveStyleDialog, CancellingTheQuestionClosesWithoutSaving) {
    TestDialogHost host;
    host.context().style.work.Width = 72;
    SaveStyleDialog dialog(host, nullptr);
    dialog.show();
    host.ui.answers = {Answer::Cancel};
    Click(dialog, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Saved());
    EXPECT_TRUE(StyleChanged(host.context().style));
}

TEST(SaveStyleDialog, NameLongerThanTheFieldIsCutWithoutSplittingACharacter) {
    TestDialogHost host;
    SaveStyleDialog dialog(host, nullptr);
    dialog.show();
    // 64 two-byte characters are 128 bytes: the field keeps 63 of them (126 bytes).
    Control<QLineEdit>(&dialog, 801)->setText(QString(64, QChar(0x3042)));
    host.ui.answers = {Answer::Yes};
    Click(dialog, 1);
    // The limit counts CP932 bytes. In UTF-8, the form compared here, the same 63 characters take
    // 189 bytes.
    std::string expected;
    for (int i = 0; i < 63; ++i) expected += "あ";
    EXPECT_EQ(host.StoredName(0), expected);
}

TEST(SaveStyleDialog, MovesRenumberTheSlotsAndKeepUnsavedChanges) {
    TestDialogHost host;
    host.StoreStyle(3, "三");
    host.StoreStyle(4, "四");
    // The current style is 4, with a change not yet saved.
    StyleCatalogue catalogue = host.Catalogue();
    // Loading sets both the current and the default number to 4 and replaces the working copy, so
    // the next two lines must come after it. They give the two numbers different values and add
    // the unsaved change.
    LoadChosenStyle(catalogue, 4);
    host.context().app.StyleNumber = 3;
    host.context().style.work.Width = 40;

    SaveStyleDialog dialog(host, nullptr);
    dialog.show();
    Control<QLineEdit>(&dialog, 801)->setText(QString::fromUtf8("編集中"));
    EXPECT_EQ(Control<QListWidget>(&dialog, 803)->currentRow(), 4);
    // Moves up, exchanging slots 4 and 3: the current number goes from 4 to 3 while the default
    // goes from 3 to 4.
    Click(dialog, 1053);

    EXPECT_EQ(Row(dialog, 803, 3), QString::fromUtf8("四"));
    EXPECT_EQ(Row(dialog, 803, 4), QString::fromUtf8("三"));
    EXPECT_EQ(Control<QListWidget>(&dialog, 803)->currentRow(), 3);
    EXPECT_EQ(dialog.ChosenSlot(), 3);
    EXPECT_EQ(host.StoredName(3), "四");
    EXPECT_EQ(host.StoredName(4), "三");
    EXPECT_EQ(host.context().app.CurrentStyle, 3);  // followed its style
    EXPECT_EQ(host.context().app.StyleNumber, 4);   // the default style followed too
    EXPECT_EQ(host.context().style.work.Width, 40);
    EXPECT_TRUE(StyleChanged(host.context().style));
    // The asterisk marks unsaved changes. The name is that of the style, not the text being typed
    // in the name field.
    EXPECT_EQ(host.title, "Lumeko [*四]");
    EXPECT_EQ(Control<QLineEdit>(&dialog, 801)->text(), QString::fromUtf8("編集中"));

    // Down again from 3 puts everything back.
    Click(dialog, 1056);
    EXPECT_EQ(host.StoredName(3), "三");
    EXPECT_EQ(host.StoredName(4), "四");
    EXPECT_EQ(host.context().app.CurrentStyle, 4);
    EXPECT_EQ(host.context().app.StyleNumber, 3);
    EXPECT_EQ(Control<QListWidget>(&dialog, 803)->currentRow(), 4);
    // Both moves had a neighbour to exchange with, so neither one beeped.
    EXPECT_TRUE(host.ui.beeps.empty());
}

// Tries to move slot 0 up and slot 19 down, the two ends of the 20 slots. Both attempts give one
// warning beep and leave names and choice alone.
TEST(SaveStyleDialog, MovesPastEitherEndOnlyBeep) {
    TestDialogHost host;
    host.StoreStyle(0, "先頭");
    host.StoreStyle(19, "末尾");
    SaveStyleDialog dialog(host, nullptr);
    dialog.show();
    Control<QListWidget>(&dialog, 803)->setCurrentRow(0);
    Click(dialog, 1053);
    Control<QListWidget>(&dialog, 803)->setCurrentRow(19);
    Click(dialog, 1056);
    EXPECT_EQ(host.ui.beeps, (std::vector<Sound>{Sound::Warning, Sound::Warning}));
    EXPECT_EQ(host.StoredName(0), "先頭");
    EXPECT_EQ(host.StoredName(19), "末尾");
    EXPECT_EQ(dialog.ChosenSlot(), 19);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(SaveStyleDialog, RunUpdatesTheTitleAndReportsTheSave) {
    TestDialogHost host;
    host.context().style.work.Width = 50;
    host.UpdateTitle();
    EXPECT_EQ(host.title, "Lumeko [*STYLE0]");
    host.ui.answers = {Answer::Yes};
    // RunSaveStyleDialog blocks in exec(), so the click is queued first; the zero timer fires once
    // the dialog's event loop runs, when the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
    });
    EXPECT_EQ(RunSaveStyleDialog(host), 1);
    // The asterisk has gone because the title is refreshed after the save.
    EXPECT_EQ(host.title, "Lumeko [STYLE0]");
}

}  // namespace
}  // namespace lumeko::test

namespace lumeko::test {
namespace {

// A huge stored count is read within the bound, and the lists show every slot of it: the
// stored ones by their names, the others by their default names.
TEST(StyleDialogs, AHugeStoredStyleCountListsTheBoundedSlots) {
    TestDialogHost host;
    host.StoreStyle(7, "七", [](StyleValues&) {});
    host.StoreStyle(kMaxStyleCount - 1, "last", [](StyleValues&) {});
    // The huge count is put in a copy and reaches the host only through the store, because
    // LoadOptions is where it gets bounded.
    ProgramOptions options = host.context().options;
    options.MaxStyleNumber = 2000000000;
    ASSERT_EQ(SaveOptions(host.store(), options), 0);
    LoadOptions(host.store(), host.context().options);
    // Must hold before a dialog is built, as the list adds one row per slot of the count.
    ASSERT_EQ(host.context().options.MaxStyleNumber, kMaxStyleCount);
    LoadStyleDialog load(host, nullptr);
    QListWidget* list = Control<QListWidget>(&load, 804);
    ASSERT_EQ(list->count(), kMaxStyleCount);
    EXPECT_EQ(list->item(7)->text(), QString("七"));
    EXPECT_EQ(list->item(3)->text(), QString("STYLE3"));
    EXPECT_EQ(list->item(kMaxStyleCount - 1)->text(), QString("last"));
}

TEST(StyleDialogs, TheListsFollowTheStyleCountOfTheOptions) {
    TestDialogHost host;
    host.StoreStyle(7, "七", [](StyleValues& v) { SetFixedText(v.HeaderForm, "seven"); });
    // Slot 7 is stored: a count of 5 leaves it out, 8 makes it the last row, and 30 puts default
    // names after it.
    for (int count : {5, 8, 30}) {
        host.context().options.MaxStyleNumber = count;
        // Built anew for each count, because the constructor reads the count when it fills the
        // list.
        LoadStyleDialog load(host, nullptr);
        EXPECT_EQ(Control<QListWidget>(&load, 804)->count(), count);
        SaveStyleDialog save(host, nullptr);
        EXPECT_EQ(Control<QListWidget>(&save, 803)->count(), count);
        save.show();
        // "下へ" stops at the last slot of the count.
        Control<QListWidget>(&save, 803)->setCurrentRow(count - 1);
        // The host outlives the loop, so earlier beeps are dropped to let each count expect
        // exactly one.
        host.ui.beeps.clear();
        QTest::mouseClick(Control<QPushButton>(&save, 1056), Qt::LeftButton);
        EXPECT_EQ(host.ui.beeps, std::vector<Sound>{Sound::Warning}) << count;
    }
}

}  // namespace
}  // namespace lumeko::test
