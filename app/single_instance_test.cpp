// One instance per configuration folder, across real processes: an empty second start brings
// the first forward; a second start with a file closes the first (after its save question)
// and opens the file; Cancel keeps the first and the second opens nothing.
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include "app/main_window.h"
#include "testsupport/test_dialog_host.h"

namespace lumeko {
namespace {

using test::ScriptedUi;
using test::TempDir;

// The program with a fresh environment for one configuration folder, on the offscreen platform.
class Program {
public:
    explicit Program(const std::string& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LUMEKO_HOME", QString::fromStdString(home));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    void Start(const QStringList& args) {
        process.start(LUMEKO_EXE, args);
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Waits while handling this process's own events (an in-process instance may answer).
    bool WaitFinished(int ms = 30000) {
        QElapsedTimer timer;
        timer.start();
        while (process.state() != QProcess::NotRunning && timer.elapsed() < ms) QTest::qWait(20);
        return process.state() == QProcess::NotRunning;
    }
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
};

bool WaitForListener(InstanceChannel& channel, int ms = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (channel.Ping()) return true;
        QTest::qWait(50);
    }
    return false;
}

AppState StoredState(const std::string& home) {
    ScriptedUi ui;
    SettingsStore store(home, ui);
    AppState app;
    ProgramOptions options;
    LoadAppState(store, app, options);
    return app;
}

TEST(SingleInstanceTest, SocketInAPrivateFolder) {
    TempDir home("lumeko-si");
    unsetenv("XDG_RUNTIME_DIR");
    const std::string path = InstanceSocketPath(home.Path());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(home.Path() + "/run/lumeko-", 0), 0u) << path;
    struct stat st {};
    ASSERT_EQ(::stat((home.Path() + "/run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Another configuration folder has another instance.
    TempDir other("lumeko-si");
    EXPECT_NE(InstanceSocketPath(other.Path()), path);
    // A folder others may enter is not used.
    ::chmod((home.Path() + "/run").c_str(), 0755);
    EXPECT_NE(InstanceSocketPath(home.Path()).rfind(home.Path() + "/run/", 0), 0u);
}

TEST(SingleInstanceTest, EmptySecondStartBringsTheFirstForward) {
    TempDir home("lumeko-si");
    unsetenv("XDG_RUNTIME_DIR");
    InstanceChannel channel(InstanceSocketPath(home.Path()));
    Program first(home.Path());
    first.Start({});
    ASSERT_TRUE(WaitForListener(channel));
    Program second(home.Path());
    second.Start({});
    ASSERT_TRUE(second.WaitFinished());
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(channel.Ping());  // the first is still there
    EXPECT_EQ(channel.AskToClose(), HandOver::Closed);
    ASSERT_TRUE(first.WaitFinished());
    EXPECT_EQ(first.process.exitCode(), 0);
}

TEST(SingleInstanceTest, SecondStartWithAFileTakesOver) {
    TempDir home("lumeko-si");
    TempDir docs("lumeko-si-docs");
    unsetenv("XDG_RUNTIME_DIR");
    const std::string file = docs.Write("a.txt", "abc\n");
    InstanceChannel channel(InstanceSocketPath(home.Path()));
    Program first(home.Path());
    first.Start({});
    ASSERT_TRUE(WaitForListener(channel));
    Program second(home.Path());
    second.Start({QString::fromStdString(file)});
    ASSERT_TRUE(first.WaitFinished());
    EXPECT_EQ(first.process.exitCode(), 0);
    // The second now answers, with the file open; its exit saves it as the first recent file.
    ASSERT_TRUE(WaitForListener(channel));
    EXPECT_EQ(second.process.state(), QProcess::Running);
    EXPECT_EQ(channel.AskToClose(), HandOver::Closed);
    ASSERT_TRUE(second.WaitFinished());
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(StoredState(home.Path()).RecentFile[0], file);
}

// The first instance in this process, so that its save question can be answered.
class InProcessFirst {
public:
    explicit InProcessFirst(const std::string& home)
        : session(home, ui, printers), channel(InstanceSocketPath(home)) {
        session.LoadState();
        window = std::make_unique<MainWindow>(session);
        window->show();
        window->SetPrinter([](bool) { return 0; });
        channel.Listen([this] {
                           window->Command(kCmdExit);
                           return window->Closed();
                       },
                       [this] { window->raise(); });
        session.context.style.work.Width += 1;  // an unsaved change: the exit asks
    }
    ScriptedUi ui;
    FakePrinterService printers;
    Session session;
    InstanceChannel channel;
    std::unique_ptr<MainWindow> window;
};

TEST(SingleInstanceTest, CancelKeepsTheFirstAndTheSecondOpensNothing) {
    TempDir home("lumeko-si");
    TempDir docs("lumeko-si-docs");
    unsetenv("XDG_RUNTIME_DIR");
    const std::string file = docs.Write("a.txt", "abc\n");
    InProcessFirst first(home.Path());
    first.ui.answers = {Answer::Cancel};
    Program second(home.Path());
    second.Start({QString::fromStdString(file)});
    ASSERT_TRUE(second.WaitFinished());
    EXPECT_EQ(second.process.exitCode(), 0);
    ASSERT_EQ(first.ui.asked.size(), 1u);
    EXPECT_EQ(first.ui.asked[0].text, "現在のスタイルに変更点があります。\n保存しますか?");
    EXPECT_FALSE(first.window->Closed());
    EXPECT_TRUE(first.window->isVisible());
    EXPECT_TRUE(first.channel.Listening());
    EXPECT_EQ(StoredState(home.Path()).RecentFile[0], "");  // nobody saved anything
}

TEST(SingleInstanceTest, TheFirstAnswersItsSaveQuestionAndCloses) {
    TempDir home("lumeko-si");
    TempDir docs("lumeko-si-docs");
    unsetenv("XDG_RUNTIME_DIR");
    const std::string file = docs.Write("a.txt", "abc\n");
    InProcessFirst first(home.Path());
    first.ui.answers = {Answer::Yes};
    const int width = first.session.context.style.work.Width;
    Program second(home.Path());
    second.Start({QString::fromStdString(file)});
    InstanceChannel probe(InstanceSocketPath(home.Path()));
    QElapsedTimer timer;
    timer.start();
    while (!first.window->Closed() && timer.elapsed() < 30000) QTest::qWait(20);
    ASSERT_TRUE(first.window->Closed());
    EXPECT_FALSE(first.channel.Listening());
    ASSERT_TRUE(WaitForListener(probe));
    EXPECT_EQ(probe.AskToClose(), HandOver::Closed);
    ASSERT_TRUE(second.WaitFinished());
    // The first saved its style (Yes), the second opened the file.
    ScriptedUi ui;
    SettingsStore store(home.Path(), ui);
    Style style;
    AppState app;
    LoadStyle(store, 0, style, app, StyleLoadHooks{});
    EXPECT_EQ(style.work.Width, width);
    EXPECT_EQ(StoredState(home.Path()).RecentFile[0], file);
}

}  // namespace
}  // namespace lumeko
