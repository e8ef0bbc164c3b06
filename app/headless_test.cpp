// lumeko /q from a fresh configuration folder without a display: PDFs with the pages the
// engine counts, the exit status, the messages on standard error, nothing waiting for input;
// and the test print system's queue receiving the job.
#include "app/headless.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/codec.h"
#include "testsupport/qt_test_support.h"
#include "testsupport/test_print_system.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

using test::TempDir;

// Runs the built program as a child process and judges it from outside, by its exit code, its
// standard error and the PDFs it leaves in a temporary working folder. RunProgram serves the tests
// that pipe nothing in, and those that need standard input or another command start their own
// process. The finished flag has to be checked before exitCode, which says nothing about a run
// that was killed. Page counts come from pdfinfo and expected sheet counts from a separate
// inspection program, both run through Tool. One test calls the message function directly, and the
// last one checks an installation.
struct ProgramRun {
    int exitCode = -1;
    bool finished = false;
    QString err;
};

// The program in `cwd` with no display at all and a fresh configuration folder. On a machine
// whose print system has a default printer, a fresh configuration prints there: the PDF
// printer is then named for the tests that read PDFs (unless the test set a printer itself).
ProgramRun RunProgram(const QString& cwd, const std::string& home, const QStringList& args,
                      const QList<QPair<QString, QString>>& moreEnv = {}) {
    const std::string ini = home + "/LUMEKO.INI";
    if (!QPrinterInfo::defaultPrinterName().isEmpty() && !QFile::exists(QString::fromStdString(ini)))
        std::ofstream(ini) << "[STYLE0]\nPrinterName=PDF\n";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("LUMEKO_HOME", QString::fromStdString(home));
    env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
    for (const auto& [name, value] : moreEnv) env.insert(name, value);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(cwd);
    p.start(LUMEKO_EXE, args);
    // Standard input stays open: nothing may wait for it.
    ProgramRun run;
    run.finished = p.waitForFinished(120000);
    if (!run.finished) p.kill();
    p.waitForFinished(5000);
    run.exitCode = p.exitCode();
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// Returns the program's exit code, or -1 when it could not start or took over a minute. In that
// case `out` is left as it was. Callers can thus tell a missing tool (below 0) from one that ran
// and reported failure (above 0).
int Tool(const QString& program, const QStringList& args, QString* out) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return -1;
    *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitCode();
}

// Gives -1 when pdfinfo fails and 0 when its output has no page line, since an empty capture
// converts to 0. A line "Pages:  3" gives 3.
int PdfPages(const QString& pdf) {
    QString out;
    if (Tool("pdfinfo", {pdf}, &out) != 0) return -1;
    return QRegularExpression("Pages:\\s+(\\d+)").match(out).captured(1).toInt();
}

// The count is made without printing, so comparing it with PdfPages sets two separate results
// against each other. It fails in the same way, with -1 or 0.
int CountedSheets(const QString& file) {
    QString out;
    if (Tool(LUMEKO_INSPECT, {"count", file}, &out) != 0) return -1;
    return QRegularExpression("sheets (\\d+)").match(out).captured(1).toInt();
}

bool HavePdfInfo() {
    QString out;
    // Any exit code proves that the tool exists; only a failed start or a timeout gives a negative
    // result.
    return Tool("pdfinfo", {"-v"}, &out) >= 0;
}

