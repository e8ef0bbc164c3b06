// The print command through the real print system: the test print system's queue (which
// stores every job it receives) and the built-in PDF printer.
// Double-sided jobs, collated copies, and a stopped job that must deliver nothing.
#include <algorithm>
#include <string>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "dialogs/field_text.h"
#include "app/print_job_ui.h"
#include "testsupport/test_dialog_host.h"
#include "job/composer.h"
#include "engine/geometry.h"
#include "platform/qt/printer_service.h"
#include "testsupport/test_print_system.h"

namespace lumeko {
namespace {

using test::TestDialogHost;

// The queue's name as a QString, for the QPrinterInfo lookup in CupsPrintTest::SetUp; UsePrinter
// gets the same name turned back into a std::string.
const QString kQueue = QString::fromLatin1(test::kTestQueue);

// Five lines a sheet, each sheet saying which it is.
std::string Sheets(int sheets) {
    // UsePrinter sets Length to 5, so five lines fill a sheet: Sheets(3) is 15 lines on three
    // sheets. The leading "SHEETn" is the word SheetsOf reads back from a printed page.
    std::string text;
    for (int s = 1; s <= sheets; ++s)
        for (int l = 1; l <= 5; ++l) text += "SHEET" + std::to_string(s) + " line " + std::to_string(l) + "\n";
    return text;
}

// Waits up to 30 seconds for the tool. One that cannot be started yields an empty string, which
// SheetsOf then reads as a PDF without pages.
QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The capture backend names each job "job<id>-copies<n>-<title>" with every character of the
// title but letters, digits, dots, dashes and underscores replaced by "_".
QString CaptureTitle(const std::string& documentName) {
    // Works byte by byte, so a character that takes three bytes in UTF-8 becomes three
    // underscores; "a b.txt" becomes "a_b.txt".
    QString title;
    for (char ch : documentName) {
        const bool keep = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                          ch == '.' || ch == '-' || ch == '_';
        title += keep ? QChar(ch) : QChar('_');
    }
    // Of a longer title the first 100 characters stay, so a long path can lose its file name here;
    // Jobs compares the bare file name as well.
    return title.left(100);
}

class RealPrintTest : public ::testing::Test {
protected:
    // Chooses no printer: the PDF test has to set its output folder before it calls UsePrinter.
    void SetUp() override {
        capture = QDir(QString::fromStdString(test::CaptureFolder()));
    }

    void UsePrinter(const std::string& name) {
        Context& c = host.context();
        c.printers = &service;
        c.printerSettings = service.PrinterDefaults(name).value();
        c.device.DeviceName = name;
        ReplacePrinterContext(c.device, CreatePrinterContext(service, name, c.printerSettings));
        // A failed assertion returns from UsePrinter here, before the lines below read resolution
        // and paper size through the pointer.
        ASSERT_TRUE(c.device.PrinterDC);
        c.device.PrinterDpiX = c.device.PrinterDC->DpiX();
        c.device.PrinterDpiY = c.device.PrinterDC->DpiY();
        c.device.PaperWidthMM = c.device.PrinterDC->HorzSizeMM();
        c.device.PaperHeightMM = c.device.PrinterDC->VertSizeMM();
        c.style.work.Length = 5;
        // Comes last, when the device already holds the new printer's context, resolution and
        // paper size and the style its five lines a sheet.
        host.RebuildFonts();
    }

    // A document whose name no other test run uses.
    std::string Open(const std::string& stem, int sheets) {
        // The milliseconds keep jobs left in the capture folder by earlier runs from matching this
        // document's name.
        const std::string name =
            stem + "-" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + ".txt";
        return host.OpenDocument(name, Sheets(sheets));
    }

    // The captured jobs of a document, in the order the queue took them.
    QStringList Jobs(const std::string& path) {
        // The job's title is the document's path or its file name, as the printer names it.
        const QString full = QStringLiteral("-") + CaptureTitle(path);
        // For a path without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path
        // serves as the file name.
        const QString base = QStringLiteral("-") + CaptureTitle(path.substr(path.rfind('/') + 1));
        QStringList jobs;
        for (const QString& name : capture.entryList(QDir::Files))
            if (name.startsWith(QStringLiteral("job")) && (name.endsWith(full) || name.endsWith(base)))
                jobs << capture.filePath(name);
        // Takes the number out of the file name: "job12-copies1-x.txt" gives "job12", then 12.
        // Compared as numbers, job 9 comes before job 10; sorted as text it would come after.
        auto id = [](const QString& file) {
            return QFileInfo(file).fileName().section(QLatin1Char('-'), 0, 0).mid(3).toInt();
        };
        std::sort(jobs.begin(), jobs.end(), [&](const QString& a, const QString& b) { return id(a) < id(b); });
        return jobs;
    }

    // Looks up to 300 times, 100 ms apart, so for about 30 seconds. On running out of time it
    // returns what has arrived, and the caller's check of the size reports the shortage.
    QStringList WaitForJobs(const std::string& path, int count) {
        QStringList jobs;
        for (int i = 0; i < 300; ++i) {
            jobs = Jobs(path);
            if (jobs.size() >= count) break;
            QThread::msleep(100);
        }
        return jobs;
    }

    // The sheets of a captured PDF: the first word of each page's text ("" for a blank one).
    std::vector<std::string> SheetsOf(const QString& pdf) {
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
        std::vector<std::string> sheets;
        // Without a page count the result is an empty list, which differs from a blank page: that
        // one adds an entry "".
        const int count = pages.hasMatch() ? pages.captured(1).toInt() : 0;
        for (int p = 1; p <= count; ++p) {
            const QString text = RunTool(QStringLiteral("pdftotext"),
                                         {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                                          QString::number(p), pdf, QStringLiteral("-")})
                                     .trimmed();
            // trimmed() above has also removed the form feed pdftotext writes after a page, so a
            // blank page ends up as "" and not as a stray control character.
            sheets.push_back(text.section(QRegularExpression(QStringLiteral("\\s")), 0, 0).toStdString());
        }
        return sheets;
    }

