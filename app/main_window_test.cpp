// The main window on the offscreen platform: menus and keys by the tables, the command line's
// openings, recent files, the clipboard document, the editor, menu states, the open dialog's
// filters, dropped files, the exit question and the window rectangle.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <unistd.h>
#include <sstream>

#include "app/clipboard_document.h"
#include "app/help_viewer.h"
#include "app/preview_view.h"
#include "app/recent_files.h"
#include "dialogs/dialogs.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"
#include "platform/spooled_input.h"

namespace lumeko {
namespace {

using test::ScriptedUi;
using test::TempDir;

// Binary mode keeps the bytes as they lie on disk, which the CP932 and line feed checks need. A
// file that can't be opened also reads as "", so a comparison with "" holds for an empty and for
// an absent file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A text of `lines` numbered lines.
std::string Lines(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

// A session over a fresh configuration folder, the fake printers and a scripted Ui, and the
// main window over it; printing and the editor are recorded, not run.
class Shell {
public:
    // keptStyle: the configuration has its style 0 already (in LUMEKO.INI), so it is no new
    // one, whose first style is seeded and whose window opens at the zoom that fits the screen.
    explicit Shell(const std::function<void(Session&)>& before = {}, bool keptStyle = false) {
        if (keptStyle) home.Write("LUMEKO.INI", "[STYLE0]\nWidth=80\n");
        session = std::make_unique<Session>(home.Path(), ui, printers);
        session->LoadState();
        if (before) before(*session);
    }
    MainWindow& Window() {
        if (!window) {
            window = std::make_unique<MainWindow>(*session);
            window->SetPrinter([this](bool skipDialog) {
                prints.push_back({session->context.shell.CurrentFile, skipDialog});
                return 0;
            });
            window->SetEditorStarter([this](const std::vector<std::string>& args) {
                editorRuns.push_back(args);
                return true;
            });
        }
        return *window;
    }
    // Starts as the program does with these arguments.
    bool Start(const std::vector<std::string>& args) {
        CommandLine line = ParseArguments(args);
        session->StyleFromCommandLine = ApplyCommandLine(line, session->context.app, session->context.options);
        return Window().StartUp(line);
    }
    // Writes a file into the documents folder.
    std::string Doc(const std::string& name, std::string_view bytes) { return docs.Write(name, bytes); }
    ShellState& shell() { return session->context.shell; }
    AppState& app() { return session->context.app; }
    // The application state as a fresh start would read it.
    AppState Stored() {
        ScriptedUi quiet;
        SettingsStore store(home.Path(), quiet);
        AppState state;
        ProgramOptions options;
        LoadAppState(store, state, options);
        return state;
    }
    // Stores a style in a slot with an Extension.
    void StoreStyle(int slot, const char* name, const char* extension) {
        Style scratch;
        AppState state;
        StyleLoadHooks plain;
        LoadStyle(session->store, slot, scratch, state, plain);
        SetFixedText(scratch.work.StyleName, name);
        SetFixedText(scratch.work.Extension, extension);
        SaveStyle(session->store, slot, scratch, state, plain);
    }

    // The order of the members is the order of their lifetimes: the window is destroyed before the
    // session it refers to, and the session before the printers, the Ui and the folders it was
    // built over.
    TempDir home{"lumeko-home"};
    TempDir docs{"lumeko-docs"};
    ScriptedUi ui;
    FakePrinterService printers;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> window;
    struct Print {
        std::string file;
        bool skipDialog;
    };
    std::vector<Print> prints;
    std::vector<std::vector<std::string>> editorRuns;
};

std::vector<QString> ActionTexts(QMenu* menu) {
    // A separator has no text of its own to compare, so it gets a marker. That way a list
    // comparison also checks where the separators stand.
    std::vector<QString> texts;
    for (QAction* a : menu->actions()) texts.push_back(a->isSeparator() ? QString("SEP") : a->text());
    return texts;
}

TEST(MainWindowTest, MenuBarAsTheProgramListsIt) {
    // The entry is set before the window builds its menus. Its "&" must come out doubled in the
    // item text, because Qt takes a single one as the mark of the mnemonic letter; the "&" before
    // the number is such a mark.
    Shell s([](Session& session) { session.context.app.RecentFile[0] = "/d/a&b.txt"; });
    MainWindow& w = s.Window();
    const QList<QAction*> menus = w.menuBar()->actions();
    ASSERT_EQ(menus.size(), 5);
    const std::vector<std::pair<QString, std::vector<QString>>> expected = {
        {"ﾌｧｲﾙ(&F)",
         {"ファイル選択(&O)...\tCtrl+O", "クリップボード(&C)\tCtrl+C", "クリップボード追加(&A)\tCtrl+A",
          "SEP", "スタイル呼出(&R)...\tCtrl+R", "スタイル保存(&W)...\tCtrl+W", "SEP",
          "&1 /d/a&&b.txt", "&2 ", "&3 ", "&4 ", "&5 ", "SEP", "終了(&Q)\tEsc"}},
        {"ｽﾀｲﾙ(&S)",
         {"レイアウト(&L)...\tCtrl+L", "SEP", "フォント(&F)...\tCtrl+F", "ヘッダ・フッタ(&H)...\tCtrl+H",
          "フィルタ(&T)...\tCtrl+T", "プリンタ設定(&S)...\tCtrl+S"}},
        {"印刷(&P)", {"ファイル編集(&E)\tCtrl+E", "SEP", "印刷実行(&P)...\tCtrl+P"}},
        {"ｵﾌﾟｼｮﾝ(&O)",
         {"起動時のオプション(&U)\tCtrl+U", "その他のオプション(&G)...\tCtrl+G", "ツールバー(&B)...\tCtrl+B"}},
        {"ﾍﾙﾌﾟ(&H)", {"目次(&C)\tF1", "キーワードで検索(&K)...", "サポート(&S)", "SEP", "バージョン情報(&I)..."}},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(menus[i]->text(), expected[i].first);
        EXPECT_EQ(ActionTexts(menus[i]->menu()), expected[i].second) << i;
    }
    // The recent items: enabled only with an entry, numbered 31 to 35.
    EXPECT_TRUE(w.MenuAction(31)->isEnabled());
    // Empty slots keep their items with just the number as text, so the menu has the same length
    // with one recent file as with five.
    for (int k = 32; k <= 35; ++k) EXPECT_FALSE(w.MenuAction(k)->isEnabled());
    // The page indicator in the menu bar's right corner.
    auto* indicator = qobject_cast<QLabel*>(w.menuBar()->cornerWidget(Qt::TopRightCorner));
    // The cast also gives nullptr when the corner holds a widget that is not a label, so this
    // stops the test before the text is read. With no document open the indicator still reads page
    // 1 of 1.
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->text(), "Page 1/1");
    // The context menu.
    EXPECT_EQ(ActionTexts(w.ContextMenu()),
              (std::vector<QString>{"レイアウト", "フォント", "ヘッダ・フッタ", "フィルタ", "プリンタ設定",
                                    "ファイル編集", "印刷実行"}));
}

TEST(MainWindowTest, KeysSendTheirCommands) {
    Shell s;
    MainWindow& w = s.Window();
    std::vector<int> seen;
    w.SetCommandFilter([&](int command) {
        seen.push_back(command);
        return true;
    });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    const std::vector<std::pair<QKeySequence, int>> keys = {
        {QKeySequence("Ctrl+A"), 36}, {QKeySequence("Ctrl+B"), 27}, {QKeySequence("Ctrl+C"), 4},
        {QKeySequence("Ctrl+E"), 7},  {QKeySequence("Ctrl+F"), 601}, {QKeySequence("Ctrl+G"), 900},
        {QKeySequence("Ctrl+H"), 500}, {QKeySequence("Ctrl+L"), 400}, {QKeySequence("Ctrl+O"), 8},
        {QKeySequence("Ctrl+P"), 700}, {QKeySequence("Ctrl+R"), 21}, {QKeySequence("Ctrl+S"), 17},
        {QKeySequence("F1"), 24},      {QKeySequence("Ctrl+T"), 28}, {QKeySequence("Ctrl+U"), 901},
        {QKeySequence("Ctrl+W"), 22},  {QKeySequence(Qt::Key_Down), 4021}, {QKeySequence(Qt::Key_Right), 4021},
        {QKeySequence(Qt::Key_Up), 4023}, {QKeySequence(Qt::Key_Left), 4023},
        {QKeySequence(Qt::Key_PageDown), 4022}, {QKeySequence(Qt::Key_PageUp), 4024},
        {QKeySequence(Qt::Key_Home), 4025}, {QKeySequence(Qt::Key_End), 4026},
        {QKeySequence(Qt::Key_Escape), 2}, {QKeySequence("Ctrl+J"), 4027},
        // The zoom buttons' keys.
        {QKeySequence("Ctrl++"), 29}, {QKeySequence("Ctrl+="), 29}, {QKeySequence("Ctrl+-"), 30},
    };
    for (const auto& [key, command] : keys) {
        seen.clear();
        QTest::keySequence(&w, key);
        ASSERT_EQ(seen.size(), 1u) << key.toString().toStdString();
        EXPECT_EQ(seen[0], command) << key.toString().toStdString();
    }
    // Menu items send their own numbers.
    for (int command : {8, 4, 36, 21, 22, 2, 400, 601, 500, 28, 17, 7, 700, 901, 900, 27, 24, 4017, 26, 3}) {
        seen.clear();
        w.MenuAction(command)->trigger();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], command);
    }
}