std::string Sample() {
    // Binary mode and a plain byte string keep the sample's encoding untouched. If the file cannot
    // be opened the result is an empty string.
    std::ifstream in(std::string(LUMEKO_SOURCE_DIR) + "/samples/sample-sjis.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ManyLines(int n) {
    std::string text;
    // The leading bytes are not valid UTF-8 and are written as escapes, so the encoding of this
    // source cannot alter them. The space after the last escape also ends it; a hex digit there
    // would be read as part of it.
    for (int i = 1; i <= n; ++i) text += "\x93\xfa\x96\x7b\x8c\xea line " + std::to_string(i) + "\n";
    return text;
}

TEST(HeadlessTest, PrintsEachFileToAPdfAndSaysWhere) {
    if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    const std::string a = dir.Write("a.txt", Sample());
    const std::string b = dir.Write("b.txt", ManyLines(150));
    // The names are relative, so they are found through the working folder, which is also where
    // the PDFs go.
    ProgramRun run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), {"/q", "a.txt", "b.txt"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const std::string& file : {a, b}) {
        const QString pdf = QString::fromStdString(file + ".pdf");
        ASSERT_TRUE(QFile::exists(pdf)) << run.err.toStdString();
        EXPECT_EQ(PdfPages(pdf), CountedSheets(QString::fromStdString(file))) << file;
        EXPECT_TRUE(run.err.contains(pdf)) << run.err.toStdString();
    }
    // Fixes the layout that the line counts in these tests rely on: 150 lines on 3 sheets means at
    // least 50 lines a sheet, and fewer than 75.
    EXPECT_EQ(CountedSheets(QString::fromStdString(b)), 3);
    // -q is the same option; an existing PDF is never overwritten.
    run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), {"-q", "b.txt"});
    EXPECT_EQ(run.exitCode, 0);
    // The first run left b.txt.pdf behind, so the number goes in before the extension.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.Path() + "/b.txt (2).pdf")));
}

// The PDF printer needs nothing of the print system: a job on it loads neither libcups nor
// Qt's CUPS print plugin (which is what asks cupsd for its queues), as the dynamic loader's
// own list of the files it opened shows.
TEST(HeadlessTest, ThePdfPrinterLoadsNothingOfThePrintSystem) {
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    dir.Write("a.txt", "abc\n");
    std::ofstream(home.Path() + "/LUMEKO.INI") << "[STYLE0]\nPrinterName=PDF\n";
    const std::string log = dir.Path() + "/loader";
    ProgramRun run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), {"/q", "a.txt"},
                                {{"LD_DEBUG", "files"}, {"LD_DEBUG_OUTPUT", QString::fromStdString(log)}});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.Path() + "/a.txt.pdf")));
    QString opened;
    for (const QFileInfo& file : QDir(QString::fromStdString(dir.Path())).entryInfoList({"loader.*"})) {
        QFile f(file.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        opened += QString::fromUtf8(f.readAll());
    }
    ASSERT_TRUE(opened.contains("libQt6Core")) << "the loader's list is empty";
    EXPECT_FALSE(opened.contains("libcups")) << opened.toStdString();
    EXPECT_FALSE(opened.contains("cupsprintersupport")) << opened.toStdString();
}

TEST(HeadlessTest, MissingFileFails) {
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    dir.Write("a.txt", "abc\n");
    ProgramRun run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), {"/q", "a.txt", "missing.txt"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Lumeko エラー: [missing.txt] がオープンできません。\nそのようなファイルはありません。"))
        << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.Path() + "/a.txt.pdf")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.Path() + "/missing.txt.pdf")));
}

// Having nothing to print is not a failure, so the status stays 0. The page count is checked
// before the print job starts, which is why not even an empty PDF is reserved.
TEST(HeadlessTest, EmptyFilePrintsNoSheet) {
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    dir.Write("empty.txt", "");
    ProgramRun run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), {"/q", "empty.txt"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("[empty.txt] には印刷する内容がありません。")) << run.err.toStdString();
    EXPECT_TRUE(QDir(QString::fromStdString(dir.Path())).entryList({"*.pdf"}).isEmpty());
}

// A file that is no text is said so on standard error, then printed as asked.
TEST(HeadlessTest, BinaryFileIsSaidSoBeforeItPrints) {
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    std::ofstream(home.Path() + "/LUMEKO.INI") << "[STYLE0]\nPrinterName=PDF\n";
    dir.Write("data.bin", std::string("abc\0\0\0def\n", 10));
    ProgramRun run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), {"/q", "data.bin"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("[data.bin] はテキストではないようです")) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.Path() + "/data.bin.pdf")));
}

// Nothing piped in: the message names standard input, not the private copy it was read into.
TEST(HeadlessTest, EmptyStandardInputIsNamedForIt) {
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("LUMEKO_HOME", QString::fromStdString(home.Path()));
    env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(dir.Path()));
    p.start(LUMEKO_EXE, {"/q", "-"});
    ASSERT_TRUE(p.waitForStarted(10000));
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("[標準入力] には印刷する内容がありません。")) << err.toStdString();
    EXPECT_FALSE(err.contains("lumeko-input")) << err.toStdString();
}

