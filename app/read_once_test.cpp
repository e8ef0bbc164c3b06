// Input that can be read only once (a FIFO, /dev/stdin, a process substitution, a device) as
// lumeko /q and the window open it: read once into a private copy that every pass reads, and
// endless input stopped at the limit with a message that names it, no copy left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "testsupport/test_dialog_host.h"
#include "platform/codec.h"

namespace lumeko {
namespace {

using test::ScriptedUi;
using test::TempDir;

// 70 lines: two sheets of the default layout.
std::string Text() {
    std::string text;
    for (int i = 1; i <= 70; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

bool FolderEmpty(const std::string& dir) { return std::filesystem::is_empty(dir); }

// A shell command line with $LUMEKO the program and $TEXT the text, in `cwd`, with a fresh
// configuration folder, its own temporary folder and no display.
struct ShellRun {
    bool finished = false;
    int exitCode = -1;
    std::string err;
};
ShellRun RunShell(const std::string& cwd, const std::string& home, const std::string& temp,
                  const std::string& script, const QStringList& extraEnv = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("LUMEKO_INPUT_LIMIT");
    env.insert("LUMEKO_HOME", QString::fromStdString(home));
    env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
    env.insert("TEMP", QString::fromStdString(temp));
    env.insert("LUMEKO", LUMEKO_EXE);
    env.insert("TEXT", QString::fromStdString(Text()));
    for (const QString& kv : extraEnv) env.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(cwd));
    p.start("bash", {"-c", QString::fromStdString(script)});
    p.closeWriteChannel();
    ShellRun run;
    run.finished = p.waitForFinished(120000);
    if (!run.finished) p.kill();
    p.waitForFinished(5000);
    run.exitCode = p.exitCode();
    run.err = p.readAllStandardError().toStdString();
    return run;
}

TEST(ReadOnceInputTest, QuickModeReadsEachInputOnce) {
    struct Case {
        const char* name;
        const char* script;
        const char* pdf;      // the PDF made; none: nothing is printed
        const char* message;  // on standard error
    };
    const Case cases[] = {
        {"/dev/stdin", "printf %s \"$TEXT\" | \"$LUMEKO\" /q /dev/stdin", "stdin.pdf", "printed to"},
        {"process substitution", "exec 7< <(printf %s \"$TEXT\"); \"$LUMEKO\" /q /dev/fd/7", "7.pdf", "printed to"},
        {"a FIFO", "mkfifo feed && { printf %s \"$TEXT\" > feed & } && \"$LUMEKO\" /q feed", "feed.pdf", "printed to"},
        {"endless standard input", "yes | \"$LUMEKO\" /q -", nullptr,
         "Lumeko エラー: [-] がオープンできません。\nthe input is longer than 1.0 MiB, the most its copy may "
         "take in $TEMP (as LUMEKO_INPUT_LIMIT sets it)"},
        {"a device without end", "\"$LUMEKO\" /q /dev/zero", nullptr,
         "[/dev/zero] がオープンできません。\nthe input is longer than 1.0 MiB"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir dir("lumeko-once");
        TempDir home("lumeko-once-home");
        TempDir temp("lumeko-once-temp");
        home.Write("LUMEKO.INI", "[STYLE0]\nPrinterName=PDF\n");
        ShellRun run = RunShell(dir.Path(), home.Path(), temp.Path(), k.script, {"LUMEKO_INPUT_LIMIT=1M"});
        ASSERT_TRUE(run.finished);
        std::string message = k.message;
        if (size_t at = message.find("$TEMP"); at != std::string::npos) message.replace(at, 5, temp.Path());
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_TRUE(FolderEmpty(temp.Path()));
        const QStringList pdfs = QDir(QString::fromStdString(dir.Path())).entryList({"*.pdf"});
        if (!k.pdf) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(pdfs.isEmpty());
            continue;
        }
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ASSERT_EQ(pdfs, QStringList{k.pdf}) << run.err;
        // Both sheets: the print pass read what the count read.
        QProcess info;
        info.start("pdfinfo", {QString::fromStdString(dir.Path()) + "/" + k.pdf});
        if (!info.waitForFinished(30000) || info.exitCode() != 0) continue;  // no poppler-utils
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+2\\n")));
    }
}

// The window on a FIFO named on its command line: it reads it once and shows its window (the
// instance answers), instead of waiting in the preview for a second writer.
TEST(ReadOnceInputTest, TheWindowStartsOnAFifo) {
    TempDir dir("lumeko-once");
    TempDir home("lumeko-once-home");
    TempDir temp("lumeko-once-temp");
    unsetenv("XDG_RUNTIME_DIR");
    const std::string fifo = dir.Path() + "/feed";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMEKO_HOME", QString::fromStdString(home.Path()));
    env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
    env.insert("TEMP", QString::fromStdString(temp.Path()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("XDG_RUNTIME_DIR");
    p.setProcessEnvironment(env);
    p.start(LUMEKO_EXE, {QString::fromStdString(fifo)});
    ASSERT_TRUE(p.waitForStarted(10000));
    {
        const int w = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(w, 0);
        const std::string text = Text();
        ASSERT_EQ(::write(w, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(w);
    }
    InstanceChannel channel(InstanceSocketPath(home.Path()));
    QElapsedTimer timer;
    timer.start();
    bool answered = false;
    while (!answered && timer.elapsed() < 60000 && p.state() == QProcess::Running) {
        answered = channel.Ping();
        if (!answered) QTest::qWait(50);
    }
    EXPECT_TRUE(answered) << p.readAllStandardError().toStdString();
    EXPECT_EQ(channel.AskToClose(), HandOver::Closed);
    if (!p.waitForFinished(30000)) p.kill();
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(FolderEmpty(temp.Path()));
}

// In the window: the command line's inputs and a dropped FIFO are counted from their copies and
// named for themselves; endless input is refused with the limit; a FIFO without a writer never
// holds the window.
TEST(ReadOnceInputTest, TheWindowCountsTheCopyAndNamesTheInput) {
    TempDir dir("lumeko-once");
    TempDir home("lumeko-once-home");
    TempDir temp("lumeko-once-temp");
    const char* oldTemp = std::getenv("TEMP");
    const std::string savedTemp = oldTemp ? oldTemp : "";
    setenv("TEMP", temp.Path().c_str(), 1);
    setenv("LUMEKO_INPUT_LIMIT", "1M", 1);
    const std::string text = Text();
    const std::string fifo = dir.Path() + "/feed";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ASSERT_EQ(::write(pipeEnds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(pipeEnds[1]);
    const std::string piped = "/dev/fd/" + std::to_string(pipeEnds[0]);
    {
        ScriptedUi ui;
        FakePrinterService printers;
        Session session(home.Path(), ui, printers);
        session.LoadState();
        MainWindow window(session);
        window.SetPrinter([](bool) { return 0; });
        std::thread writer([&] {
            const int w = ::open(fifo.c_str(), O_WRONLY);
            if (w < 0) return;
            (void)!::write(w, text.data(), text.size());
            ::close(w);
        });
        // The same text as a regular file: the counts every copy must give.
        ASSERT_TRUE(window.StartUp(ParseArguments({dir.Write("doc.txt", text)})));
        const int32_t lines = session.context.shell.LineCount;
        ASSERT_EQ(session.context.shell.PageCount, 2);
        struct Case {
            std::string name;
            bool opens;
            std::string message;  // said to the user
        };
        const Case cases[] = {
            {fifo, true, ""},
            {piped, true, ""},
            {"/dev/zero", false, "[/dev/zero] がオープンできません。\nthe input is longer than 1.0 MiB"},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            ui.asked.clear();
            CommandLine line = ParseArguments({k.name});
            ASSERT_TRUE(window.StartUp(line));
            ShellState& shell = session.context.shell;
            if (!k.opens) {
                EXPECT_EQ(shell.CurrentFile, "");
                ASSERT_EQ(ui.asked.size(), 1u);
                EXPECT_EQ(ui.asked[0].text.rfind(k.message, 0), 0u) << ui.asked[0].text;
                continue;
            }
            EXPECT_TRUE(ui.asked.empty());
            EXPECT_EQ(shell.LineCount, lines);
            EXPECT_EQ(shell.PageCount, 2);
            EXPECT_EQ(ShownPath(shell, shell.CurrentFile), k.name);
            // The preview reads the copy again.
            window.Command(kCmdRefresh);
            QTest::qWait(10);
            EXPECT_EQ(session.context.app.RecentFile[0], k.name);
        }
        writer.join();
        // Dropped with no writer there: an empty document at once.
        window.DropFile(fifo);
        EXPECT_EQ(ShownPath(session.context.shell, session.context.shell.CurrentFile), fifo);
        EXPECT_EQ(session.context.shell.PageCount, 0);
        window.close();
    }
    ::close(pipeEnds[0]);
    EXPECT_TRUE(FolderEmpty(temp.Path()));
    unsetenv("LUMEKO_INPUT_LIMIT");
    if (oldTemp) setenv("TEMP", savedTemp.c_str(), 1);
    else unsetenv("TEMP");
}

}  // namespace
}  // namespace lumeko
