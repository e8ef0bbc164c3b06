// The UI's language: Japanese for a ja locale, English for every other, forced by the Language
// option or LUMEKO_LANGUAGE; the main window's menus, three dialogs, the command tables' texts
// and lumeko /q's messages in each language.
#include "app/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTranslator>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "app/command_registry.h"
#include "app/commands.h"
#include "app/help_viewer.h"
#include "app/main_window.h"
#include "app/toolbar.h"
#include "dialogs/dialogs.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"

namespace lumeko {
namespace {

using test::OnNextDialog;
using test::ScriptedUi;
using test::TempDir;
using test::TestDialogHost;

// The catalogues installed by a test go again with it: the other tests read the texts as
// written.
struct LanguageInstalled {
    // The result of InstallTranslations stays in ok, so a test can stop with ASSERT_TRUE or note a
    // failure instead of comparing texts without their catalogue.
    explicit LanguageInstalled(UiLanguage language) { ok = InstallTranslations(*qApp, language); }
    ~LanguageInstalled() {
        // findChildren returns a list of its own, so deleting the translators while walking it
        // does not disturb the loop. Each is taken out of the application before it is deleted.
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        // Leaves Japanese as the last language InstallTranslations was called with. The
        // translators this call hangs on qApp are taken off again by the loop below, so the next
        // test starts with none.
        InstallTranslations(*qApp, UiLanguage::Japanese);
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
    bool ok = false;
};

// An environment variable set for one test and put back after it.
struct EnvSet {
    // A null value unsets the variable for the scope. The old value is copied into a string before
    // the change, because the pointer from getenv need not stay valid after setenv or unsetenv.
    // The name is kept as a pointer only, so it must outlive the object, as a literal does.
    EnvSet(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Objects for the same variable may be nested: they end in reverse order, so each puts back
    // what it found. An inner LANG of ja_JP.UTF-8 gives way to the outer en_US.UTF-8 again.
    ~EnvSet() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    // Empty means the variable was not set, which is not the same as set to an empty string: the
    // first is unset again, the second is set back to "".
    std::optional<std::string> old_;
};

TEST(UiLanguage, JapaneseOnlyForAJapaneseLocaleTheFirstSetVariableDecides) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        UiLanguage expected;
    };
    // The values go to LanguageOfLocale as arguments, so the environment of the test run plays no
    // part here.
    const Case cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", UiLanguage::Japanese},
        {nullptr, nullptr, "ja", UiLanguage::Japanese},
        {nullptr, nullptr, "en_US.UTF-8", UiLanguage::English},
        {nullptr, nullptr, "de_DE.UTF-8", UiLanguage::English},
        {nullptr, nullptr, "C", UiLanguage::English},
        {nullptr, nullptr, "POSIX", UiLanguage::English},
        {nullptr, nullptr, "C.UTF-8", UiLanguage::English},
        {nullptr, nullptr, nullptr, UiLanguage::English},
        // LC_ALL over LC_MESSAGES over LANG; an empty one counts as unset.
        {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", UiLanguage::English},
        {"ja_JP.eucJP", "en_GB.UTF-8", "C", UiLanguage::Japanese},
        {"", "ja_JP.UTF-8", "en_US.UTF-8", UiLanguage::Japanese},
        {"", "", "ja_JP.UTF-8", UiLanguage::Japanese},
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", UiLanguage::English},
    };
    for (const Case& c : cases) {
        // On a failure the three values name the row; a dash stands for null, so it can be told
        // from an empty string, which prints as nothing.
        EXPECT_EQ(LanguageOfLocale(c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST(UiLanguage, TheOptionForcesOneAndTheEnvironmentOverridesBoth) {
    // LC_ALL and LC_MESSAGES come before LANG, so both are unset for the whole test; otherwise a
    // value from the developer's shell would decide instead of the en_US.UTF-8 set here.
    EnvSet all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "en_US.UTF-8");
    {
        EnvSet forced("LUMEKO_LANGUAGE", nullptr);
        EXPECT_EQ(ChooseUiLanguage(kLanguageFollowLocale), UiLanguage::English);
        EXPECT_EQ(ChooseUiLanguage(kLanguageJapanese), UiLanguage::Japanese);
        EXPECT_EQ(ChooseUiLanguage(kLanguageEnglish), UiLanguage::English);
        EXPECT_EQ(ChooseUiLanguage(7), UiLanguage::English);  // a value of no meaning: the locale's
    }
    {
        // The option asks for English and the variable for Japanese, so the result shows which of
        // the two wins.
        EnvSet forced("LUMEKO_LANGUAGE", "ja");
        EXPECT_EQ(ChooseUiLanguage(kLanguageEnglish), UiLanguage::Japanese);
    }
    {
        // Hides the outer LANG until the block ends. With the locale now Japanese and the option
        // following it, English can come only from LUMEKO_LANGUAGE.
        EnvSet ja("LANG", "ja_JP.UTF-8");
        EnvSet forced("LUMEKO_LANGUAGE", "en");
        EXPECT_EQ(ChooseUiLanguage(kLanguageFollowLocale), UiLanguage::English);
    }
}

// Every text of the command tables (menus, context menu, tool tips) has its English.
TEST(UiLanguage, EveryCommandTextHasItsEnglish) {
    LanguageInstalled english(UiLanguage::English);
    ASSERT_TRUE(english.ok);
    auto expectEnglish = [](const char* text) {
        // translate gives back the source text when no catalogue has an entry, so a result equal
        // to the source means a missing translation.
        const QString shown = QCoreApplication::translate("lumeko::Commands", text);
        EXPECT_NE(shown, QString::fromUtf8(text)) << text;
        // Kana, kanji and full-width and half-width forms lie at U+3000 or above, while Latin
        // letters and signs such as the ellipsis (U+2026) lie below. This catches an entry that
        // differs from its source but is only partly translated.
        for (QChar ch : shown) EXPECT_LT(ch.unicode(), 0x3000) << text;  // no Japanese left in it
    };
    for (const MenuLayout& menu : MenuBarLayout()) expectEnglish(menu.title);
    // Each of a record's three texts may be null, and those are passed over; a menu's title is
    // always expected.
    for (const CommandRecord& record : CommandRegistry())
        for (const char* text : {record.menuText, record.toolTip, record.accessibleName})
            if (text) expectEnglish(text);
}

// Plain copies of the texts, still usable when the windows and translators are gone. A control
// that is not found leaves its field empty, so the comparison fails and names the field.
struct Shown {
    std::vector<QString> menus;
    QString startupCaption, startupFirstBox, languageLabel;
    QString optionsCaption, optionsBrowse;
    QString layoutCaption, layoutOrientation;
    std::string message;
    QString qtCancel;  // Qt's own text, from Qt's catalogues
};

QString TextOf(const QAbstractButton* button) { return button ? button->text() : QString(); }

// What the window and the dialogs show with `language` installed.
Shown ShownIn(UiLanguage language) {
    // Declared first and so destroyed last: the windows and dialogs below are built and read while
    // the catalogues are in place. They are gone when the function returns, so two calls in a row
    // do not mix languages.
    LanguageInstalled installed(language);
    EXPECT_TRUE(installed.ok);
    Shown shown;
    {
        TempDir home("lumeko-home");
        ScriptedUi ui;
        FakePrinterService printers;
        Session session(home.Path(), ui, printers);
        session.LoadState();
        MainWindow window(session);
        // The menu bar is filled by the constructor; the window need not be shown for its titles
        // to be read.
        for (QAction* a : window.menuBar()->actions()) shown.menus.push_back(a->text());
    }
    TestDialogHost host;
    // The handler is set before the dialog runs, since RunStartupDialog returns only after the
    // dialog has ended. It ends it with reject, so nothing is chosen; the two dialogs below go the
    // same way.
    OnNextDialog([&](QDialog* d) {
        shown.startupCaption = d->windowTitle();
        shown.startupFirstBox = TextOf(test::Control<QCheckBox>(d, 904));
        // The label is found through its buddy, the combo box it belongs to, and so needs no
        // control number of its own.
        if (auto* box = test::Control<QComboBox>(d, 914))
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->buddy() == box) shown.languageLabel = l->text();
        d->reject();
    });
    RunStartupDialog(host);
    OnNextDialog([&](QDialog* d) {
        shown.optionsCaption = d->windowTitle();
        shown.optionsBrowse = TextOf(test::Control<QAbstractButton>(d, 922));
        d->reject();
    });
    RunOptionsDialog(host);
    OnNextDialog([&](QDialog* d) {
        shown.layoutCaption = d->windowTitle();
        // Reads the first entry of the list, whichever one is selected.
        if (auto* orientation = test::Control<QComboBox>(d, 3021)) shown.layoutOrientation = orientation->itemText(0);
        d->reject();
    });
    RunLayoutDialog(host);
    // A message composed below the shell, through the same catalogue.
    ScriptedUi messages;
    ShowError(messages, Utf8ToCp932(CannotOpenMessage("a.txt", "", "")));
    // Caption and text are joined into one string to compare, as in "Lumeko Error: [a.txt] cannot
    // be opened." With no message recorded the string stays empty and the comparison fails,
    // without reading past the end of the list.
    if (!messages.asked.empty()) shown.message = messages.asked[0].caption + ": " + messages.asked[0].text;
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    // Qt supplies this text, not the program, so it shows whether Qt's own catalogue came along
    // with the program's.
    shown.qtCancel = buttons.button(QDialogButtonBox::Cancel)->text();
    return shown;
}

TEST(UiLanguage, MenusDialogsAndMessagesInTheInstalledLanguage) {
    const Shown en = ShownIn(UiLanguage::English);
    EXPECT_EQ(en.menus, (std::vector<QString>{"&File", "&Style", "&Print", "&Options", "&Help"}));
    EXPECT_EQ(en.startupCaption, "Startup Options");
    EXPECT_EQ(en.startupFirstBox, "Start &minimised");
    EXPECT_EQ(en.languageLabel, "&Language:");
    EXPECT_EQ(en.optionsCaption, "Other Options");
    EXPECT_EQ(en.optionsBrowse, "Browse");
    // Only the start is compared, as the caption goes on after the bracket.
    EXPECT_TRUE(en.layoutCaption.startsWith("Print Layout [")) << en.layoutCaption.toStdString();
    EXPECT_EQ(en.layoutOrientation, "Portrait");
    EXPECT_EQ(en.message, "Lumeko Error: [a.txt] cannot be opened.\nNo file name was given.");
    EXPECT_EQ(en.qtCancel, "Cancel");

    const Shown ja = ShownIn(UiLanguage::Japanese);
    EXPECT_EQ(ja.menus, (std::vector<QString>{QString::fromUtf8("ﾌｧｲﾙ(&F)"), QString::fromUtf8("ｽﾀｲﾙ(&S)"),
                                              QString::fromUtf8("印刷(&P)"), QString::fromUtf8("ｵﾌﾟｼｮﾝ(&O)"),
                                              QString::fromUtf8("ﾍﾙﾌﾟ(&H)")}));
    EXPECT_EQ(ja.startupCaption, QString::fromUtf8("起動時のオプション"));
    EXPECT_EQ(ja.startupFirstBox, QString::fromUtf8("起動時に最小化(&M)"));
    EXPECT_EQ(ja.languageLabel, QString::fromUtf8("表示言語(&L)："));
    EXPECT_EQ(ja.optionsCaption, QString::fromUtf8("その他のオプション"));
    EXPECT_EQ(ja.optionsBrowse, QString::fromUtf8("参照"));
    EXPECT_TRUE(ja.layoutCaption.startsWith(QString::fromUtf8("印刷レイアウト [")));
    EXPECT_EQ(ja.layoutOrientation, QString::fromUtf8("縦"));
    // The message is a std::string in UTF-8, so it is compared with the literal directly; the
    // fields around it are QStrings.
    EXPECT_EQ(ja.message, "Lumeko エラー: [a.txt] がオープンできません。\nファイル名がありません。");
    EXPECT_EQ(ja.qtCancel, QString::fromUtf8("キャンセル"));
}

TEST(UiLanguage, TheStartupDialogStoresTheChosenLanguage) {
    TestDialogHost host;
    OnNextDialog([&](QDialog* d) {
        auto* box = test::Control<QComboBox>(d, 914);
        ASSERT_NE(box, nullptr);
        // The box's index is the option's value itself, so the entries must keep the order of the
        // kLanguage constants.
        EXPECT_EQ(box->currentIndex(), kLanguageFollowLocale);
        EXPECT_EQ(box->count(), 3);
        test::Choose(box, kLanguageEnglish);
        // Control 1 accepts the dialog, which is the 1 RunStartupDialog returns below.
        test::ClickControl(d, 1);
    });
    EXPECT_EQ(RunStartupDialog(host), 1);
    EXPECT_EQ(host.context().options.Language, kLanguageEnglish);
    ProgramOptions stored;
    // A value that is none of the choices: if LoadOptions did not find the language in the store,
    // the check would not see English by chance.
    stored.Language = -1;
    LoadOptions(host.store(), stored);
    EXPECT_EQ(stored.Language, kLanguageEnglish);
}

// The help speaks the installed language: every Japanese page has its English one under the
// same name, and the topics, the contents and the keywords lead there.
TEST(UiLanguage, TheHelpPagesAreTheInstalledLanguages) {
    // The listing does not go into subfolders, so the English pages under en are not counted among
    // the Japanese ones.
    QStringList japanese = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}, QDir::Files);
    QStringList english = QDir(QStringLiteral(":/help/en")).entryList({QStringLiteral("*.html")}, QDir::Files);
    japanese.sort();
    english.sort();
    // Both lists are sorted, so equality holds only if neither language has a page the other
    // lacks.
    EXPECT_EQ(english, japanese);
    // With no catalogue installed the pages are the Japanese ones, so this check comes before the
    // block that installs English.
    EXPECT_EQ(HelpTopicPage(987), QStringLiteral(":/help/987.html"));
    {
        LanguageInstalled installed(UiLanguage::English);
        EXPECT_EQ(HelpTopicPage(987), QStringLiteral(":/help/en/987.html"));
        // A topic with no page gives an empty path, not some other page.
        EXPECT_TRUE(HelpTopicPage(12345).isEmpty());
        const std::vector<HelpKeyword> keywords = HelpKeywords();
        ASSERT_FALSE(keywords.empty());
        bool language = false;
        for (const HelpKeyword& k : keywords) {
            EXPECT_TRUE(k.page.startsWith(QStringLiteral(":/help/en/"))) << k.page.toStdString();
            for (QChar ch : k.title) EXPECT_LT(ch.unicode(), 0x3000) << k.title.toStdString();
            // Remembers whether the keyword turned up at all; its place in the list does not
            // matter.
            language = language || k.keyword == QStringLiteral("language");
        }
        EXPECT_TRUE(language);
        HelpViewer viewer(nullptr);
        ASSERT_TRUE(viewer.ShowContents());
        EXPECT_EQ(viewer.CurrentPage(), QStringLiteral(":/help/en/index.html"));
        EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Lumeko Help"));
        viewer.close();
    }
}

// lumeko /q without a display tells what it could not print in the locale's language.
QString QuickPrintErrors(const char* lang) {
    TempDir home("lumeko-home");
    TempDir docs("lumeko-docs");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without the display variables the program has no screen to use, and without the other three
    // only LANG, set below, decides the language.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES", "LUMEKO_LANGUAGE"})
        env.remove(name);
    env.insert("LANG", lang);
    // An empty home of its own keeps the user's stored settings, and a Language option among them,
    // out of the result.
    env.insert("LUMEKO_HOME", QString::fromStdString(home.Path()));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(docs.Path()));
    const std::string empty = docs.Write("empty.txt", "");
    // The relative name is looked up in the working directory, the fresh docs folder, where no
    // such file exists.
    p.start(LUMEKO_EXE, {"/q", "missing.txt"});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    // Taken before the same QProcess is started again, so the first run's messages are kept and
    // joined with the second's at the end.
    QString err = QString::fromUtf8(p.readAllStandardError());
    p.start(LUMEKO_EXE, {"/q", QString::fromStdString(empty)});
    EXPECT_TRUE(p.waitForFinished(60000));
    return err + QString::fromUtf8(p.readAllStandardError());
}

TEST(UiLanguage, QuickPrintMessagesFollowTheLocale) {
    // One string holds the messages of both runs, the missing file's first and the empty file's
    // after it, so each is looked for with contains.
    const QString en = QuickPrintErrors("en_US.UTF-8");
    EXPECT_TRUE(en.contains("Lumeko Error: [missing.txt] cannot be opened.\nThere is no such file.")) << en.toStdString();
    EXPECT_TRUE(en.contains("[empty.txt] has nothing to print.")) << en.toStdString();
    const QString ja = QuickPrintErrors("ja_JP.UTF-8");
    EXPECT_TRUE(ja.contains(QString::fromUtf8("Lumeko エラー: [missing.txt] がオープンできません。\nそのようなファイルはありません。")))
        << ja.toStdString();
    EXPECT_TRUE(ja.contains(QString::fromUtf8("[empty.txt] には印刷する内容がありません。"))) << ja.toStdString();
}

}  // namespace
}  // namespace lumeko