TEST(HeadlessTest, LayoutRunningOffThePaperWarnsOnce) {
    if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    // 150 characters of a 10.5-point font do not fit across A4.
    std::ofstream(home.Path() + "/LUMEKO.INI") << "[STYLE0]\nWidth=150\nPrinterName=PDF\n";
    dir.Write("a.txt", ManyLines(100));
    ProgramRun run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), {"/q", "a.txt"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // The job has two pages, but the warning belongs to the document and is given before printing
    // begins.
    EXPECT_EQ(run.err.count("はみ出しています"), 1) << run.err.toStdString();
    // Only the presence of a number is checked, as the distance depends on the font and printer
    // measurements.
    EXPECT_TRUE(run.err.contains(QRegularExpression("右に \\d+ ミリ"))) << run.err.toStdString();
    EXPECT_EQ(PdfPages(QString::fromStdString(dir.Path() + "/a.txt.pdf")), 2);
}

// A layout whose text lies wholly beyond the paper (a frame margin at the top of the int range)
// is said to run off by as much as an int holds, and the sheets without its text are no
// printout: not printed, exit 1, no PDF left.
TEST(HeadlessTest, TextWhollyOffThePaperIsNotReportedAsPrinted) {
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    std::ofstream(home.Path() + "/LUMEKO.INI")
        << "[STYLE0]\nTextBorder=1\nTextBorderMargin=2147483647\nPrinterName=PDF\n";
    dir.Write("a.txt", ManyLines(10));
    ProgramRun run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), {"/q", "a.txt"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("右に 2147483647 ミリ、下に 2147483647 ミリはみ出しています")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("could not be printed to")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(": printed to")) << run.err.toStdString();
    EXPECT_TRUE(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files | QDir::Hidden).filter(".pdf").isEmpty());
}

// With a display, batch printing still asks nobody: the warning goes to standard error and the
// program ends by itself.
TEST(HeadlessTest, WithADisplayQuickPrintWaitsForNobody) {
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "no Xvfb (scripts/setup.sh --test installs xvfb)";
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    std::ofstream(home.Path() + "/LUMEKO.INI") << "[STYLE0]\nWidth=150\nPrinterName=PDF\n";
    dir.Write("a.txt", ManyLines(100));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.insert("LUMEKO_HOME", QString::fromStdString(home.Path()));
    env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(dir.Path()));
    p.start(xvfbRun, {"-a", "-s", "-screen 0 1280x1024x24", LUMEKO_EXE, "/q", "a.txt"});
    const bool finished = p.waitForFinished(60000);
    if (!finished) p.kill();
    p.waitForFinished(5000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    ASSERT_TRUE(finished) << "lumeko /q waited: " << err.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains(QRegularExpression("Lumeko エラー: レイアウトが用紙から右に \\d+ ミリはみ出しています"))) << err.toStdString();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.Path() + "/a.txt.pdf")));
}

// Ended while it writes, batch printing leaves no PDF under the real name (only a complete one,
// if it got that far) and no temporary file.
TEST(HeadlessTest, TerminatedWhilePrintingLeavesNoBrokenPdf) {
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    std::ofstream(home.Path() + "/LUMEKO.INI") << "[STYLE0]\nPrinterName=PDF\n";
    dir.Write("big.txt", ManyLines(60000));
    const QDir folder(QString::fromStdString(dir.Path()));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("LUMEKO_HOME", QString::fromStdString(home.Path()));
    env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.path());
    p.start(LUMEKO_EXE, {"/q", "big.txt"});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The signal comes once the PDF is being written.
    bool writing = false;
    while (!writing && p.state() == QProcess::Running) {
        writing = !folder.entryList({".big.txt.pdf.*"}, QDir::Files | QDir::Hidden).isEmpty();
        if (!writing) p.waitForFinished(5);
    }
    ASSERT_TRUE(writing) << "the job ended before it was seen writing";
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(folder.entryList({".big.txt.pdf.*"}, QDir::Files | QDir::Hidden).isEmpty());
    const QString pdf = folder.filePath("big.txt.pdf");
    if (QFile::exists(pdf)) {
        QString out;
        EXPECT_EQ(Tool("qpdf", {"--check", pdf}, &out), 0) << out.toStdString();
    }
}