TEST(MainWindowTest, CommandLineOpenings) {
    struct Case {
        const char* name;
        std::function<std::vector<std::string>(Shell&)> args;
        std::function<void(Shell&)> before;
        std::function<void(Shell&)> check;
    };
    const std::string hundred = Lines(130);
    const Case cases[] = {
        {"unquoted path with a blank grows until it opens",
         [](Shell& s) {
             s.Doc("My Documents", "");  // (a file, so the folder name below is free)
             std::filesystem::create_directory(s.docs.Path() + "/My Docs");
             s.Doc("My Docs/a.txt", "abc\n");
             return std::vector<std::string>{s.docs.Path() + "/My", "Docs/a.txt"};
         },
         {},
         [](Shell& s) {
             EXPECT_EQ(s.shell().CurrentFile, s.docs.Path() + "/My Docs/a.txt");
             EXPECT_TRUE(s.ui.asked.empty());
         }},
        {"quoted path with a blank",
         [](Shell& s) {
             std::filesystem::create_directory(s.docs.Path() + "/My Docs");
             s.Doc("My Docs/a.txt", "abc\n");
             return std::vector<std::string>{s.docs.Path() + "/My Docs/a.txt"};
         },
         {},
         [](Shell& s) { EXPECT_EQ(s.shell().CurrentFile, s.docs.Path() + "/My Docs/a.txt"); }},
        {"/j120 before the file",
         [&](Shell& s) { return std::vector<std::string>{"/j120", s.Doc("a.txt", hundred)}; },
         {},
         [](Shell& s) {
             // 60 lines a page: line 120 is the last of the second page.
             EXPECT_EQ(s.shell().CurrentPage, 2);
             EXPECT_EQ(s.shell().PageCount, 3);
             EXPECT_EQ(s.shell().JumpLine, 0);
         }},
        {"/j120 after the file",
         [&](Shell& s) { return std::vector<std::string>{s.Doc("a.txt", hundred), "/j121"}; },
         {},
         [](Shell& s) { EXPECT_EQ(s.shell().CurrentPage, 3); }},
        {"/5 with MaxStyleNumber 5 uses style 0, no style by extension",
         [](Shell& s) { return std::vector<std::string>{"/5", s.Doc("a.txt", "x\n")}; },
         [](Shell& s) {
             s.session->context.options.MaxStyleNumber = 5;
             s.StoreStyle(1, "TXT", "*.txt");
         },
         [](Shell& s) { EXPECT_EQ(s.app().CurrentStyle, 0); }},
        {"/5 with MaxStyleNumber 6 uses style 5",
         [](Shell& s) { return std::vector<std::string>{"/5", s.Doc("a.txt", "x\n")}; },
         [](Shell& s) {
             s.session->context.options.MaxStyleNumber = 6;
             s.StoreStyle(1, "TXT", "*.txt");
         },
         [](Shell& s) {
             EXPECT_EQ(s.app().CurrentStyle, 5);
             EXPECT_EQ(s.app().StyleNumber, 0);  // the default style is not the command line's
         }},
        {"without a style number the extension chooses",
         [](Shell& s) { return std::vector<std::string>{s.Doc("a.txt", "x\n")}; },
         [](Shell& s) { s.StoreStyle(1, "TXT", "*.txt"); },
         [](Shell& s) {
             EXPECT_EQ(s.app().CurrentStyle, 1);
             EXPECT_EQ(FixedText(s.session->context.style.work.StyleName), "TXT");
         }},
        {"/p- opens without printing though DropPrint is stored on",
         [](Shell& s) { return std::vector<std::string>{"/p-", s.Doc("a.txt", "x\n")}; },
         [](Shell& s) { s.session->context.options.DropPrint = 1; },
         [](Shell& s) {
             EXPECT_TRUE(s.prints.empty());
             EXPECT_EQ(s.shell().CurrentFile, s.docs.Path() + "/a.txt");
         }},
        {"/p prints each file as it opens",
         [](Shell& s) { return std::vector<std::string>{"/p", s.Doc("a.txt", "x\n"), s.Doc("b.txt", "y\n")}; },
         {},
         [](Shell& s) {
             ASSERT_EQ(s.prints.size(), 2u);
             EXPECT_EQ(s.prints[0].file, s.docs.Path() + "/a.txt");
             EXPECT_EQ(s.prints[1].file, s.docs.Path() + "/b.txt");
             EXPECT_EQ(s.shell().CurrentFile, s.docs.Path() + "/b.txt");
         }},
        {"the missing middle file",
         [](Shell& s) {
             return std::vector<std::string>{s.Doc("a.txt", "x\n"), s.docs.Path() + "/missing.txt",
                                             s.Doc("b.txt", "y\n")};
         },
         {},
         [](Shell& s) {
             ASSERT_EQ(s.ui.asked.size(), 1u);
             EXPECT_EQ(s.ui.asked[0].text, "[" + s.docs.Path() + "/missing.txt " + s.docs.Path() +
                                               "/b.txt] がオープンできません。\nそのようなファイルはありません。");
             EXPECT_EQ(s.ui.asked[0].caption, "Lumeko エラー");
             EXPECT_EQ(s.shell().CurrentFile, "");
             EXPECT_EQ(s.app().RecentFile[0], s.docs.Path() + "/a.txt");
             EXPECT_EQ(s.app().RecentFile[1], "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell s;
        if (c.before) c.before(s);
        ASSERT_TRUE(s.Start(c.args(s)));
        c.check(s);
        EXPECT_TRUE(s.Window().isVisible());
        if (s.shell().PageCount > 0)
            EXPECT_EQ(s.Window().PageIndicatorText(),
                      QString("Page %1/%2").arg(s.shell().CurrentPage).arg(s.shell().PageCount));
    }
}

// A document that does not open is said to, with the reason a user can act on.
TEST(MainWindowTest, OpenFailuresSayWhy) {
    TempDir docs("lumeko-docs");
    const std::string readable = docs.Write("a.txt", "x\n");
    const std::string locked = docs.Write("locked.txt", "x\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {readable, ""},
        {docs.Path() + "/missing.txt", "そのようなファイルはありません。"},
        {docs.Path() + "/a.txt/b.txt", "そのようなファイルはありません。"},
        {docs.Path(), "フォルダです。ファイルを指定してください。"},
        // Permissions do not bind the superuser.
        {locked, ::geteuid() == 0 ? "" : "読む権限がありません。"},
    };
    for (const auto& c : cases) EXPECT_EQ(OpenFailureReason(c.path), c.reason) << c.path;
    EXPECT_EQ(CannotOpenMessage("dir", docs.Path()), "[dir] がオープンできません。\nフォルダです。ファイルを指定してください。");
    EXPECT_EQ(CannotOpenDocumentMessage(docs.Path() + "/missing.txt"),
              "ファイルがオープンできません\nそのようなファイルはありません。");
    // From the command line, a folder named alone.
    Shell s;
    ASSERT_TRUE(s.Start({s.docs.Path()}));
    ASSERT_EQ(s.ui.asked.size(), 1u);
    EXPECT_EQ(s.ui.asked[0].text, "[" + s.docs.Path() + "] がオープンできません。\nフォルダです。ファイルを指定してください。");
    EXPECT_EQ(s.shell().CurrentFile, "");
}

TEST(MainWindowTest, BinaryLookingFilesAreSaidSoBeforeTheyPrint) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string bytes;
        bool binary;
    } samples[] = {
        {"a program", "\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3E\0"s, true},
        {"UTF-16 text", "a\0b\0c\0\n\0"s, true},
        {"control bytes without a NUL", std::string(40, '\x01') + "text" + std::string(40, '\x07'), true},
        {"ASCII with tabs, form feeds and the end mark", "a\tb\r\n\fc\bd\x1A\n", false},
        {"Shift-JIS", "\x93\xfa\x96\x7b\x8c\xea\n", false},
        {"ISO-2022-JP", "\x1b$B$3$s\x1b(B\n", false},
        {"a few stray controls in text", "line one\x01\nline two\x02\nline three\n", false},
        {"empty", "", false},
    };
    for (const auto& sample : samples) EXPECT_EQ(LooksBinary(sample.bytes), sample.binary) << sample.name;

    // From the window: the question comes before anything prints; No prints nothing.
    Shell s;
    MainWindow& w = s.Window();
    w.OpenDocument(s.Doc("image.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s));
    s.ui.answers.push_back(Answer::No);
    w.Command(kCmdPrint);
    ASSERT_EQ(s.ui.asked.size(), 1u);
    EXPECT_EQ(s.ui.asked[0].text, "[image.png] はテキストではないようです（文字として読めないバイトを含みます）。\n"
                                  "このまま印刷しますか?");
    EXPECT_EQ(s.ui.asked[0].buttons, Buttons::YesNo);
    EXPECT_TRUE(s.prints.empty());
    s.ui.answers.push_back(Answer::Yes);
    w.Command(kCmdPrint);
    EXPECT_EQ(s.prints.size(), 1u);
    // Text prints without a word.
    w.OpenDocument(s.Doc("a.txt", "text\n"));
    w.Command(kCmdPrint);
    EXPECT_EQ(s.prints.size(), 2u);
    EXPECT_EQ(s.ui.asked.size(), 2u);
}

// A switch of the command line lasts for its run: dialogs that do not show it write it as it
// was stored; the start-up options dialog, which shows it, writes it as confirmed.
TEST(MainWindowTest, RunSwitchesAreStoredOnlyByTheDialogThatShowsThem) {
    Shell s;
    auto storedStyleSelect = [&] {
        ScriptedUi quiet;
        SettingsStore store(s.home.Path(), quiet);
        ProgramOptions options;
        LoadOptions(store, options);
        return options.StyleSelect;
    };
    // /s opens the style-load dialog at start.
    test::OnNextDialog([](QDialog* d) { test::ClickControl(d, 2); });
    ASSERT_TRUE(s.Start({"/s"}));
    MainWindow& w = s.Window();
    ASSERT_EQ(s.session->context.options.StyleSelect, 1);
    const struct {
        const char* name;
        std::function<void()> run;
    } others[] = {
        {"toolbar OK",
         [&] {
             test::OnNextDialog([](QDialog* d) { test::ClickControl(d, 1); });
             w.Command(kCmdToolbar);
         }},
        {"SetHeader 更新",
         [&] {
             test::OnNextDialog([](QDialog* d) {
                 test::ClickControl(d, 1084);
                 test::ClickControl(d, 2);
             });
             RunSetHeaderDialog(w, false);
         }},
        {"options OK",
         [&] {
             test::OnNextDialog([](QDialog* d) { test::ClickControl(d, 1); });
             w.Command(kCmdOptions);
         }},
    };
    for (const auto& other : others) {
        other.run();
        EXPECT_EQ(storedStyleSelect(), 0) << other.name;
        EXPECT_EQ(s.session->context.options.StyleSelect, 1) << other.name;
    }
    test::OnNextDialog([](QDialog* d) { test::ClickControl(d, 1); });
    w.Command(kCmdStartup);
    EXPECT_EQ(storedStyleSelect(), 1);
    // Confirmed there, the switch is the stored value from then on.
    test::OnNextDialog([](QDialog* d) { test::ClickControl(d, 1); });
    w.Command(kCmdToolbar);
    EXPECT_EQ(storedStyleSelect(), 1);
}

// The close box during a print job asks as the job's stop button does: confirmed, the job stops
// and the window closes once it has ended; declined, the job prints on and the window stays.
TEST(MainWindowTest, TheCloseBoxDuringAPrintJobAsksToStopIt) {
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirmed" : "declined");
        Shell s;
        MainWindow& w = s.Window();
        w.SetPrinter({});  // the real print command on the fake printers
        w.OpenDocument(s.Doc("long.txt", Lines(3000)));
        ASSERT_GT(s.shell().PageCount, 10);
        s.ui.answers = {confirm ? Answer::Ok : Answer::Cancel};
        // The close box, once the progress window shows.
        bool closedDuringJob = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == "PrintStop" && t->isVisible()) {
                    poll.stop();
                    w.close();
                    closedDuringJob = w.Closed();
                    return;
                }
        });
        poll.start(0);
        test::OnNextDialog([](QDialog* d) { test::ClickControl(d, 1); });  // Print: OK
        w.Command(kCmdPrint);
        poll.stop();
        EXPECT_FALSE(closedDuringJob);
        ASSERT_FALSE(s.ui.asked.empty());
        EXPECT_EQ(s.ui.asked[0].text, "印刷を中止します");
        const std::vector<RecordedOp>& ops = s.printers.Recorded();
        const bool aborted = std::any_of(ops.begin(), ops.end(), [](const RecordedOp& op) {
            return op.kind == RecordedOp::Kind::AbortDoc;
        });
        EXPECT_EQ(aborted, confirm);
        EXPECT_EQ(w.Closed(), confirm);
    }
}

