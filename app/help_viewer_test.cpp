// The help: a page for every topic number the dialogs use, links that lead somewhere, the
// keyword search, and the help commands of the main window.
#include "app/help_viewer.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextBrowser>

#include "app/command_line.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/main_window.h"
#include "testsupport/test_dialog_host.h"

namespace lumeko {
namespace {

TEST(HelpViewerTest, EveryTopicHasAPage) {
    for (int topic : {987, 988, 989, 990, 991, 992, 993, 994, 995, 996, 997, 998})
        EXPECT_FALSE(HelpTopicPage(topic).isEmpty()) << topic;
    EXPECT_TRUE(QFile::exists(kHelpContentsPage));
    EXPECT_TRUE(HelpTopicPage(12345).isEmpty());
}

// The first help page, the usage text and the README name every Japanese encoding the
// program reads, not only Shift-JIS.
TEST(HelpViewerTest, TheEncodingsReadAreNamedWhereUsersLookFirst) {
    QFile contents(kHelpContentsPage);
    ASSERT_TRUE(contents.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(contents.readAll());
    QFile readme(QStringLiteral(LUMEKO_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString intro = QString::fromUtf8(readme.readAll()).left(600);
    const QString usage = QString::fromStdString(UsageText());
    for (const char* name : {"UTF-8", "EUC-JP", "JIS"}) {
        EXPECT_TRUE(page.contains(QLatin1String(name))) << "help: " << name;
        EXPECT_TRUE(usage.contains(QLatin1String(name))) << "usage: " << name;
        EXPECT_TRUE(intro.contains(QLatin1String(name))) << "README: " << name;
    }
}

TEST(HelpViewerTest, LinksLeadToPages) {
    static const QRegularExpression link("href=\"([^\"#:]+)\"");
    // The Japanese pages and the English ones beside them, each linking within its language.
    for (const QString folder : {QStringLiteral(":/help"), QStringLiteral(":/help/en")}) {
        int links = 0;
        QDirIterator it(folder, {"*.html"}, QDir::Files);
        while (it.hasNext()) {
            const QString page = it.next();
            QFile file(page);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            EXPECT_TRUE(html.contains("<meta name=\"keywords\"")) << page.toStdString();
            for (auto m = link.globalMatch(html); m.hasNext();) {
                ++links;
                const QString target = folder + "/" + m.next().captured(1);
                EXPECT_TRUE(QFile::exists(target)) << page.toStdString() << " -> " << target.toStdString();
            }
        }
        EXPECT_GT(links, 30) << folder.toStdString();
    }
}

// The key table names every key of every command, as the command records give them (no page
// writes a key itself), and no page shows a menu's mnemonic marker: the help speaks of
// "1 ... 5", not of "&1 ... &5".
TEST(HelpViewerTest, KeyTableAsTheUserReadsIt) {
    HelpViewer viewer;
    QTextBrowser& browser = *viewer.Browser();
    browser.setSource(QUrl("qrc:/help/commands.html"));
    const QString keys = browser.toPlainText();
    for (const char* key : {"Ctrl+A", "Ctrl+B", "Ctrl+C", "Ctrl+E", "Ctrl+F", "Ctrl+G", "Ctrl+H", "Ctrl+L",
                            "Ctrl+O", "Ctrl+P", "Ctrl+R", "Ctrl+S", "Ctrl+T", "Ctrl+U", "Ctrl+W", "F1", "Esc",
                            "↓ または →", "↑ または ←", "PageDown ／ PageUp", "Home ／ End", "Ctrl+J"})
        EXPECT_TRUE(keys.contains(QString::fromUtf8(key))) << key;
    for (const Accelerator& a : AcceleratorTable())
        EXPECT_TRUE(keys.contains(HelpKeyText(a.command, "|").split('|').first())) << a.key;
    EXPECT_TRUE(keys.contains(QString::fromUtf8("1 … 5")));
    static const QRegularExpression mnemonic("&\\S");
    QDirIterator it(":/help", {"*.html"}, QDir::Files);
    while (it.hasNext()) {
        const QString page = it.next();
        browser.setSource(QUrl("qrc" + page));
        const QString text = browser.toPlainText();
        EXPECT_FALSE(text.contains(mnemonic)) << page.toStdString() << ": "
                                              << text.mid(text.indexOf(mnemonic) - 20, 40).toStdString();
        EXPECT_FALSE(text.contains("{key:")) << page.toStdString();
        // The page's own source names no key the records hold (Ctrl+Z is a character there).
        QFile source(page);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        EXPECT_FALSE(QString::fromUtf8(source.readAll()).contains(QRegularExpression("Ctrl\\+[A-Y]\\b")))
            << page.toStdString();
    }
    // A key named in the prose comes from the records too.
    browser.setSource(QUrl("qrc:/help/992.html"));
    EXPECT_TRUE(browser.toPlainText().contains("Ctrl+P"));
}

TEST(HelpViewerTest, KeywordSearch) {
    HelpViewer viewer;
    ASSERT_TRUE(viewer.ShowSearch());
    EXPECT_TRUE(viewer.Search("禁則"));
    EXPECT_EQ(viewer.CurrentPage(), ":/help/993.html");
    EXPECT_TRUE(viewer.Search("クリップボード追加"));
    EXPECT_EQ(viewer.CurrentPage(), ":/help/clipboard.html");
    EXPECT_FALSE(viewer.Search("存在しない言葉"));
    // Keywords read as they are written, not as the page escapes them.
    EXPECT_TRUE(viewer.Search("<L>"));
    EXPECT_EQ(viewer.CurrentPage(), ":/help/edit.html");
    // Typing narrows the list to the keywords beginning with the text.
    auto* field = viewer.findChild<QLineEdit*>("HelpSearch");
    auto* list = viewer.findChild<QListWidget*>("HelpKeywords");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(list, nullptr);
    // The label's mnemonic leads to the field (and so is drawn underlined, not as "&K").
    QLabel* keywordLabel = nullptr;
    for (QLabel* label : viewer.findChildren<QLabel*>())
        if (label->text().startsWith(QString::fromUtf8("キーワード"))) keywordLabel = label;
    ASSERT_NE(keywordLabel, nullptr);
    EXPECT_EQ(keywordLabel->buddy(), field);
    const int all = list->count();
    field->setText("袋とじ");
    EXPECT_GE(list->count(), 1);
    EXPECT_LT(list->count(), all);
    EXPECT_FALSE(viewer.Browser()->toPlainText().isEmpty());
}

TEST(HelpViewerTest, HelpCommands) {
    test::TempDir home("lumeko-help");
    test::ScriptedUi ui;
    FakePrinterService printers;
    Session session(home.Path(), ui, printers);
    session.LoadState();
    MainWindow w(session);
    w.Command(kCmdHelpContents);
    EXPECT_TRUE(w.Help()->isVisible());
    EXPECT_EQ(w.Help()->CurrentPage(), ":/help/index.html");
    w.Command(kCmdSupport);
    EXPECT_EQ(w.Help()->CurrentPage(), ":/help/998.html");
    w.ShowHelp(997);
    EXPECT_EQ(w.Help()->CurrentPage(), ":/help/997.html");
    EXPECT_TRUE(w.Help()->Browser()->toPlainText().contains("印刷レイアウト"));
    w.Command(kCmdHelpSearch);
    EXPECT_TRUE(ui.asked.empty());
}

}  // namespace
}  // namespace lumeko