// The PDF printer has no paper to turn: a double-sided job is one PDF, pages in reading order,
// with no blank back and no question.
TEST(HeadlessTest, DoubleSidedJobIsOnePdfInReadingOrder) {
    if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    std::ofstream(home.Path() + "/LUMEKO.INI") << "[STYLE0]\nDoubleSide=1\nPrinterName=PDF\n";
    const std::string a = dir.Write("a.txt", ManyLines(250));
    ASSERT_EQ(CountedSheets(QString::fromStdString(a)), 5);
    ProgramRun run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), {"/q", "a.txt"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString pdf = QString::fromStdString(a + ".pdf");
    EXPECT_EQ(PdfPages(pdf), 5) << run.err.toStdString();
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList({"*.pdf"}), QStringList({"a.txt.pdf"}));
    EXPECT_EQ(run.err.count("printed to"), 1) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("用紙を反転")) << run.err.toStdString();
    // Each page holds the next sixty lines.
    for (int page = 1; page <= 5; ++page) {
        QString text;
        Tool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"}, &text);
        EXPECT_TRUE(text.contains(QString("line %1\n").arg((page - 1) * 60 + 1))) << page;
    }
}

TEST(HeadlessTest, StandardInputIsReadOnceAndPrinted) {
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    std::ofstream(home.Path() + "/LUMEKO.INI") << "[STYLE0]\nPrinterName=PDF\n";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("LUMEKO_HOME", QString::fromStdString(home.Path()));
    env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(dir.Path()));
    p.start(LUMEKO_EXE, {"/q", "-"});
    ASSERT_TRUE(p.waitForStarted(10000));
    const std::string text = ManyLines(70);
    p.write(text.data(), static_cast<qint64>(text.size()));
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("lumeko: standard input: printed to ")) << err.toStdString();
    const QStringList pdfs = QDir(QString::fromStdString(dir.Path())).entryList({"*.pdf"});
    ASSERT_EQ(pdfs.size(), 1);
    if (HavePdfInfo()) {
        EXPECT_EQ(PdfPages(QString::fromStdString(dir.Path()) + "/" + pdfs[0]), 2);
    }
}

// What a user sees of a document piped in: a PDF called stdin.pdf in the current folder (the
// next one beside it, never over it) and standard input's name in the header, never the name
// of the temporary copy the program reads.
TEST(HeadlessTest, StandardInputPdfIsNamedForStandardInput) {
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    std::ofstream(home.Path() + "/LUMEKO.INI") << "[STYLE0]\nPrinterName=PDF\nHeaderPrint=1\nHeaderForm=<%f> <%F>\n";
    const QString folder = QString::fromStdString(dir.Path());
    for (int run = 0; run < 2; ++run) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("LUMEKO_HOME", QString::fromStdString(home.Path()));
        env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder);
        p.start(LUMEKO_EXE, {"/q", "-"});
        ASSERT_TRUE(p.waitForStarted(10000));
        p.write("piped text\n");
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        const QString expected = run == 0 ? "stdin.pdf" : "stdin (2).pdf";
        EXPECT_TRUE(err.contains("printed to " + QDir(folder).absoluteFilePath(expected))) << err.toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name),
              QStringList({"stdin (2).pdf", "stdin.pdf"}));
    QString text;
    if (Tool("pdftotext", {folder + "/stdin.pdf", "-"}, &text) < 0) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains(QString::fromUtf8("<標準入力> <標準入力>"))) << text.toStdString();
    EXPECT_FALSE(text.contains("lumeko-input")) << text.toStdString();
    EXPECT_TRUE(text.contains("piped text"));
}

