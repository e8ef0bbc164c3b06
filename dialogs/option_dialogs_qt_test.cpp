// The start-up options, the other options and the about box, driven by their control numbers;
// what OK stores and Cancel leaves, the editor chooser, the editor command's words.
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTest>

#include "dialogs/dialogs.h"
#include "dialogs/modal_script.h"
#include "dialogs/option_text.h"
#include "dialogs/test_dialog_host.h"

namespace lumeko::test {
namespace {

// The options as the store holds them now.
ProgramOptions Stored(TestDialogHost& host) {
    ProgramOptions options;
    // The marker makes a missed read visible: if LoadOptions left the field untouched, a
    // comparison with the expected command would fail on this text.
    options.Editor = "(unread)";
    LoadOptions(host.store(), options);
    return options;
}

// Pairs a check box's control number with a pointer to the option it stands for, so one loop can
// set, show and compare all the boxes through `options.*value`.
struct StartupBox {
    int box;
    int32_t ProgramOptions::*value;
};
// The position in this table matters to the test below: entries with an odd index (907 and 905)
// start switched on, the others off.
const StartupBox kStartupBoxes[] = {
    {904, &ProgramOptions::IconStart},   {907, &ProgramOptions::ClipStart},
    {913, &ProgramOptions::StyleSelect}, {905, &ProgramOptions::DropPrint},
    {912, &ProgramOptions::QuickMode},
};

// Each pass flips one box on a fresh host and compares all five options, so a box tied to the
// wrong option shows up as two wrong values instead of being masked by other clicks.
TEST(StartupDialog, ShowsEachOptionAndStoresTheBoxesOnOk) {
    for (size_t flipped = 0; flipped < std::size(kStartupBoxes); ++flipped) {
        TestDialogHost host;
        ProgramOptions& options = host.context().options;
        // Every other option on, so that both states are seen.
        for (size_t i = 0; i < std::size(kStartupBoxes); ++i)
            options.*kStartupBoxes[i].value = static_cast<int32_t>(i % 2);
        // The script is set before the dialog is run because the run comes back only when the
        // dialog has closed. The references it captures stay valid, since this pass of the loop is
        // still waiting then.
        OnNextDialog([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QString("起動時のオプション"));
            for (size_t i = 0; i < std::size(kStartupBoxes); ++i)
                EXPECT_EQ(Control<QCheckBox>(d, kStartupBoxes[i].box)->isChecked(), i % 2 == 1);
            ClickControl(d, kStartupBoxes[flipped].box);
            ClickControl(d, 1);
        });
        EXPECT_EQ(RunStartupDialog(host), 1);
        const ProgramOptions stored = Stored(host);
        for (size_t i = 0; i < std::size(kStartupBoxes); ++i) {
            // The starting state, turned over for the flipped box alone. With flipped = 1, entry 1
            // goes from 1 to 0, entry 3 stays 1 and entries 0, 2 and 4 stay 0.
            const int32_t expected = static_cast<int32_t>(i % 2 == 1) ^ static_cast<int32_t>(i == flipped);
            // Both copies are compared: the options in use change at once, and the store must hold
            // the same values for the next start.
            EXPECT_EQ(options.*kStartupBoxes[i].value, expected) << kStartupBoxes[i].box;
            EXPECT_EQ(stored.*kStartupBoxes[i].value, expected) << kStartupBoxes[i].box;
        }
    }
}

TEST(StartupDialog, QuickModeFromTheCommandLineIsShownAndStoredForGoodOnOk) {
    TestDialogHost host;
    host.context().options.QuickMode = 1;  // as the command line sets it for this run
    // Setting the option in the context does not touch the store, so the 1 read at the end must
    // come from OK.
    EXPECT_EQ(Stored(host).QuickMode, 0);
    OnNextDialog([&](QDialog* d) {
        EXPECT_TRUE(Control<QCheckBox>(d, 912)->isChecked());
        // The box is not clicked first: OK stores what the boxes show, even one the user left
        // alone.
        ClickControl(d, 1);
    });
    RunStartupDialog(host);
    EXPECT_EQ(Stored(host).QuickMode, 1);
}

TEST(StartupDialog, CancelChangesAndStoresNothingAndHelpOpensItsTopic) {
    TestDialogHost host;
    OnNextDialog([&](QDialog* d) {
        ClickControl(d, 904);
        ClickControl(d, 905);
        // Control 9 is Help. It must leave the dialog open, otherwise the Cancel click below would
        // have nothing to act on.
        ClickControl(d, 9);
        EXPECT_TRUE(d->isVisible());
        ClickControl(d, 2);
    });
    EXPECT_EQ(RunStartupDialog(host), 0);
    EXPECT_EQ(host.context().options.IconStart, 0);
    EXPECT_EQ(host.context().options.DropPrint, 0);
    EXPECT_EQ(Stored(host).IconStart, 0);
    // Comparing the whole list also proves that the topic was opened once and that Cancel opened
    // none.
    EXPECT_EQ(host.helpTopics, std::vector<int>{987});
}

TEST(OptionsDialog, ShowsAndStoresEditorStyleCountAndWindowSizing) {
    TestDialogHost host;
    ProgramOptions& options = host.context().options;
    OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QString("その他のオプション"));
        // These three checks rest on the values a new host starts with: xdg-open, 20 styles and
        // automatic sizing on. Each is then changed to something else, so a value that was not
        // taken over is noticed.
        EXPECT_EQ(Control<QLineEdit>(d, 902)->text(), "xdg-open");
        EXPECT_EQ(Control<QLineEdit>(d, 903)->text(), "20");
        EXPECT_TRUE(Control<QCheckBox>(d, 909)->isChecked());
        // The %d has to reach the option and the store exactly as typed; the dialog must not fill
        // it in.
        Control<QLineEdit>(d, 902)->setText("gedit +%d");
        Control<QLineEdit>(d, 903)->setText("7");
        ClickControl(d, 909);
        ClickControl(d, 1);
    });
    EXPECT_EQ(RunOptionsDialog(host), 1);
    EXPECT_EQ(options.Editor, "gedit +%d");
    EXPECT_EQ(options.MaxStyleNumber, 7);
    EXPECT_EQ(options.AutoResize, 0);
    const ProgramOptions stored = Stored(host);
    EXPECT_EQ(stored.Editor, "gedit +%d");
    EXPECT_EQ(stored.MaxStyleNumber, 7);
    EXPECT_EQ(stored.AutoResize, 0);
}

