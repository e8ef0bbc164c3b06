// One instance per configuration folder, across real processes: an empty second start brings
// the first forward; a second start with a file closes the first (after its save question)
// and opens the file; Cancel keeps the first and the second opens nothing; starts that race
// leave one instance, and a start during the save question waits for its answer.
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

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
        env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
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

// The user of the in-process instance: the answers in turn, each after `whileAsking` (which
// may run the event loop, as an open question does).
class QuestionUi final : public test::RecordingUi {
public:
    Answer Message(std::string_view text, std::string_view caption, MessageIcon icon,
                   Buttons buttons, Answer defaultAnswer) override {
        asked.push_back({Cp932ToUtf8(text), Cp932ToUtf8(caption), icon, buttons});
        if (whileAsking) whileAsking();
        return RecordingUi::Message(text, caption, icon, buttons, defaultAnswer);
    }
    std::vector<ScriptedUi::Asked> asked;
    std::function<void()> whileAsking;
};

// The first instance in this process, so that its save question can be answered. It claims
// the folder as the program does.
class InProcessFirst {
public:
    explicit InProcessFirst(const std::string& home)
        : session(home, ui, printers), channel(InstanceSocketPath(home)) {
        EXPECT_EQ(channel.Claim(Ask::Close), HandOver::NoneRunning);
        EXPECT_TRUE(channel.HoldsLock());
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
    QuestionUi ui;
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
    // The second waits for the folder until the first gives it up, as its ending process would.
    QTest::qWait(300);
    EXPECT_FALSE(probe.Ping());
    first.channel.Release();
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

// Twenty starts with a file each, all at once: one instance stays, and each of the others
// handed over in turn (closed after saving its state), so the recent files are the last five
// distinct files of the twenty.
TEST(SingleInstanceTest, TwentyRacingStartsLeaveOneInstance) {
    TempDir home("lumeko-si");
    TempDir docs("lumeko-si-docs");
    unsetenv("XDG_RUNTIME_DIR");
    constexpr int kStarts = 20;
    std::vector<std::string> files;
    std::vector<std::unique_ptr<Program>> starts;
    for (int k = 0; k < kStarts; ++k)
        files.push_back(docs.Write("f" + std::to_string(k) + ".txt", "line\n"));
    for (int k = 0; k < kStarts; ++k) {
        starts.push_back(std::make_unique<Program>(home.Path()));
        starts.back()->Start({QString::fromStdString(files[k])});
    }
    auto running = [&] {
        int n = 0;
        for (auto& p : starts) n += p->process.state() != QProcess::NotRunning;
        return n;
    };
    QElapsedTimer timer;
    timer.start();
    while (running() > 1 && timer.elapsed() < 120000) QTest::qWait(50);
    ASSERT_EQ(running(), 1);
    for (auto& p : starts) {
        if (p->process.state() != QProcess::NotRunning) continue;
        EXPECT_EQ(p->process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->process.exitCode(), 0);
    }
    InstanceChannel channel(InstanceSocketPath(home.Path()));
    ASSERT_TRUE(WaitForListener(channel));
    EXPECT_EQ(channel.AskToClose(), HandOver::Closed);
    for (auto& p : starts) ASSERT_TRUE(p->WaitFinished());
    const AppState app = StoredState(home.Path());
    std::set<std::string> recent;
    for (const std::string& f : app.RecentFile) {
        EXPECT_NE(std::find(files.begin(), files.end(), f), files.end()) << f;
        recent.insert(f);
    }
    EXPECT_EQ(recent.size(), std::size(app.RecentFile));
}

// A start with a file that arrives while the save question of an earlier one is open waits for
// that answer: with Cancel it is asked about in turn, and a quick print is told the window
// stayed open only when its own question was answered.
TEST(SingleInstanceTest, AStartDuringTheSaveQuestionWaitsForTheAnswer) {
    TempDir home("lumeko-si");
    TempDir docs("lumeko-si-docs");
    unsetenv("XDG_RUNTIME_DIR");
    const std::string a = docs.Write("a.txt", "abc\n");
    const std::string b = docs.Write("b.txt", "def\n");
    InProcessFirst first(home.Path());
    first.ui.answers = {Answer::Cancel, Answer::Cancel};
    Program second(home.Path());
    Program third(home.Path());
    third.process.setWorkingDirectory(QString::fromStdString(docs.Path()));
    bool thirdWaited = false;
    bool thirdWaitedAgain = false;
    first.ui.whileAsking = [&] {
        if (first.ui.asked.size() == 1) {
            // The first question is open: the third start comes meanwhile and waits.
            third.Start({"/q", QString::fromStdString(b)});
            QTest::qWait(1500);
            thirdWaited = third.process.state() == QProcess::Running;
        } else {
            QTest::qWait(500);
            thirdWaitedAgain = third.process.state() == QProcess::Running;
        }
    };
    second.Start({QString::fromStdString(a)});
    ASSERT_TRUE(second.WaitFinished());
    ASSERT_TRUE(third.WaitFinished());
    EXPECT_TRUE(thirdWaited);
    EXPECT_TRUE(thirdWaitedAgain);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(third.process.exitCode(), 1);  // "stayed open; nothing was printed"
    ASSERT_EQ(first.ui.asked.size(), 2u);  // each start asked its own question
    EXPECT_FALSE(first.window->Closed());
    EXPECT_TRUE(first.channel.Listening());
    for (const auto& entry : std::filesystem::directory_iterator(docs.Path()))
        EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
}

// With Yes the window closes, and a start that waited meanwhile takes the folder over after the
// one that asked first, instead of being dropped.
TEST(SingleInstanceTest, AStartDuringTheSaveQuestionTakesOverAfterTheClose) {
    TempDir home("lumeko-si");
    TempDir docs("lumeko-si-docs");
    unsetenv("XDG_RUNTIME_DIR");
    const std::string a = docs.Write("a.txt", "abc\n");
    const std::string b = docs.Write("b.txt", "def\n");
    InProcessFirst first(home.Path());
    first.ui.answers = {Answer::No};
    Program second(home.Path());
    Program third(home.Path());
    first.ui.whileAsking = [&] {
        third.Start({QString::fromStdString(b)});
        QTest::qWait(1000);
    };
    second.Start({QString::fromStdString(a)});
    QElapsedTimer timer;
    timer.start();
    while (!first.window->Closed() && timer.elapsed() < 30000) QTest::qWait(20);
    ASSERT_TRUE(first.window->Closed());
    // Gives the folder up, as the ending process would.
    first.channel.Release();
    // One of the two closes the other; the one left holds both files in its recent list.
    auto running = [&] {
        return (second.process.state() != QProcess::NotRunning) +
               (third.process.state() != QProcess::NotRunning);
    };
    timer.restart();
    while (running() > 1 && timer.elapsed() < 30000) QTest::qWait(50);
    ASSERT_EQ(running(), 1);
    InstanceChannel probe(InstanceSocketPath(home.Path()));
    ASSERT_TRUE(WaitForListener(probe));
    EXPECT_EQ(probe.AskToClose(), HandOver::Closed);
    ASSERT_TRUE(second.WaitFinished());
    ASSERT_TRUE(third.WaitFinished());
    const AppState app = StoredState(home.Path());
    std::set<std::string> recent(std::begin(app.RecentFile), std::end(app.RecentFile));
    EXPECT_TRUE(recent.count(a)) << app.RecentFile[0];
    EXPECT_TRUE(recent.count(b)) << app.RecentFile[0];
}

}  // namespace
}  // namespace lumeko