// On a desktop where the style's face is installed only as Type 1, which no printer path
// embeds, the job is refused with a message naming the face and exits 1, and no PDF is made;
// where the face is installed as OpenType/CFF, the same style prints its text.
TEST(HeadlessTest, FaceThatCannotBeEmbeddedIsRefused) {
    if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    struct Case {
        const char* fonts;
        int exitCode;
    } cases[] = {{"/usr/share/fonts/X11/Type1", 1}, {"/usr/share/fonts/opentype/urw-base35", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fonts);
        test::PrivateFonts fonts({c.fonts, "/usr/share/fonts/opentype/ipafont-mincho"});
        if (!fonts.Missing().empty()) GTEST_SKIP() << fonts.Missing() << " is not installed (scripts/setup.sh --test)";
        TempDir dir("lumeko-q");
        TempDir home("lumeko-q-home");
        std::ofstream(home.Path() + "/LUMEKO.INI")
            << "[STYLE0]\nPrinterName=PDF\nFontFaceName=Nimbus Mono PS\nFontCharSet=0\nFontPitchAndFamily=49\n";
        dir.Write("a.txt", "Text in Nimbus Mono PS\n");
        qputenv("FONTCONFIG_FILE", QByteArray::fromStdString(fonts.File()));
        ProgramRun run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), {"/q", "a.txt"});
        qunsetenv("FONTCONFIG_FILE");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        const QString pdf = QString::fromStdString(dir.Path() + "/a.txt.pdf");
        if (c.exitCode != 0) {
            EXPECT_TRUE(run.err.contains("フォント「Nimbus Mono PS (Type 1)」は印刷に使えない形式です。")) << run.err.toStdString();
            EXPECT_FALSE(QFile::exists(pdf));
        } else {
            QString text;
            ASSERT_EQ(Tool("pdftotext", {pdf, "-"}, &text), 0);
            EXPECT_TRUE(text.contains("Text in Nimbus Mono PS")) << text.toStdString();
            ASSERT_EQ(Tool("pdffonts", {pdf}, &text), 0);
            EXPECT_TRUE(text.contains("NimbusMonoPS-Regular")) << text.toStdString();
        }
    }
}

// A character CP932 lacks (an emoji in UTF-8 text) prints from a face that has it, and one that
// no installed face has is told in the document's message.
TEST(HeadlessTest, CharactersOutsideCp932PrintFromAFaceThatHasThem) {
    if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    struct Case {
        const char* fonts;
        bool drawn;
    } cases[] = {{"/usr/share/fonts/truetype/ancient-scripts", true}, {"/usr/share/fonts/truetype/noto", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fonts);
        test::PrivateFonts fonts({c.fonts, "/usr/share/fonts/opentype/ipafont-mincho"});
        if (!fonts.Missing().empty()) GTEST_SKIP() << fonts.Missing() << " is not installed (scripts/setup.sh --test)";
        TempDir dir("lumeko-q");
        TempDir home("lumeko-q-home");
        dir.Write("a.txt", "絵文字 😀\n");
        qputenv("FONTCONFIG_FILE", QByteArray::fromStdString(fonts.File()));
        ProgramRun run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), {"/q", "a.txt"});
        qunsetenv("FONTCONFIG_FILE");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QString text;
        ASSERT_EQ(Tool("pdffonts", {QString::fromStdString(dir.Path() + "/a.txt.pdf")}, &text), 0);
        EXPECT_EQ(text.contains("Symbola"), c.drawn) << text.toStdString();
        EXPECT_EQ(run.err.contains("どのフォントにもない文字が1種類あります。"), !c.drawn) << run.err.toStdString();
    }
}

// Whether some installed font holds every character of a word (fontconfig's answer).
bool SomeFontHas(const QString& word) {
    QString pattern = ":charset=";
    bool first = true;
    for (char32_t c : word.toUcs4()) {
        if (c == 0x301) continue;  // a combining mark goes with the letter before it
        pattern += (first ? "" : " ") + QString::number(static_cast<uint>(c), 16);
        first = false;
    }
    QString out;
    return Tool("fc-list", {pattern, "family"}, &out) == 0 && !out.trimmed().isEmpty();
}