TEST(MainWindowTest, StartUpOptions) {
    TempDir temp("lumeko-temp");
    // This has to be set before the window is made, because the constructor already writes the
    // clipboard document into this folder.
    setenv("TEMP", temp.Path().c_str(), 1);
    // ClipStart reads the clipboard while the window is made; a file of the command line then
    // replaces it. StyleSelect sends the load-style command; IconStart starts minimised.
    QGuiApplication::clipboard()->setText("clip");
    Shell s([](Session& session) {
        session.context.options.ClipStart = 1;
        session.context.options.StyleSelect = 1;
        session.context.options.IconStart = 1;
    });
    // Asking for the window here, ahead of the start, lets the test see the clipboard document
    // before the file of the command line replaces it, and set the filter in time for StartUp.
    MainWindow& w = s.Window();
    EXPECT_EQ(s.shell().CurrentFile, temp.Path() + "/~LMKCLIP.TMP");
    EXPECT_EQ(ReadFile(temp.Path() + "/~LMKCLIP.TMP"), "clip");
    std::vector<int> sent;
    w.SetCommandFilter([&](int command) {
        sent.push_back(command);
        // Just the load-style command is stopped; others would run normally and still be noted.
        return command == kCmdLoadStyle;  // its dialog is not opened here
    });
    const std::string file = s.Doc("a.txt", "x\n");
    ASSERT_TRUE(s.Start({file}));
    // One entry also shows that StartUp opens the file directly and not by way of a command.
    EXPECT_EQ(sent, std::vector<int>{kCmdLoadStyle});
    EXPECT_EQ(s.shell().CurrentFile, file);
    EXPECT_TRUE(w.isMinimized());
    // The environment belongs to the whole process, so the variable must not stay behind and point
    // later tests to a folder that is removed with this test.
    unsetenv("TEMP");
}

TEST(MainWindowTest, QuickModeWithFilesPrintsWithoutDialogAndEnds) {
    Shell s;
    // False is the expected result: quick mode prints the files, goes through the exit and never
    // shows the window.
    EXPECT_FALSE(s.Start({"/q", s.Doc("a.txt", "x\n"), s.Doc("b.txt", "y\n")}));
    EXPECT_TRUE(s.Window().Closed());
    EXPECT_FALSE(s.Window().isVisible());
    ASSERT_EQ(s.prints.size(), 2u);
    EXPECT_TRUE(s.prints[0].skipDialog);
    EXPECT_TRUE(s.prints[1].skipDialog);
    // The exit of quick mode saves the application state like any other, with the file opened last
    // at the top.
    EXPECT_EQ(s.Stored().RecentFile[0], s.docs.Path() + "/b.txt");
}