// The text counts as a whole: "12x" gives 0, not 12. A negative count such as -3 also ends as 0.
// As the field opens at 20, a 0 here cannot be the old value left standing.
TEST(OptionsDialog, AStyleCountThatIsNotANumberIsZero) {
    for (const char* typed : {"abc", "", "-3", "12x"}) {
        TestDialogHost host;
        OnNextDialog([&](QDialog* d) {
            Control<QLineEdit>(d, 903)->setText(typed);
            ClickControl(d, 1);
        });
        RunOptionsDialog(host);
        EXPECT_EQ(host.context().options.MaxStyleNumber, 0) << typed;
    }
}

// A style count beyond what the lists can show is refused with a message; the field then
// offers the largest, which OK stores.
TEST(OptionsDialog, AStyleCountBeyondTheBoundIsRefusedWithAMessage) {
    TestDialogHost host;
    bool stayedOpen = false;
    QString offered;
    OnNextDialog([&](QDialog* d) {
        // This number still fits in 32 bits (the largest is 2147483647), so the bound itself is
        // tested here and not an overflow while reading the text.
        Control<QLineEdit>(d, 903)->setText("2000000000");
        ClickControl(d, 1);
        // State is noted between the two clicks because the second OK closes the dialog; the
        // checks follow after the run.
        stayedOpen = d->isVisible();
        offered = Control<QLineEdit>(d, 903)->text();
        ClickControl(d, 1);
    });
    RunOptionsDialog(host);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(offered, QString::number(kMaxStyleCount));
    // One question for two clicks on OK: the value offered after the refusal is accepted without
    // another message. The assertion also guards the index on the next line.
    ASSERT_EQ(host.ui.asked.size(), 1u);
    // The bound is written out in this text, so a change of kMaxStyleCount needs a change here as
    // well.
    EXPECT_EQ(host.ui.asked[0].text, "スタイル数は 1000 までです。");
    EXPECT_EQ(host.context().options.MaxStyleNumber, kMaxStyleCount);
    EXPECT_EQ(Stored(host).MaxStyleNumber, kMaxStyleCount);
}

TEST(OptionsDialog, TheStyleCountSetsHowManySlotsTheStyleListOffers) {
    TestDialogHost host;
    OnNextDialog([&](QDialog* d) {
        Control<QLineEdit>(d, 903)->setText("5");
        ClickControl(d, 1);
    });
    RunOptionsDialog(host);
    // -1 tells "the list was not looked at" from a list with no entries.
    int listed = -1;
    OnNextDialog([&](QDialog* d) {
        if (auto* list = Control<QListWidget>(d, 804)) listed = list->count();
        ClickControl(d, 2);
    });
    // The same host is used for both dialogs, so the count stored by the first is the one the
    // second builds its list from.
    RunLoadStyleDialog(host);
    // This comes before the comparison because listed would still be -1 if no dialog had appeared.
    if (!host.notBuilt.empty()) GTEST_SKIP() << "the style-load dialog is not built";
    EXPECT_EQ(listed, 5);
}