    // Removes captured jobs of the paths listed in documents. The queue tests add a path before
    // printing, so that a failed assertion later on still leaves the capture folder tidy.
    void TearDown() override {
        for (const std::string& path : documents)
            for (const QString& job : Jobs(path)) QFile::remove(job);
    }

    TestDialogHost host;
    QtPrinterService service;
    QDir capture;
    std::vector<std::string> documents;
};

class CupsPrintTest : public RealPrintTest {
protected:
    void SetUp() override {
        // Checked before the base class is set up: GTEST_SKIP returns from SetUp and the test body
        // does not run, so nothing tries to open a queue that isn't there.
        if (test::CaptureFolder().empty() || QPrinterInfo::printerInfo(kQueue).isNull())
            GTEST_SKIP() << "the test print system is not running (scripts/start-services.sh)";
        RealPrintTest::SetUp();
        UsePrinter(kQueue.toStdString());
    }
};

TEST_F(CupsPrintTest, DoubleSidedOddFirstArrivesAsTwoDocuments) {
    Context& c = host.context();
    const std::string path = Open("double", 5);
    documents.push_back(path);
    c.style.work.DoubleSide = 1;
    ASSERT_EQ(RunPrintCommand(host, nullptr, true), 0);
    const QStringList jobs = WaitForJobs(path, 2);
    ASSERT_EQ(jobs.size(), 2) << "captured: " << capture.entryList(QDir::Files).join(", ").toStdString();
    EXPECT_EQ(SheetsOf(jobs[0]), (std::vector<std::string>{"SHEET1", "SHEET3", "SHEET5"}));
    // Five sheets leave the back of sheet 5 without text; the second document still has a page for
    // it, so both have three pages.
    EXPECT_EQ(SheetsOf(jobs[1]), (std::vector<std::string>{"SHEET2", "SHEET4", ""}));
    ASSERT_EQ(host.ui.asked.size(), 1u);
    EXPECT_EQ(host.ui.asked[0].text, "用紙を反転させてください");
}

TEST_F(CupsPrintTest, CollatedCopiesArriveAsSeparateDocuments) {
    Context& c = host.context();
    const std::string path = Open("collated", 3);
    documents.push_back(path);
    c.print.Copies = 2;
    c.print.Collate = true;
    ASSERT_EQ(RunPrintCommand(host, nullptr, true), 0);
    const QStringList jobs = WaitForJobs(path, 2);
    ASSERT_EQ(jobs.size(), 2);
    for (const QString& job : jobs) {
        // Each captured job asks the queue for one copy; the two copies come from sending the
        // document twice. A "copies2" here would mean four sets on paper.
        EXPECT_TRUE(QFileInfo(job).fileName().contains(QStringLiteral("-copies1-"))) << job.toStdString();
        EXPECT_EQ(SheetsOf(job), (std::vector<std::string>{"SHEET1", "SHEET2", "SHEET3"}));
    }
}

TEST_F(CupsPrintTest, AStoppedJobDeliversNothing) {
    Context& c = host.context();
    const std::string stopped = Open("stopped", 40);
    documents.push_back(stopped);
    c.print.Copies = 2;
    // Answers the confirmation that the stop button brings up; with Ok the job really stops.
    host.ui.answers = {Answer::Ok};
    // Set up before the job starts, because RunPrintCommand does not return until the job is over.
    // The timer fires when the job first pumps events, with the progress window already open.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "PrintStop" && w->isVisible())
                if (auto* stop = Find<QPushButton>(w, 710)) stop->click();
    });
    EXPECT_EQ(RunPrintCommand(host, nullptr, true), 1);
    ASSERT_EQ(host.ui.asked.size(), 1u);
    EXPECT_EQ(host.ui.asked[0].text, "印刷を中止します");

    // A job sent after it arrives; the queue keeps their order, so the stopped one would be
    // there by then.
    const std::string after = Open("after-stopped", 1);
    documents.push_back(after);
    c.print.Copies = 1;
    ASSERT_EQ(RunPrintCommand(host, nullptr, true), 0);
    // Waiting for the later job replaces a fixed delay: once it is there, the absence of the
    // stopped one means something.
    ASSERT_EQ(WaitForJobs(after, 1).size(), 1);
    EXPECT_TRUE(Jobs(stopped).isEmpty());
}

// Built on RealPrintTest and not CupsPrintTest, so it runs without the test print system too.
TEST_F(RealPrintTest, TheStoppedPdfLeavesNoFile) {
    test::TempDir out("lumeko-pdf-stop");
    // Set before UsePrinter creates the PDF printer's context.
    service.SetPdfOutputFolder(out.Path());
    UsePrinter("PDF");
    Open("pdf-stopped", 40);
    host.ui.answers = {Answer::Ok};
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "PrintStop" && w->isVisible())
                if (auto* stop = Find<QPushButton>(w, 710)) stop->click();
    });
    EXPECT_EQ(RunPrintCommand(host, nullptr, true), 1);
    EXPECT_TRUE(QDir(QString::fromStdString(out.Path())).entryList(QDir::Files).isEmpty());

    // Not stopped, the same job leaves its file.
    ASSERT_EQ(RunPrintCommand(host, nullptr, true), 0);
    const QStringList files = QDir(QString::fromStdString(out.Path())).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".txt.pdf")));
}

}  // namespace
}  // namespace lumeko