TEST(MainWindowTest, RecentFilesOrderAndLimit) {
    Shell s;
    MainWindow& w = s.Window();
    std::string chosen;
    w.SetFileChooser([&](const std::vector<std::string>&, int, const std::string&) {
        // The name is read by reference when the command runs, so setting it before each open
        // command is enough to pick another file. The 0 is the position of the filter chosen.
        return std::make_optional(std::make_pair(chosen, 0));
    });
    std::vector<std::string> files;
    for (int i = 1; i <= 6; ++i) files.push_back(s.Doc("f" + std::to_string(i) + ".txt", "x\n"));
    // Each opening goes in at the top, so after this loop the list reads f5, f4, f3, f2, f1.
    for (int i = 0; i < 5; ++i) {
        chosen = files[i];
        w.Command(kCmdOpen);
    }
    // Opening the third again moves it to the top; nothing is lost.
    chosen = files[2];
    // f3 leaves its third place and goes to the top: f3, f5, f4, f2, f1. The entries that stood
    // above it move down by one and those below it stay.
    w.Command(kCmdOpen);
    EXPECT_EQ(s.app().RecentFile[0], files[2]);
    EXPECT_EQ(s.app().RecentFile[1], files[4]);
    EXPECT_EQ(s.app().RecentFile[2], files[3]);
    EXPECT_EQ(s.app().RecentFile[3], files[1]);
    EXPECT_EQ(s.app().RecentFile[4], files[0]);
    // A sixth file pushes the fifth entry out of the list and the menu.
    chosen = files[5];
    // The list becomes f6, f3, f5, f4, f2, and f1 drops out. The texts of items 31 to 35 must
    // follow at once, without the menu being opened.
    w.Command(kCmdOpen);
    EXPECT_EQ(s.app().RecentFile[0], files[5]);
    EXPECT_EQ(s.app().RecentFile[4], files[1]);
    EXPECT_EQ(w.MenuAction(35)->text(), QString::fromStdString("&5 " + files[1]));
    EXPECT_EQ(w.MenuAction(31)->text(), QString::fromStdString("&1 " + files[5]));
    // The same path in another letter case is another entry.
    std::string upper = files[5];
    // The path ends in "f6.txt", six characters, so this replaces the "f6" that begins there. The
    // list is now F6, f6, f3, f5, f4, which puts f3 in third place for command 33 below.
    upper.replace(upper.size() - 6, 2, "F6");
    w.OpenDocument(upper);
    EXPECT_EQ(s.app().RecentFile[0], upper);
    EXPECT_EQ(s.app().RecentFile[1], files[5]);
    // A recent item opens its entry whether or not the file is still there.
    std::filesystem::remove(files[2]);
    w.Command(33);  // entry 3 is files[2] now
    EXPECT_EQ(s.shell().CurrentFile, files[2]);
    EXPECT_EQ(s.app().RecentFile[0], files[2]);
    // A file that is gone still becomes the current document and moves to the top, but it counts
    // no pages. This differs from the command line, which reports a name that does not open.
    EXPECT_EQ(s.shell().PageCount, 0);
}

TEST(MainWindowTest, ClipboardDocumentNewAndAppended) {
    TempDir temp("lumeko-temp");
    setenv("TEMP", (temp.Path() + "/").c_str(), 1);
    Shell s;
    MainWindow& w = s.Window();
    const std::string path = temp.Path() + "/~LMKCLIP.TMP";
    QGuiApplication::clipboard()->setText("abc");
    w.Command(kCmdClipboard);
    EXPECT_EQ(ReadFile(path), "abc");
    QGuiApplication::clipboard()->setText("def");
    w.Command(kCmdClipboardAdd);
    EXPECT_EQ(ReadFile(path), "abc\ndef");
    EXPECT_EQ(s.shell().CurrentFile, path);
    EXPECT_EQ(s.shell().LineCount, 2);
    EXPECT_EQ(s.app().RecentFile[0], "");  // never in the recent files
    // Japanese text arrives as CP932.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("日本"));
    w.Command(kCmdClipboard);
    EXPECT_EQ(ReadFile(path), "\x93\xfa\x96\x7b");
    // Appending to a new (or empty) file still begins with one line feed.
    std::filesystem::remove(path);
    QGuiApplication::clipboard()->setText("x");
    w.Command(kCmdClipboardAdd);
    EXPECT_EQ(ReadFile(path), "\nx");
    // An empty clipboard leaves an empty document.
    QGuiApplication::clipboard()->clear();
    w.Command(kCmdClipboard);
    EXPECT_EQ(ReadFile(path), "");
    // A link in its place is not followed: the message, and the document stays.
    std::filesystem::remove(path);
    const std::string target = temp.Path() + "/target";
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, path);
    s.shell().CurrentFile = "/d/shown.txt";
    QGuiApplication::clipboard()->setText("evil");
    w.Command(kCmdClipboard);
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_EQ(s.shell().CurrentFile, "/d/shown.txt");
    ASSERT_FALSE(s.ui.asked.empty());
    EXPECT_EQ(s.ui.asked.back().text.rfind("クリップボードの内容がファイルに書き込めません\n" + path + ": ", 0), 0u)
        << s.ui.asked.back().text;
    EXPECT_EQ(s.ui.asked.back().caption, "Lumeko エラー");
    unsetenv("TEMP");
}

TEST(MainWindowTest, ClipboardPathFromTheTemporaryFolder) {
    // The slash is added just when the folder does not end with one.
    EXPECT_EQ(ClipboardDocumentPath("/tmp/x/"), "/tmp/x/~LMKCLIP.TMP");
    EXPECT_EQ(ClipboardDocumentPath("/tmp/x"), "/tmp/x/~LMKCLIP.TMP");
    setenv("TEMP", "/t1", 1);
    setenv("TMPDIR", "/t2", 1);
    // TEMP goes before TMPDIR, and /tmp is what remains when neither is set.
    EXPECT_EQ(TemporaryFolder(), "/t1");
    unsetenv("TEMP");
    EXPECT_EQ(TemporaryFolder(), "/t2");
    unsetenv("TMPDIR");
    EXPECT_EQ(TemporaryFolder(), "/tmp");
}

TEST(MainWindowTest, EditorCommandLine) {
    Shell s;
    MainWindow& w = s.Window();
    // The blank in the name checks that the path reaches the editor as one argument and is not
    // split like the editor's command line.
    const std::string file = s.Doc("a b.txt", Lines(200));
    w.OpenDocument(file);
    s.session->context.options.Editor = "myedit /j<L>";
    // The page shown begins at line 121.
    s.session->context.composer.TopLine = 120;
    w.Command(kCmdEdit);
    ASSERT_EQ(s.editorRuns.size(), 1u);
    // The command line is cut at its blank into program and option, <L> is replaced by TopLine as
    // it stands, 120, and the file follows as the last argument.
    EXPECT_EQ(s.editorRuns[0], (std::vector<std::string>{"myedit", "/j120", file}));
    // The document is counted again afterwards.
    EXPECT_EQ(s.shell().PageCount, 4);
}

// An editor that cannot be started is named in an error message; the document stays as it was.
TEST(MainWindowTest, EditorThatCannotBeStartedIsNamed) {
    struct Case {
        const char* editor;
        const char* message;
    };
    const Case cases[] = {
        {"'/opt/no such/editor' +<L>", "エディタ「/opt/no such/editor」を起動できません"},
        {"   ", "起動エディタ名が設定されていません（「その他のオプション」で設定します）"},
    };
    for (const Case& c : cases) {
        Shell s;
        MainWindow& w = s.Window();
        w.SetEditorStarter([&](const std::vector<std::string>& args) {
            s.editorRuns.push_back(args);
            return false;
        });
        const std::string file = s.Doc("a.txt", Lines(200));
        w.OpenDocument(file);
        s.session->context.options.Editor = c.editor;
        s.ui.asked.clear();
        w.Command(kCmdEdit);
        ASSERT_EQ(s.ui.asked.size(), 1u) << c.editor;
        EXPECT_EQ(s.ui.asked[0].text, c.message);
        EXPECT_EQ(s.ui.asked[0].icon, MessageIcon::Warning);
        EXPECT_EQ(s.shell().CurrentFile, file);
        EXPECT_EQ(s.shell().PageCount, 4);
    }
    // One that starts says nothing.
    Shell s;
    MainWindow& w = s.Window();
    w.OpenDocument(s.Doc("b.txt", Lines(10)));
    s.ui.asked.clear();
    w.Command(kCmdEdit);
    EXPECT_EQ(s.editorRuns.size(), 1u);
    EXPECT_TRUE(s.ui.asked.empty());
}

