// lumeko /q says why a document was not printed, as the system said it: an output folder that
// may not be written, and a write that fails half-way (a file size limit standing in for a
// full disk), with no partial file left behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include "testsupport/test_support.h"

namespace lumeko {
namespace {

using test::TempDir;

struct QuickRun {
    bool finished = false;
    int exitCode = -1;
    std::string err;
};

// `lumeko /q FILE` in `cwd` without a display, through `prefix` (a program that starts the
// rest of its arguments), with the configuration folder `home` on the PDF printer.
QuickRun QuickPrint(const std::string& cwd, const std::string& home, const QStringList& prefix,
               const std::string& file) {
    std::ofstream(home + "/LUMEKO.INI") << "[STYLE0]\nPrinterName=PDF\n";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.remove("XDG_RUNTIME_DIR");
    env.insert("LUMEKO_HOME", QString::fromStdString(home));
    env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(cwd));
    QStringList args = prefix;
    args << LUMEKO_EXE << "/q" << QString::fromStdString(file);
    p.start(args.takeFirst(), args);
    QuickRun run;
    run.finished = p.waitForFinished(120000);
    if (!run.finished) p.kill();
    p.waitForFinished(5000);
    run.exitCode = p.exitCode();
    run.err = p.readAllStandardError().toStdString();
    return run;
}

bool NoPdfIn(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".pdf") return false;
    return true;
}

TEST(HeadlessReasonsTest, AReadOnlyOutputFolderIsNamedWithTheReason) {
    TempDir home("lumeko-reasons-home");
    TempDir out("lumeko-reasons-out");
    const std::string file = out.Write("a.txt", "hello\n");
    QStringList prefix;
    if (::geteuid() == 0) {
        // Root writes into any folder: the program runs as an ordinary user instead.
        const test::Unprivileged user = test::UnprivilegedUser();
        if (!user.available || ::access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "needs an unprivileged user and setpriv";
        ASSERT_EQ(::chown(home.Path().c_str(), user.uid, user.gid), 0);
        ::chmod(file.c_str(), 0644);
        prefix << "/usr/bin/setpriv" << "--reuid=" + QString::number(user.uid)
               << "--regid=" + QString::number(user.gid) << "--clear-groups";
    }
    ::chmod(out.Path().c_str(), 0555);
    const QuickRun run = QuickPrint(out.Path(), home.Path(), prefix, file);
    ::chmod(out.Path().c_str(), 0755);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(file + ": not printed: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::strerror(EACCES)), std::string::npos) << run.err;
    EXPECT_TRUE(NoPdfIn(out.Path()));
}

TEST(HeadlessReasonsTest, AWriteThatFailsHalfWayIsNamedWithTheReason) {
    TempDir home("lumeko-reasons-home");
    TempDir out("lumeko-reasons-out");
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + " of a long document\n";
    const std::string file = out.Write("long.txt", text);
    // Files may not grow beyond 8 KiB: the PDF's write fails as on a full disk (the signal
    // that would end the program is ignored, so the write itself reports it).
    const QStringList prefix{"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 8 && exec \"$@\"", "sh"};
    const QuickRun run = QuickPrint(out.Path(), home.Path(), prefix, file);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    const std::string pdf = std::filesystem::canonical(out.Path()).string() + "/long.txt.pdf";
    EXPECT_NE(run.err.find(file + ": could not be printed to " + pdf + ": "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(std::strerror(EFBIG)), std::string::npos) << run.err;
    EXPECT_TRUE(NoPdfIn(out.Path()));
}

}  // namespace
}  // namespace lumeko