// Waits for the editor chooser, checks where it starts (unless no folder is expected: then it
// is the chooser's own choice), and chooses `file` (or cancels).
void ChooseEditor(const QString& expectedFolder, const QString& file) {
    // Both strings are captured by value: this function returns before the chooser opens, so
    // references to its parameters would dangle by the time the script runs.
    OnNextDialog([expectedFolder, file](QDialog* d) {
        auto* chooser = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), QString("起動エディタの登録"));
        if (!expectedFolder.isEmpty()) {
            EXPECT_EQ(chooser->directory().absolutePath().toStdString(),
                      QDir(expectedFolder).absolutePath().toStdString());
        }
        if (file.isEmpty()) {
            chooser->reject();
            return;
        }
        chooser->selectFile(file);
        d->accept();  // the chooser checks the selection as its own button does
    });
}

TEST(OptionsDialog, TheChooserStartsInTheEditorsFolderAndOnlyOkTakesTheChoice) {
    TestDialogHost host;
    // The blank in the folder name is what forces the quoting checked below.
    const std::string folder = host.Folder() + "/my tools";
    std::filesystem::create_directories(folder);
    const std::string editor = folder + "/edit";
    std::ofstream(editor) << "#!/bin/sh\n";
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    ProgramOptions& options = host.context().options;
    // The command carries an option after the quoted path. The chooser has to find its folder from
    // the path alone, and the "-n" later shows whether the old command was kept or replaced.
    options.Editor = "'" + editor + "' -n";

    // Chosen, then the options dialog cancelled: the option stays.
    OnNextDialog([&](QDialog* d) {
        // The chooser's script must be in place before button 922 is clicked, as that click opens
        // a second modal dialog and returns when it has closed.
        ChooseEditor(QString::fromStdString(folder), QString::fromStdString(editor));
        ClickControl(d, 922);
        // A path with a blank becomes one quoted word of the command.
        EXPECT_EQ(Control<QLineEdit>(d, 902)->text().toStdString(), "'" + editor + "'");
        ClickControl(d, 2);
    });
    RunOptionsDialog(host);
    EXPECT_EQ(options.Editor, "'" + editor + "' -n");

    // Chosen and confirmed.
    OnNextDialog([&](QDialog* d) {
        ChooseEditor(QString::fromStdString(folder), QString::fromStdString(editor));
        ClickControl(d, 922);
        ClickControl(d, 1);
    });
    RunOptionsDialog(host);
    // The chosen path replaces the entire command, so the former "-n" is gone.
    EXPECT_EQ(options.Editor, "'" + editor + "'");

    // The chooser cancelled leaves the field.
    OnNextDialog([&](QDialog* d) {
        Control<QLineEdit>(d, 902)->setText("xdg-open");
        // xdg-open names no folder, so the starting place is left unchecked; the empty file name
        // makes the script cancel.
        ChooseEditor(QString(), QString());
        ClickControl(d, 922);
        EXPECT_EQ(Control<QLineEdit>(d, 902)->text(), "xdg-open");
        ClickControl(d, 9);
        ClickControl(d, 2);
    });
    RunOptionsDialog(host);
    EXPECT_EQ(host.helpTopics, std::vector<int>{991});
}