TEST(MainWindowTest, MenuStatesWhenTheMenuOpens) {
    Shell s;
    MainWindow& w = s.Window();
    QMenu* fileMenu = w.menuBar()->actions()[0]->menu();
    // The clipboard is shared by the tests of this process, so text left by another one has to go
    // before the disabled state can be checked.
    QGuiApplication::clipboard()->clear();
    // The signal alone makes the window update its items, so no menu has to be opened on the
    // screen.
    emit fileMenu->aboutToShow();
    EXPECT_FALSE(w.MenuAction(4)->isEnabled());
    EXPECT_FALSE(w.MenuAction(36)->isEnabled());
    EXPECT_FALSE(w.MenuAction(7)->isEnabled());  // no document
    QGuiApplication::clipboard()->setText("abc");
    w.OpenDocument(s.Doc("a.txt", "x\n"));
    emit fileMenu->aboutToShow();
    EXPECT_TRUE(w.MenuAction(4)->isEnabled());
    EXPECT_TRUE(w.MenuAction(36)->isEnabled());
    EXPECT_TRUE(w.MenuAction(7)->isEnabled());
    // The name stays the current document while its file disappears. The edit item must then be
    // disabled, so its state follows the file on disk and not just the name. The signal of the
    // print menu, where the item sits, is used this time.
    std::filesystem::remove(s.shell().CurrentFile);
    emit w.menuBar()->actions()[2]->menu()->aboutToShow();
    EXPECT_FALSE(w.MenuAction(7)->isEnabled());
}

TEST(MainWindowTest, OpenDialogFiltersAndFolder) {
    Shell s;
    MainWindow& w = s.Window();
    std::vector<std::string> offered;
    int selectedOffered = -1;
    std::string folderOffered;
    std::optional<std::pair<std::string, int>> answer;
    w.SetFileChooser([&](const std::vector<std::string>& filters, int selected, const std::string& folder) {
        offered = filters;
        selectedOffered = selected;
        folderOffered = folder;
        return answer;
    });
    const std::string file = s.Doc("a.txt", "x\n");
    // First use: the four standard filters, the first selected; the user picks the third.
    answer = std::make_pair(file, 2);
    w.Command(kCmdOpen);
    ASSERT_EQ(offered.size(), 4u);
    EXPECT_EQ(offered[0], "すべてのﾌｧｲﾙ(*.*) (*)");
    EXPECT_EQ(offered[3], "C++ｿｰｽ(*.c *.cpp *.h) (*.c *.cpp *.h)");
    EXPECT_EQ(selectedOffered, 0);
    EXPECT_EQ(s.app().OpenFileDir, s.docs.Path());
    EXPECT_EQ(s.shell().CurrentFile, file);
    // The choice is remembered; the folder of the last file is where it starts.
    answer.reset();
    w.Command(kCmdOpen);
    EXPECT_EQ(selectedOffered, 2);
    EXPECT_EQ(folderOffered, s.docs.Path());
    // With the style's Extension its filter comes first and is selected.
    SetFixedText(s.session->context.style.work.Extension, "*.txt;*.log");
    w.Command(kCmdOpen);
    ASSERT_EQ(offered.size(), 5u);
    EXPECT_EQ(offered[0], "関連付ﾌｧｲﾙ(*.txt;*.log) (*.txt *.log)");
    EXPECT_EQ(selectedOffered, 0);
    // Without it again, the style's filter having been the choice, the first standard one is.
    SetFixedText(s.session->context.style.work.Extension, "");
    w.Command(kCmdOpen);
    EXPECT_EQ(offered.size(), 4u);
    EXPECT_EQ(selectedOffered, 0);
    // Cancel changes nothing; the open dialog never chooses a style by itself.
    EXPECT_EQ(s.shell().CurrentFile, file);
    EXPECT_EQ(FolderOf("/a.txt"), "/");
    // The dialog itself shows each label once, as the program names it, while Qt still reads
    // the patterns: "*.*" lists every file, also those without a dot.
    SetFixedText(s.session->context.style.work.Extension, "*.txt;*.log");
    int index = 1;
    const OpenFilters styled = OpenFileFilters(s.session->context.style.work, index);
    std::unique_ptr<QFileDialog> dialog = MakeOpenFileDialog(nullptr, styled.filters, 1, s.docs.Path());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
    EXPECT_EQ(shown, (QStringList{"関連付ﾌｧｲﾙ(*.txt;*.log)", "すべてのﾌｧｲﾙ(*.*)", "ﾃｷｽﾄﾌｧｲﾙ(*.txt)",
                                  "ﾄﾞｷｭﾒﾝﾄﾌｧｲﾙ(*.doc)", "C++ｿｰｽ(*.c *.cpp *.h)"}));
    EXPECT_EQ(ChosenFilter(*dialog), 1);
    dialog->selectNameFilter(QString::fromStdString(styled.filters[4]));
    EXPECT_EQ(ChosenFilter(*dialog), 4);
    EXPECT_EQ(FolderOf("a.txt"), "");
}

TEST(MainWindowTest, DroppedFiles) {
    Shell s;
    MainWindow& w = s.Window();
    s.StoreStyle(2, "TXT", "*.TXT");
    const std::string a = s.Doc("report.txt", "x\n");
    const std::string b = s.Doc("b.txt", "y\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)), QUrl::fromLocalFile(QString::fromStdString(b))});
    // A source that offers a move and proposes it (Shift held): the drop is taken as a copy,
    // so that the source never deletes the user's file.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::ShiftModifier);
    ASSERT_EQ(drop.proposedAction(), Qt::MoveAction);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::ShiftModifier);
    static_cast<QObject&>(w).event(&enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    // Straight to the window: the application's delivery wants a drag in progress.
    static_cast<QObject&>(w).event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // Only the first file; its style by extension (case ignored); no print without DropPrint.
    EXPECT_EQ(s.shell().CurrentFile, a);
    EXPECT_EQ(s.app().RecentFile[0], a);
    EXPECT_EQ(s.app().RecentFile[1], "");
    EXPECT_EQ(s.app().CurrentStyle, 2);
    EXPECT_TRUE(s.prints.empty());
    // With DropPrint the drop prints; the dialog is skipped only while minimised.
    s.session->context.options.DropPrint = 1;
    w.DropFile(b);
    ASSERT_EQ(s.prints.size(), 1u);
    EXPECT_EQ(s.prints[0].file, b);
    EXPECT_FALSE(s.prints[0].skipDialog);
}

TEST(MainWindowTest, ExitQuestionCancelKeepsTheWindow) {
    Shell s;
    MainWindow& w = s.Window();
    w.show();
    // The working copy now differs from the stored style, which is what makes the exit ask.
    s.session->context.style.work.Width += 1;  // an unsaved change
    s.app().RecentFile[0] = "/d/kept.txt";
    // The scripted Ui gives this answer to the coming question, so it has to be in place before
    // the command.
    s.ui.answers = {Answer::Cancel};
    w.Command(kCmdExit);
    ASSERT_EQ(s.ui.asked.size(), 1u);
    EXPECT_EQ(s.ui.asked[0].text, "現在のスタイルに変更点があります。\n保存しますか?");
    EXPECT_EQ(s.ui.asked[0].caption, "Lumeko [STYLE0]");
    EXPECT_FALSE(w.Closed());
    EXPECT_TRUE(w.isVisible());
    // The entry was set in the running session alone. Finding it missing on disk shows that the
    // cancelled exit stopped before saving.
    EXPECT_EQ(s.Stored().RecentFile[0], "");  // the application state was not saved
    // No: the window closes and the state is saved, the change not.
    s.ui.answers = {Answer::No};
    w.Command(kCmdExit);
    EXPECT_TRUE(w.Closed());
    EXPECT_FALSE(w.isVisible());
    // The answer No concerns the style; the application state is written regardless.
    EXPECT_EQ(s.Stored().RecentFile[0], "/d/kept.txt");
}

// The zoom the preview shows is the zoom the exit saves, and the next run starts with it.
TEST(MainWindowTest, ZoomIsSavedAtExit) {
    Shell s;
    MainWindow& w = s.Window();
    w.show();
    // From 2 the steps in, in, out, in lead to 3, 4, 3 and 4. The step out shows that the result
    // is more than a count of the commands.
    s.app().ScaleNumber = 2;
    w.Command(kCmdZoomIn);
    w.Command(kCmdZoomIn);
    w.Command(kCmdZoomOut);
    w.Command(kCmdZoomIn);
    EXPECT_EQ(s.app().ScaleNumber, 4);
    w.Command(kCmdExit);
    ASSERT_TRUE(w.Closed());
    EXPECT_EQ(s.Stored().ScaleNumber, 4);
}

// The rectangle kept is the client area's: a frame known only after the first showing (X11)
// cannot move it (WindowPlaceTest has the framed case).
TEST(MainWindowTest, WindowRectangleSavedAndRestored) {
    QRect moved;
    // The folder lives outside the inner block, so the second session reads what the first one
    // saved.
    TempDir home("lumeko-rect");
    {
        // The first run gets its own scope, so its window and session are destroyed before the
        // second run starts.
        ScriptedUi ui;
        FakePrinterService printers;
        Session session(home.Path(), ui, printers);
        session.LoadState();
        session.context.app.MainX = 40;
        session.context.app.MainY = 30;
        session.context.app.MainW = 500;
        session.context.app.MainH = 400;
        // The window's own size, not the sheet's.
        session.context.options.AutoResize = 0;
        MainWindow w(session);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(w.geometry(), QRect(40, 30, 500, 400));
        w.move(70, 60);
        w.resize(520, 430);
        // The move and resize events need a turn of the event loop before the window can note its
        // new rectangle.
        QTest::qWait(20);
        // The real rectangle is read back and not taken as (70, 60): move() places the frame,
        // while geometry() is the client area, and the two differ where there is a frame.
        moved = w.geometry();
        w.Command(kCmdExit);
        ASSERT_TRUE(w.Closed());
    }
    ScriptedUi ui;
    FakePrinterService printers;
    Session session(home.Path(), ui, printers);
    session.LoadState();
    session.context.options.AutoResize = 0;
    // The loaded numbers are compared before the second window is made, so an error in saving
    // shows apart from one in restoring.
    EXPECT_EQ(QRect(session.context.app.MainX, session.context.app.MainY, session.context.app.MainW,
                    session.context.app.MainH),
              moved);
    MainWindow w(session);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.geometry(), moved);
}