TEST(HeadlessTest, EveryCharacterAFontHasExtractsAsItselfFromThePdf) {
    QString probe;
    if (Tool("pdftotext", {"-v"}, &probe) < 0 || Tool("fc-list", {"--version"}, &probe) < 0)
        GTEST_SKIP() << "pdftotext or fc-list is not installed";
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    struct File {
        const char* name;
        std::string bytes;
        const char* text;  // the same text in UTF-8
    } files[] = {
        {"utf8.txt",
         "Grüße, café, naïve, Ærøskøbing: € ¥ ‾ \\ ~ αβγ ά Привет 日本語 𩸽 한국어 ｶﾅ e\xCC\x81\n",
         "Grüße, café, naïve, Ærøskøbing: € ¥ ‾ \\ ~ αβγ ά Привет 日本語 𩸽 한국어 ｶﾅ é"},
        // ISO-8859-1 (found as Windows-1252).
        {"latin1.txt", "Gr\xFC\xDF" "e caf\xE9 na\xEFve \xF1 \xBF \xB1 \xB0 \xBD \xC7" "a\n",
         "Grüße café naïve ñ ¿ ± ° ½ Ça"},
        // EUC-JP with JIS X 0208, half-width katakana and JIS X 0212 (丂 and á).
        {"eucjp.txt",
         "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8 \x8E\xB6\x8E\xC5 "
         "\x8F\xB0\xA1 \x8F\xAB\xA1 \xA2\xE8\n",
         "日本語のテキスト ｶﾅ 丂 á ∵"},
    };
    QStringList names;
    for (const File& f : files) {
        dir.Write(f.name, f.bytes);
        names << f.name;
    }
    const ProgramRun run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), QStringList{"/q"} + names);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const File& f : files) {
        QString text;
        ASSERT_EQ(Tool("pdftotext", {QString::fromStdString(dir.Path() + "/" + f.name + ".pdf"), "-"}, &text), 0)
            << f.name;
        // Rows break where they will: the text without its white space. pdftotext writes a
        // letter and its combining mark as the one character.
        text = text.normalized(QString::NormalizationForm_C);
        text.remove(QRegularExpression("\\s"));
        int checked = 0;
        for (const QString& word : QString::fromUtf8(f.text).split(' ')) {
            if (!SomeFontHas(word)) continue;
            EXPECT_TRUE(text.contains(word)) << f.name << ": " << word.toStdString() << " in " << text.toStdString();
            ++checked;
        }
        EXPECT_GT(checked, 0) << f.name;
    }
}

// A side with 0 is left out altogether, and the separator appears only when both sides overflow.
TEST(HeadlessTest, OverflowMessage) {
    EXPECT_EQ(OverflowMessage(12, 0), "レイアウトが用紙から右に 12 ミリはみ出しています。はみ出した部分は印刷されません。");
    EXPECT_EQ(OverflowMessage(0, 3), "レイアウトが用紙から下に 3 ミリはみ出しています。はみ出した部分は印刷されません。");
    EXPECT_EQ(OverflowMessage(1, 2),
              "レイアウトが用紙から右に 1 ミリ、下に 2 ミリはみ出しています。はみ出した部分は印刷されません。");
}

TEST(HeadlessTest, HelpAndVersion) {
    TempDir home("lumeko-q-home");
    for (const char* option : {"--help", "-h", "/?"}) {
        QProcess p;
        p.start(LUMEKO_EXE, {option});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith("Usage: lumeko")) << option;
        // Short enough for a terminal, and naming what a user needs to know.
        EXPECT_LE(out.count('\n'), 40);
        for (const char* word : {"-V, --version", "jN", "UTF-8", "Shift-JIS", "EUC-JP", "JIS", "\"-\" reads standard input",
                                 "Exit status", "2 a usage error", "LUMEKO_HOME"})
            EXPECT_TRUE(out.contains(QString::fromUtf8(word))) << word;
    }
    // The build's one version, which the About box shows too.
    for (const char* option : {"--version", "-V"}) {
        QProcess p;
        p.start(LUMEKO_EXE, {option});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), "lumeko " LUMEKO_VERSION "\n") << option;
    }
}

// Usage errors, with or without a display: status 2, the reason and the usage on standard
// error, nothing on standard output, and never "no display" for what no display would mend.
TEST(HeadlessTest, UsageErrors) {
    struct Case {
        QStringList args;
        const char* reason;
    };
    const Case cases[] = {
        {{"--bogus", "a.txt"}, "lumeko: unknown option --bogus\n"},
        {{"/q"}, "lumeko: no file to print\n"},
        {{"/qx", "a.txt"}, "lumeko: unknown option /qx\n"},
    };
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    dir.Write("a.txt", Sample());
    for (const Case& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        env.insert("LUMEKO_HOME", QString::fromStdString(home.Path()));
        env.insert("LUMEKO_LANGUAGE", "ja");  // the messages compared are the Japanese ones
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(dir.Path()));
        p.start(LUMEKO_EXE, c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.startsWith(c.reason)) << err.toStdString();
        EXPECT_TRUE(err.contains("Usage: lumeko")) << err.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.Path() + "/a.txt.pdf")));
    }
}