// The chooser lists every folder and file of its folder, folders first, then the programs
// (marked with their own picture), then the rest; a folder chosen opens.
TEST(OptionsDialog, TheChooserListsFoldersAndFilesWithTheProgramsFirst) {
    TestDialogHost host;
    const std::string folder = host.Folder() + "/tools";
    std::filesystem::create_directories(folder + "/sub");
    // The names are picked to tell the orders apart. By name alone aa-notes.txt would come before
    // zz-editor, and by character code README would come before aa-notes.txt, so the expected list
    // needs programs first and letter case ignored.
    std::ofstream(folder + "/aa-notes.txt") << "x\n";
    std::ofstream(folder + "/README") << "x\n";
    const std::string editor = folder + "/zz-editor";
    std::ofstream(editor) << "#!/bin/sh\n";
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    host.context().options.Editor = editor;

    QStringList listed;
    // Both start at 0, so if neither row is found the keys are equal and the check for different
    // pictures fails.
    qint64 programIcon = 0, fileIcon = 0;
    QString opened;
    OnNextDialog([&](QDialog* d) {
        // References are fine here, unlike in ChooseEditor: this script runs while the click on
        // 922 below is still waiting, with all the captured variables alive.
        OnNextDialog([&](QDialog* c) {
            auto* chooser = qobject_cast<QFileDialog*>(c);
            ASSERT_NE(chooser, nullptr);
            auto* view = chooser->findChild<QListView*>("listView");
            ASSERT_NE(view, nullptr);
            QAbstractItemModel* model = view->model();
            // The chooser's model reads the folder in the background, so the rows may arrive after
            // the dialog is shown. The wait ends as soon as the four entries are there, or after
            // five seconds.
            EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 4; }, 5000));
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, view->rootIndex());
                listed << index.data().toString();
                const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
                // Copies of one icon share a cache key, which lets two rows be compared without
                // looking at pixels.
                if (listed.last() == "zz-editor") programIcon = icon.cacheKey();
                if (listed.last() == "aa-notes.txt") fileIcon = icon.cacheKey();
            }
            // Row 0 is taken to be the folder, which can be relied on only when the listing is
            // complete. Return on a folder enters it instead of accepting the dialog.
            if (listed.size() == 4) {
                view->setCurrentIndex(model->index(0, 0, view->rootIndex()));
                QTest::keyClick(view, Qt::Key_Return);
                opened = chooser->directory().absolutePath();
            }
            chooser->reject();
        });
        ClickControl(d, 922);
        ClickControl(d, 2);
    });
    RunOptionsDialog(host);
    EXPECT_EQ(listed, (QStringList{"sub", "zz-editor", "aa-notes.txt", "README"}));
    EXPECT_NE(programIcon, fileIcon);
    EXPECT_EQ(opened.toStdString(), QDir(QString::fromStdString(folder + "/sub")).absolutePath().toStdString());
}

TEST(OptionText, TheEditorCommandsFirstWordAndAPathAsOneWord) {
    struct Case {
        const char* command;
        const char* first;
    };
    // Here the first column is a command line and the second its first word: leading blanks are
    // skipped, a blank inside quotes or after a backslash belongs to the word, and an empty
    // command gives an empty word.
    const Case words[] = {
        {"xdg-open", "xdg-open"},
        {"  /usr/bin/vim +%d", "/usr/bin/vim"},
        {"'/opt/my tools/ed' -n", "/opt/my tools/ed"},
        {"\"/opt/a \\\"b\\\"/ed\" x", "/opt/a \"b\"/ed"},
        {"/opt/my\\ tools/ed", "/opt/my tools/ed"},
        {"", ""},
    };
    for (const Case& c : words) EXPECT_EQ(FirstCommandWord(c.command), c.first) << c.command;

    // Now the first column is a path and the second its quoted form. Letters outside ASCII need no
    // quotes. For it's the quote is closed, an escaped quote written and the quoting opened again:
    // '/opt/it' then \' then 's/ed'.
    const Case quoted[] = {
        {"/usr/bin/gedit", "/usr/bin/gedit"},
        {"/home/u/エディタ/ed", "/home/u/エディタ/ed"},
        {"/opt/my tools/ed", "'/opt/my tools/ed'"},
        {"/opt/it's/ed", "'/opt/it'\\''s/ed'"},
        {"/opt/$x/ed", "'/opt/$x/ed'"},
    };
    for (const Case& c : quoted) {
        EXPECT_EQ(QuoteCommandWord(c.command), c.first) << c.command;
        // The two functions must undo each other: a quoted path followed by an option reads back
        // as the path it was made from.
        EXPECT_EQ(FirstCommandWord(QuoteCommandWord(c.command) + " -n"), c.command);
    }
}

TEST(AboutDialog, ShowsNameAndVersionAndClosesWithOkOrEsc) {
    // Esc gives 1 just as OK does, unlike Cancel in the start-up dialog, which gives 0.
    for (const bool byEscape : {false, true}) {
        TestDialogHost host;
        OnNextDialog([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QString("ﾊﾞｰｼﾞｮﾝ情報"));
            EXPECT_EQ(Control<QLabel>(d, 998)->text(), "Version " LUMEKO_VERSION);
            auto* name = d->findChild<QLabel*>("productName");
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), "Lumeko95");
            auto* picture = d->findChild<QLabel*>("picture");
            ASSERT_NE(picture, nullptr);
            // The exact size also shows that the picture was loaded, since a missing one would
            // leave an empty pixmap.
            EXPECT_EQ(picture->pixmap().size(), QSize(90, 32));
            if (byEscape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                ClickControl(d, 1);
        });
        EXPECT_EQ(RunAboutDialog(host), 1);
    }
}

}  // namespace
}  // namespace lumeko::test