// A place kept from a screen that is no longer there brings the window back onto the screen.
TEST(MainWindowTest, WindowKeptOffTheScreenComesBackOnIt) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QPoint kept;
    };
    // Each place puts the whole window outside. In the first case, a window of 450 by 250 that
    // starts 500 to the left and 400 above ends 50 short of the left edge and 150 short of the
    // top.
    const Case cases[] = {
        {"above and left of the screen", area.topLeft() - QPoint(500, 400)},
        {"beyond its right edge", QPoint(area.right() + 3000, area.top() + 10)},
        {"below its bottom edge", QPoint(area.left() + 10, area.bottom() + 2000)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir home("lumeko-rect");
        ScriptedUi ui;
        FakePrinterService printers;
        Session session(home.Path(), ui, printers);
        session.LoadState();
        session.context.app.MainX = k.kept.x();
        session.context.app.MainY = k.kept.y();
        session.context.app.MainW = 450;
        session.context.app.MainH = 250;
        session.context.options.AutoResize = 0;
        MainWindow w(session);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // The top left corner is the part that must be within the available area. The size has to
        // stay as it was kept, so the window is moved and not shrunk.
        EXPECT_TRUE(area.contains(w.geometry().topLeft()))
            << w.geometry().x() << "," << w.geometry().y();
        EXPECT_EQ(w.geometry().size(), QSize(450, 250));
        w.Command(kCmdExit);
    }
}

TEST(MainWindowTest, TheStartUpPrinterIsGivenBackAtExit) {
    Shell s;
    FakePrinterService::Printer other;
    other.name = "Other";
    s.printers.AddPrinter(other);
    // Noted before the window exists, because making it loads style 0 and thereby changes the
    // default printer.
    const std::string startup = s.printers.DefaultPrinterEntry();
    // Style 0 names another printer: loading it makes that the program's default printer.
    {
        // The style is changed on disk through scratch objects, so the printer of the running
        // session stays untouched until the window loads the slot.
        Style scratch;
        AppState state;
        StyleLoadHooks plain;
        LoadStyle(s.session->store, 0, scratch, state, plain);
        SetFixedText(scratch.work.PrinterName, "Other,fake,FAKE:");
        SaveStyle(s.session->store, 0, scratch, state, plain);
    }
    MainWindow& w = s.Window();
    // A printer entry is made of parts separated by commas with the name first, so the name is cut
    // out for the comparison.
    EXPECT_EQ(CutAtComma(s.printers.DefaultPrinterEntry()), "Other");
    EXPECT_EQ(s.session->context.device.DeviceName, "Other");
    w.Command(kCmdExit);
    ASSERT_TRUE(w.Closed());
    // The whole entry is compared here and not just the name, as the exit must put back exactly
    // what was there.
    EXPECT_EQ(s.printers.DefaultPrinterEntry(), startup);
}

