// lumeko /q printing to the queues of the test print system: the style's printer options reach
// the queue, a job stopped by SIGTERM or SIGINT while it is written leaves no job file and
// sends nothing, and the job files earlier runs left are removed at the start.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/test_print_system.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

bool QueueRunning() {
    if (test::CaptureFolder().empty()) return false;
    QProcess p;
    p.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QString::fromLatin1(test::kTestQueue)});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// Whether the process is writing its job file in `folder`: one named like a job file, or one
// without a name (the link shows "#<inode> (deleted)").
bool WritesJobFileIn(qint64 pid, const std::string& folder) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        if (ec || target.rfind(folder + "/", 0) != 0) continue;
        const std::string name = target.substr(folder.size() + 1);
        if (name.rfind("lumeko-job-", 0) == 0 || name.rfind("#", 0) == 0) return true;
    }
    return false;
}

std::vector<std::string> JobFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("lumeko-job-", 0) == 0) files.push_back(name);
    }
    return files;
}

TEST(HeadlessSpoolTest, AStoppedJobLeavesNoJobFileAndLeftoversGoAtStart) {
    if (!QueueRunning()) GTEST_SKIP() << "the test print system is not running (scripts/start-services.sh)";
    const QDir capture(QString::fromStdString(test::CaptureFolder()));
    TempDir dir("lumeko-q-spool");
    TempDir home("lumeko-q-spool-home");
    TempDir temp("lumeko-q-spool-temp");
    std::ofstream(home.Path() + "/LUMEKO.INI") << "[STYLE0]\nPrinterName=" << test::kTestQueue << "\n";
    // Long enough that the job is still being written when the signal comes.
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "line " + std::to_string(i) + " of a job stopped on its way\n";

    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        // A job file an earlier run left an hour ago.
        const std::string leftover = temp.Write("lumeko-job-k1ll3d.prn", std::string(4096, 'x'));
        struct timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, leftover.c_str(), times, 0), 0);

        const std::string name = "stopped-" + std::to_string(::getpid()) + "-" + std::to_string(signal) + ".txt";
        dir.Write(name, text);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(variable);
        env.insert("LUMEKO_HOME", QString::fromStdString(home.Path()));
        env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
        env.insert("TEMP", QString::fromStdString(temp.Path()));
        env.insert("TMPDIR", QString::fromStdString(temp.Path()));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(dir.Path()));
        p.start(QStringLiteral(LUMEKO_EXE), {QStringLiteral("/q"), QString::fromStdString(name)});
        ASSERT_TRUE(p.waitForStarted(10000));
        bool writing = false;
        for (int i = 0; i < 3000 && !writing && p.state() == QProcess::Running; ++i) {
            writing = WritesJobFileIn(p.processId(), temp.Path());
            if (!writing) QThread::usleep(2000);
        }
        ASSERT_TRUE(writing) << "the job was not seen being written: " << p.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(30000));

        EXPECT_TRUE(JobFilesIn(temp.Path()).empty()) << JobFilesIn(temp.Path()).front();
        // Nothing of the stopped job reaches the queue (it would be there well within this).
        QThread::msleep(500);
        for (const QString& job : capture.entryList(QDir::Files))
            EXPECT_FALSE(job.endsWith(QString::fromStdString(name))) << job.toStdString();
    }
}

// The style's printer options reach the queue from lumeko /q as from the window: on a printer
// with its own duplex the style's double-sided job is one job printed on both sides by the
// printer, with no paper to turn.
TEST(HeadlessCupsTest, TheStylesPrinterOptionsReachTheQueue) {
    if (!QueueRunning() || QPrinterInfo::printerInfo(QStringLiteral("LumekoDuplex")).isNull())
        GTEST_SKIP() << "the test print system is not running (scripts/start-services.sh)";
    const QDir capture(QString::fromStdString(test::CaptureFolder()));
    TempDir dir("lumeko-q-options");
    TempDir home("lumeko-q-options-home");
    std::ofstream(home.Path() + "/LUMEKO.INI")
        << "[STYLE0]\nPrinterName=LumekoDuplex\nPrinterOptions=sides=two-sided-long-edge number-up=2\n"
           "DoubleSide=1\nLength=5\n";
    const std::string name = "options-" + std::to_string(::getpid()) + ".txt";
    std::string text;
    for (int i = 0; i < 12; ++i) text += "line " + std::to_string(i) + "\n";
    dir.Write(name, text);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(variable);
    env.insert("LUMEKO_HOME", QString::fromStdString(home.Path()));
    env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(dir.Path()));
    p.start(QStringLiteral(LUMEKO_EXE), {QStringLiteral("/q"), QString::fromStdString(name)});
    ASSERT_TRUE(p.waitForFinished(60000));
    const std::string err = p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << err;
    EXPECT_EQ(err.find("用紙を反転させてください"), std::string::npos) << err;  // no paper to turn

    QStringList jobs;
    for (int i = 0; i < 300 && jobs.isEmpty(); ++i) {
        for (const QString& file : capture.entryList(QDir::Files))
            if (file.endsWith(QStringLiteral("-") + QString::fromStdString(name))) jobs << file;
        if (jobs.isEmpty()) QThread::msleep(100);
    }
    QThread::msleep(300);
    jobs.clear();
    for (const QString& file : capture.entryList(QDir::Files))
        if (file.endsWith(QStringLiteral("-") + QString::fromStdString(name))) jobs << file;
    ASSERT_EQ(jobs.size(), 1) << jobs.join(' ').toStdString();
    QFile options(capture.filePath(QStringLiteral("options/") + jobs[0]));
    ASSERT_TRUE(options.open(QIODevice::ReadOnly));
    const QStringList words = QString::fromUtf8(options.readAll()).simplified().split(' ');
    EXPECT_TRUE(words.contains(QStringLiteral("sides=two-sided-long-edge"))) << words.join(' ').toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("number-up=2"))) << words.join(' ').toStdString();
    QFile::remove(capture.filePath(jobs[0]));
    options.remove();
}

}  // namespace
}  // namespace lumeko