TEST(HeadlessTest, CupsQueueReceivesTheJob) {
    const char* queueEnv = getenv("LUMEKO_CUPS_QUEUE");
    const QString queue = queueEnv ? queueEnv : test::kTestQueue;
    QString out;
    if (test::CaptureFolder().empty() || Tool("lpstat", {"-p", queue}, &out) != 0)
        GTEST_SKIP() << "the test print system is not running (scripts/start-services.sh)";
    QDir capture(QString::fromStdString(test::CaptureFolder()));
    TempDir dir("lumeko-q");
    TempDir home("lumeko-q-home");
    std::ofstream(home.Path() + "/LUMEKO.INI") << "[STYLE0]\nPrinterName=" << queue.toStdString() << "\n";
    const std::string name = "cups-" + std::to_string(::getpid()) + ".txt";
    dir.Write(name, Sample());
    ProgramRun run = RunProgram(QString::fromStdString(dir.Path()), home.Path(), {"/q", QString::fromStdString(name)});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("printer " + queue)) << run.err.toStdString();
    // The backend names the stored job after its title, the document's path.
    QString stored;
    for (int i = 0; i < 200 && stored.isEmpty(); ++i) {
        for (const QString& entry : capture.entryList(QDir::Files))
            if (entry.endsWith(QString::fromStdString(name))) stored = capture.filePath(entry);
        if (stored.isEmpty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(stored.isEmpty()) << "no job for " << name;
    QFile job(stored);
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    EXPECT_TRUE(job.read(5) == "%PDF-");
}

}  // namespace
}  // namespace lumeko

namespace lumeko {
namespace {

TEST(InstallTest, EverythingAUserFindsUnderThePrefix) {
    test::TempDir prefix("lumeko-prefix");
    QProcess p;
    p.start("cmake", {"--install", LUMEKO_BINARY_DIR, "--prefix", QString::fromStdString(prefix.Path())});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string root = prefix.Path();
    for (const char* program : {"/bin/lumeko", "/bin/lumeko-inspect"})
        EXPECT_TRUE(QFileInfo(QString::fromStdString(root + program)).isExecutable()) << program;
    // Named by the application's id, the desktop file name the program gives the desktop.
    const std::string id = LUMEKO_APP_ID;
    for (const std::string& file :
         {"/share/icons/hicolor/48x48/apps/" + id + ".png", "/share/icons/hicolor/256x256/apps/" + id + ".png",
          "/share/icons/hicolor/scalable/apps/" + id + ".svg", "/share/metainfo/" + id + ".metainfo.xml",
          std::string("/share/doc/lumeko/help/index.html"), std::string("/share/doc/lumeko/copyright"),
          std::string("/share/doc/lumeko/changelog.gz"),
          std::string("/share/man/man1/lumeko.1.gz"), std::string("/share/man/man1/lumeko-inspect.1.gz"),
          std::string("/share/bash-completion/completions/lumeko"),
          std::string("/share/bash-completion/completions/lumeko-inspect")})
        EXPECT_TRUE(QFile::exists(QString::fromStdString(root + file))) << file;
    QFile desktop(QString::fromStdString(root + "/share/applications/" + id + ".desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    EXPECT_TRUE(entry.contains("\nMimeType=text/plain;"));
    EXPECT_TRUE(entry.contains("\nExec=lumeko -- %F"));
    EXPECT_TRUE(entry.contains("\nIcon=" + QString::fromStdString(id) + "\n"));
    EXPECT_TRUE(entry.contains("\nCategories=Office;\n"));
    QFile copyright(QString::fromStdString(root + "/share/doc/lumeko/copyright"));
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
    const QString licence = QString::fromUtf8(copyright.readAll());
    EXPECT_TRUE(licence.contains("\nLicense: Expat\n Permission is hereby granted")) << licence.toStdString();
    EXPECT_TRUE(licence.contains("\n .\n THE SOFTWARE IS PROVIDED"));
}

}  // namespace
}  // namespace lumeko