TEST(MainWindowTest, FrameFollowsAutoResize) {
    Shell sized([](Session& session) { session.context.options.AutoResize = 1; });
    const Qt::WindowFlags fixed = sized.Window().windowFlags();
    EXPECT_FALSE(fixed & Qt::WindowMaximizeButtonHint);
    // Setting window flags by hand can drop the other buttons as well, so minimise and close are
    // checked to be still there when maximise is gone.
    EXPECT_TRUE(fixed & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(fixed & Qt::WindowCloseButtonHint);
    Shell free([](Session& session) { session.context.options.AutoResize = 0; });
    EXPECT_TRUE(free.Window().windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(MainWindowTest, PageCommands) {
    Shell s;
    MainWindow& w = s.Window();
    w.OpenDocument(s.Doc("a.txt", Lines(400)));
    ASSERT_EQ(s.shell().PageCount, 7);
    w.Command(kCmdLastPage);
    EXPECT_EQ(s.shell().CurrentPage, 7);
    EXPECT_EQ(w.PageIndicatorText(), "Page 7/7");
    w.Command(kCmdFirstPage);
    EXPECT_EQ(s.shell().CurrentPage, 1);
    EXPECT_EQ(w.PageIndicatorText(), "Page 1/7");
    // A document without text has no sheet to be on.
    w.OpenDocument(s.Doc("empty.txt", ""));
    ASSERT_EQ(s.shell().PageCount, 0);
    EXPECT_EQ(w.PageIndicatorText(), "Page 0/0");
    w.Command(kCmdLastPage);
    EXPECT_EQ(w.PageIndicatorText(), "Page 0/0");
}

// The wheel turns pages as a viewer does: a sheet taller than the window scrolls first, its
// end turns to the next sheet's top and its top back to the previous sheet's end; a sheet that
// fits turns at each notch.
void Wheel(QWidget* target, int notches) {  // negative: towards the user (down the text)
    const QPointF at(40, 40);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

TEST(MainWindowTest, TheWheelScrollsTheSheetAndTurnsPagesAtItsEnds) {
    {
        Shell s([](Session& session) { session.context.options.AutoResize = 0; }, true);
        MainWindow& w = s.Window();
        w.resize(500, 300);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.OpenDocument(s.Doc("a.txt", Lines(400)));
        ASSERT_EQ(s.shell().PageCount, 7);
        PreviewView* preview = w.Preview();
        const int32_t& y = s.session->context.position.PreviewOrigin.y;
        ASSERT_GT(preview->Geometry().pageHeight, preview->ClientSize().height());
        Wheel(preview, -1);
        EXPECT_EQ(s.shell().CurrentPage, 1);
        EXPECT_LT(y, 54);
        for (int i = 0; i < 40 && s.shell().CurrentPage == 1; ++i) Wheel(preview, -1);
        EXPECT_EQ(s.shell().CurrentPage, 2);
        EXPECT_EQ(y, 54);
        EXPECT_EQ(w.PageIndicatorText(), "Page 2/7");
        // Back up: the previous sheet shows its end, its bottom edge in the window.
        Wheel(preview, 1);
        EXPECT_EQ(s.shell().CurrentPage, 1);
        EXPECT_EQ(y + preview->Geometry().pageHeight, preview->ClientSize().height() - 24);
        for (int i = 0; i < 40 && y < 54; ++i) Wheel(preview, 1);
        EXPECT_EQ(y, 54);
        Wheel(preview, 1);
        EXPECT_EQ(s.shell().CurrentPage, 1);
        EXPECT_EQ(y, 54);
    }
    {
        Shell s({}, true);
        MainWindow& w = s.Window();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.OpenDocument(s.Doc("a.txt", Lines(400)));
        PreviewView* preview = w.Preview();
        ASSERT_LE(preview->Geometry().pageHeight + 54, preview->ClientSize().height());
        Wheel(preview, -2);
        EXPECT_EQ(s.shell().CurrentPage, 3);
        Wheel(preview, 1);
        EXPECT_EQ(s.shell().CurrentPage, 2);
        // A touchpad's small steps add up to a notch.
        for (int i = 0; i < 4; ++i) {
            QWheelEvent part(QPointF(40, 40), preview->mapToGlobal(QPointF(40, 40)), QPoint(),
                             QPoint(0, -30), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(preview, &part);
        }
        EXPECT_EQ(s.shell().CurrentPage, 3);
        EXPECT_EQ(s.session->context.position.PreviewOrigin.y, 54);
    }
}

// Ctrl+J asks for a line and shows the sheet that holds it, as /j does at start.
TEST(MainWindowTest, GoToLineShowsTheSheetOfTheLineAsTheCommandLineDoes) {
    Shell atStart;
    const std::string text = Lines(400);
    ASSERT_TRUE(atStart.Start({"/j250", atStart.Doc("a.txt", text)}));
    const int expected = atStart.shell().CurrentPage;
    ASSERT_GT(expected, 1);

    Shell s;
    MainWindow& w = s.Window();
    w.OpenDocument(s.Doc("a.txt", text));
    ASSERT_EQ(s.shell().CurrentPage, 1);
    test::OnNextDialog([](QDialog* d) {
        auto* input = qobject_cast<QInputDialog*>(d);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->windowTitle(), QString("行へ移動"));
        input->setIntValue(250);
        input->accept();
    });
    w.Command(kCmdGoToLine);
    EXPECT_EQ(s.shell().CurrentPage, expected);
    EXPECT_EQ(s.shell().JumpLine, 0);
    EXPECT_EQ(w.PageIndicatorText(), QString("Page %1/7").arg(expected));
    // Cancel moves nothing.
    test::OnNextDialog([](QDialog* d) { d->reject(); });
    w.Command(kCmdFirstPage);
    w.Command(kCmdGoToLine);
    EXPECT_EQ(s.shell().CurrentPage, 1);
}

// The window sized to the sheet stays within the screen's free area (the sheet then scrolls),
// and so does the size kept for the next start; the toolbar with every group on stays
// reachable (what does not fit is behind its extension button).
TEST(MainWindowTest, TheSizedWindowStaysOnTheScreenAndTheToolbarReachable) {
    Shell s([](Session& session) {
        session.context.app.ScaleNumber = 8;
        ToolBarFlags& t = session.context.options.ToolBar;
        for (int ToolBarFlags::*flag :
             {&ToolBarFlags::ClipBoard, &ToolBarFlags::ClipBoardAdd, &ToolBarFlags::Font, &ToolBarFlags::Header,
              &ToolBarFlags::Filter, &ToolBarFlags::Setup, &ToolBarFlags::Edit, &ToolBarFlags::Help})
            t.*flag = 1;
    }, true);
    MainWindow& w = s.Window();
    w.OpenDocument(s.Doc("a.txt", Lines(100)));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.Command(kCmdRefresh);
    QApplication::processEvents();
    const QRect area = w.screen()->availableGeometry();
    PreviewView* preview = w.Preview();
    ASSERT_GT(preview->PreferredClientSize().height(), area.height());
    EXPECT_TRUE(area.contains(w.frameGeometry())) << w.frameGeometry().width() << "x" << w.frameGeometry().height();
    EXPECT_LT(preview->ClientSize().height(), preview->PreferredClientSize().height());
    EXPECT_LE(preview->Picture().height() / preview->Picture().devicePixelRatio(), area.height());
    // The wheel reaches the sheet's end.
    for (int i = 0; i < 40 && s.session->context.position.PreviewOrigin.y >= 0; ++i) {
        QWheelEvent down(QPointF(40, 40), preview->mapToGlobal(QPointF(40, 40)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview, &down);
    }
    EXPECT_LT(s.session->context.position.PreviewOrigin.y, 0);

    // Every toolbar button is on the bar or behind its extension button, at the narrowest window.
    QToolBar* bar = w.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    w.Command(kCmdZoomOut);
    for (int i = 0; i < 8; ++i) w.Command(kCmdZoomOut);
    w.resize(w.minimumSize());
    QApplication::processEvents();
    auto* extension = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
    int hidden = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        QWidget* button = bar->widgetForAction(action);
        if (!button || !button->isVisible() || !bar->rect().contains(button->geometry())) ++hidden;
    }
    if (hidden > 0) {
        ASSERT_NE(extension, nullptr);
        EXPECT_TRUE(extension->isVisible()) << hidden << " buttons cannot be reached";
    }
    EXPECT_LE(bar->geometry().right(), w.width());
    w.Command(kCmdExit);
    const AppState stored = s.Stored();
    EXPECT_LE(stored.MainH, area.height());
    EXPECT_LE(stored.MainW, area.width());
}

// A size kept from a larger screen comes back cut to this one.
TEST(MainWindowTest, AStoredSizeLargerThanTheScreenIsCutToIt) {
    Shell s([](Session& session) {
        session.context.options.AutoResize = 0;
        session.context.app.MainX = 0;
        session.context.app.MainY = 0;
        session.context.app.MainW = 5000;
        session.context.app.MainH = 4000;
    });
    MainWindow& w = s.Window();
    const QSize area = w.screen()->availableGeometry().size();
    EXPECT_LE(w.width(), area.width());
    EXPECT_LE(w.height(), area.height());
}

// The layout dialog's live preview draws a picture no larger than what can be seen, however
// large the typed layout.
TEST(MainWindowTest, TheLivePreviewOfExtremeLayoutsIsBoundedByTheScreen) {
    Shell s;
    MainWindow& w = s.Window();
    w.OpenDocument(s.Doc("a.txt", Lines(50)));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QSize area = w.screen()->availableGeometry().size();
    const struct {
        int control;
        const char* value;
    } typed[] = {{401, "8000000"}, {402, "99999999"}, {401, "999999995"}, {402, "2147483647"},
                 {401, "2147483647"}, {409, "2147483647"}, {407, "-2147483648"}, {404, "2147483647"}};
    std::vector<std::string> oversized;
    test::OnNextDialog([&](QDialog* d) {
        for (const auto& t : typed) {
            auto* field = test::Control<QLineEdit>(d, t.control);
            ASSERT_NE(field, nullptr) << t.control;
            field->setText(QString::fromLatin1(t.value));
            emit field->textEdited(field->text());  // as the user types it
            QApplication::processEvents();
            const QImage& picture = w.Preview()->Picture();
            const QSize logical = picture.size() / picture.devicePixelRatio();
            if (logical.width() > area.width() || logical.height() > area.height() ||
                w.frameGeometry().width() > area.width() || w.frameGeometry().height() > area.height())
                oversized.push_back(std::to_string(t.control) + "=" + t.value + ": picture " +
                                    std::to_string(logical.width()) + "x" + std::to_string(logical.height()) +
                                    ", window " + std::to_string(w.frameGeometry().width()) + "x" +
                                    std::to_string(w.frameGeometry().height()));
        }
        test::ClickControl(d, 2);
    });
    w.Command(kCmdLayout);
    EXPECT_TRUE(oversized.empty()) << oversized.front();
    EXPECT_TRUE(w.frameGeometry().width() <= area.width() && w.frameGeometry().height() <= area.height());
}

// While the layout dialog is open, the sheet shown keeps the text it began with under the
// opening layout, whatever is typed (it is composed from that start, not from the file's first
// byte); OK counts the new layout and shows its own sheet, Cancel the opening one again.
TEST(MainWindowTest, TheLivePreviewKeepsTheSheetShownWhileTheLayoutIsEdited) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Shell s;
        MainWindow& w = s.Window();
        Context& c = s.session->context;
        c.style.work.Dangumi = 0;
        c.style.work.Length = 20;
        w.OpenDocument(s.Doc("a.txt", Lines(200)));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_EQ(s.shell().PageCount, 10);
        w.Command(kCmdNextPage);
        w.Command(kCmdNextPage);
        QApplication::processEvents();
        ASSERT_EQ(s.shell().CurrentPage, 3);
        // Sheet 3 of 20 lines a sheet: lines 41 to 60. TopLine counts the lines ended when the
        // sheet's first row was built (41: that row ended line 41); the rows' line number is
        // where the pass stopped.
        ASSERT_EQ(c.composer.TopLine, 41);
        ASSERT_EQ(c.rows.logicalLineNumber, 61);

        struct Seen {
            std::string typed;
            int page, topLine, endLine;
        };
        std::vector<Seen> seen;
        test::OnNextDialog([&](QDialog* d) {
            const struct {
                int control;
                const char* value;
            } typed[] = {{402, "10"}, {401, "30"}, {402, "35"}, {401, "3"}};
            for (const auto& t : typed) {
                auto* field = test::Control<QLineEdit>(d, t.control);
                ASSERT_NE(field, nullptr) << t.control;
                field->setText(QString::fromLatin1(t.value));
                emit field->textEdited(field->text());  // as the user types it
                QApplication::processEvents();
                seen.push_back({std::to_string(t.control) + "=" + t.value, s.shell().CurrentPage,
                                c.composer.TopLine, c.rows.logicalLineNumber});
            }
            test::ClickControl(d, ok ? 1 : 2);
        });
        w.Command(kCmdLayout);
        ASSERT_EQ(seen.size(), 4u);
        // Each edit shows sheet 3 from line 41 on, as many rows as a sheet now holds: 10 lines,
        // 10 again, 35, and at 3 cells a row "line 41" ... take three rows each, so that the
        // first row leaves line 41 open and 35 rows end inside line 52.
        const struct {
            int topLine, endLine;
        } expected[] = {{41, 51}, {41, 51}, {41, 76}, {40, 52}};
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(seen[i].typed);
            EXPECT_EQ(seen[i].page, 3);
            EXPECT_EQ(seen[i].topLine, expected[i].topLine);
            EXPECT_EQ(seen[i].endLine, expected[i].endLine);
        }
        QApplication::processEvents();
        EXPECT_EQ(s.shell().CurrentPage, 3);
        if (ok) {
            // 35 rows of 3 cells a sheet, counted anew: lines 1 to 9 take two rows, the others
            // three, so sheet 3 (rows 71 to 105) begins with the second row of line 27.
            EXPECT_EQ(s.shell().PageCount, 17);
            EXPECT_EQ(c.composer.TopLine, 26);
            EXPECT_EQ(c.rows.logicalLineNumber, 39);
        } else {
            EXPECT_EQ(s.shell().PageCount, 10);
            EXPECT_EQ(c.composer.TopLine, 41);
            EXPECT_EQ(c.rows.logicalLineNumber, 61);
        }
    }
}

// The page indicator is always whole and every menu stays on the bar, whatever the length of
// the indicator, also after it was long.
TEST(MainWindowTest, TheMenuBarKeepsEveryMenuAndTheWholeIndicator) {
    Shell s([](Session& session) { session.context.app.ScaleNumber = 1; });
    MainWindow& w = s.Window();
    w.OpenDocument(s.Doc("a.txt", Lines(10)));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    QMenuBar* bar = w.menuBar();
    QWidget* indicator = bar->cornerWidget(Qt::TopRightCorner);
    ASSERT_NE(indicator, nullptr);
    auto check = [&](const char* when) {
        QApplication::processEvents();
        SCOPED_TRACE(when);
        auto* label = qobject_cast<QLabel*>(indicator);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), w.PageIndicatorText());
        EXPECT_GE(indicator->width(), indicator->sizeHint().width());
        EXPECT_LE(indicator->geometry().right(), bar->width());
        auto* extension = bar->findChild<QToolButton*>("qt_menubar_ext_button");
        EXPECT_TRUE(!extension || !extension->isVisible());
        for (QAction* menu : bar->actions()) {
            const QRect r = bar->actionGeometry(menu);
            EXPECT_FALSE(r.isEmpty()) << menu->text().toStdString();
            EXPECT_LE(r.right(), indicator->geometry().left()) << menu->text().toStdString();
        }
    };
    check("short");
    s.shell().PageCount = 21202;
    s.shell().CurrentPage = 21202;
    w.UpdatePageIndicator();
    check("long");
    s.shell().PageCount = 2120200000;
    s.shell().CurrentPage = 2120200000;
    w.UpdatePageIndicator();
    check("longest");
    s.shell().PageCount = 1;
    s.shell().CurrentPage = 1;
    w.UpdatePageIndicator();
    check("short again");
}

// Help opened from a dialog's ヘルプ button takes input while the dialog is open (the dialogs
// are application-modal), and the dialog stays usable beside it.
class BlockedWindows : public QObject {
public:
    BlockedWindows() { qApp->installEventFilter(this); }
    ~BlockedWindows() override { qApp->removeEventFilter(this); }
    bool Blocked(QObject* o) const { return blocked_.count(o) && blocked_.at(o); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::WindowBlocked) blocked_[o] = true;
        if (e->type() == QEvent::WindowUnblocked) blocked_[o] = false;
        return false;
    }

private:
    std::map<QObject*, bool> blocked_;
};

TEST(MainWindowTest, HelpFromADialogTakesInputBesideIt) {
    Shell s;
    MainWindow& w = s.Window();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    BlockedWindows watch;
    // Help is open already when the dialog opens, and again when it is opened from it.
    w.ShowHelp(997);
    bool helpShown = false, helpBlocked = true, mainBlocked = false, dialogBlocked = true;
    for (int round = 0; round < 2; ++round) {
        test::OnNextDialog([&](QDialog* d) {
            test::ClickControl(d, 9);
            QApplication::processEvents();
            helpShown = w.Help()->isVisible();
            helpBlocked = watch.Blocked(w.Help()) || watch.Blocked(w.Help()->windowHandle());
            mainBlocked = watch.Blocked(&w) || watch.Blocked(w.windowHandle());
            dialogBlocked = watch.Blocked(d) || watch.Blocked(d->windowHandle());
            test::ClickControl(d, 2);
        });
        w.Command(kCmdOptions);
        SCOPED_TRACE(round);
        EXPECT_TRUE(helpShown);
        EXPECT_FALSE(helpBlocked);
        EXPECT_FALSE(dialogBlocked);
        EXPECT_TRUE(mainBlocked);
    }
    // With the dialog gone, the help belongs to the window again and is not blocked.
    w.ShowHelp(997);
    QApplication::processEvents();
    EXPECT_FALSE(watch.Blocked(w.Help()) || watch.Blocked(w.Help()->windowHandle()));
    EXPECT_EQ(w.Help()->windowHandle()->transientParent(), w.windowHandle());
}

// The window shows the program's icon whatever the desktop's icon theme holds (also run from
// the build tree, with nothing installed).
TEST(MainWindowTest, TheWindowHasTheProgramsIcon) {
    Shell s;
    MainWindow& w = s.Window();
    const QIcon icon = w.windowIcon();
    ASSERT_FALSE(icon.isNull());
    // Sizes an X server takes as a window property whatever its request limit.
    for (const QSize& size : icon.availableSizes()) EXPECT_LE(size.width() * size.height(), 128 * 128);
    for (int size : {16, 32, 48}) {
        const QPixmap pixmap = icon.pixmap(size, size);
        ASSERT_FALSE(pixmap.isNull()) << size;
        // A picture, not an empty square.
        const QImage image = pixmap.toImage();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128) ++opaque;
        EXPECT_GT(opaque, image.width() * image.height() / 4) << size;
    }
}

TEST(MainWindowTest, TitleNamesTheStyleAndTheFile) {
    Shell s;
    MainWindow& w = s.Window();
    w.Command(kCmdRefresh);
    // Without a document the title ends after the style, with no dash.
    EXPECT_EQ(w.windowTitle(), "Lumeko [STYLE0]");
    w.OpenDocument(s.Doc("a.txt", "x\n"));
    // The title shows the file's name without its folder.
    EXPECT_EQ(w.windowTitle(), "Lumeko [STYLE0] - a.txt");
    // An unsaved change to the style puts a star before its name once the title is next updated,
    // here by the refresh command.
    s.session->context.style.work.Width += 1;
    w.Command(kCmdRefresh);
    EXPECT_EQ(w.windowTitle(), "Lumeko [*STYLE0] - a.txt");
}

}  // namespace
}  // namespace lumeko
