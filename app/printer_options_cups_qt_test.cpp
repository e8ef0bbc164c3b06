// What a print job tells a queue with its own duplex unit (the test print system's
// LumekoDuplex): the choices of the printer setup and the style, as the queue's backend
// received them with each job (its options, copy count and title).
#include <algorithm>
#include <map>
#include <string>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include "app/print_job_ui.h"
#include "dialogs/printer_dialogs.h"
#include "testsupport/test_dialog_host.h"
#include "model/style.h"
#include "platform/qt/printer_service.h"
#include "settings/printer_setup.h"
#include "testsupport/test_print_system.h"

namespace lumeko {
namespace {

using test::TestDialogHost;

const char kDuplexQueue[] = "LumekoDuplex";

// Five lines a sheet, each sheet saying which it is.
std::string Sheets(int sheets) {
    std::string text;
    for (int s = 1; s <= sheets; ++s)
        for (int l = 1; l <= 5; ++l) text += "SHEET" + std::to_string(s) + " line " + std::to_string(l) + "\n";
    return text;
}

// What the user chose in the printer setup, as the dialog leaves it on its printer.
struct Choice {
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::ColorMode colour = QPrinter::Color;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QStringList cupsOptions;  // the printer properties' options, name and value in turn
};

// One job as the backend stored it: its copy count, its options and its sheets' first words.
struct Captured {
    int copies = 0;
    std::map<std::string, std::string> options;  // a word without "=" has the value ""
    std::vector<std::string> sheets;
};

class DuplexQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::CaptureFolder().empty() || QPrinterInfo::printerInfo(kDuplexQueue).isNull())
            GTEST_SKIP() << "the test print system is not running (scripts/start-services.sh)";
        capture = QDir(QString::fromStdString(test::CaptureFolder()));
        Context& c = host.context();
        c.printers = &service;
        c.printerSettings = service.PrinterDefaults(kDuplexQueue).value();
        c.device.DeviceName = kDuplexQueue;
        SetFixedText(c.style.work.PrinterName, std::string(kDuplexQueue) + ",CUPS," + kDuplexQueue);
        c.style.work.Length = 5;
    }

    void TearDown() override {
        for (const QString& job : jobs) {
            QFile::remove(job);
            QFile::remove(capture.filePath(QStringLiteral("options/") + QFileInfo(job).fileName()));
        }
    }

    // The printer setup with the dialog's choices, through the dialog's reading of its printer.
    void ChooseInPrinterSetup(const Choice& choice) {
        PrinterChooser chooser = [&](QWidget*, const Context& context) -> std::optional<PrinterSetupResult> {
            QPrinter printer(QPrinter::HighResolution);
            PrepareSetupPrinter(printer, context.printerSettings);
            printer.setDuplex(choice.duplex);
            printer.setColorMode(choice.colour);
            printer.setPageSize(QPageSize(choice.paper));
            printer.setPageOrientation(choice.orientation);
            if (!choice.cupsOptions.isEmpty())
                printer.printEngine()->setProperty(QPrintEngine::PrintEnginePropertyKey(0xfe00), choice.cupsOptions);
            PrinterSetupResult result;
            result.settings = PrinterSettingsFrom(printer);
            result.settings.dmCopies = context.printerSettings.dmCopies;
            return result;
        };
        ASSERT_EQ(RunPrinterSetupDialog(host, chooser), 1);
        host.RebuildFonts();
    }

    // Prints a new document of `sheets` sheets; returns its file name.
    std::string Print(int sheets) {
        // Tests run side by side in processes of their own: the process id keeps two documents
        // begun in the same millisecond apart.
        const std::string name = "options-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                                 std::to_string(QDateTime::currentMSecsSinceEpoch()) + "-" +
                                 std::to_string(++serial) + ".txt";
        const std::string path = host.OpenDocument(name, Sheets(sheets));
        EXPECT_EQ(RunPrintCommand(host, nullptr, true), 0);
        return name;
    }

    // The jobs of a document as the queue's backend stored them, in the order it took them.
    std::vector<Captured> JobsOf(const std::string& name, int count) {
        QStringList found;
        for (int i = 0; i < 300 && found.size() < count; ++i) {
            found.clear();
            for (const QString& file : capture.entryList(QDir::Files))
                if (file.endsWith(QStringLiteral("-") + QString::fromStdString(name))) found << file;
            if (found.size() < count) QThread::msleep(100);
        }
        auto id = [](const QString& file) { return file.section(QLatin1Char('-'), 0, 0).mid(3).toInt(); };
        std::sort(found.begin(), found.end(), [&](const QString& a, const QString& b) { return id(a) < id(b); });
        std::vector<Captured> result;
        for (const QString& file : found) {
            jobs << capture.filePath(file);
            Captured job;
            job.copies = file.section(QLatin1Char('-'), 1, 1).mid(6).toInt();
            QFile options(capture.filePath(QStringLiteral("options/") + file));
            if (options.open(QIODevice::ReadOnly)) {
                for (const QString& word : QString::fromUtf8(options.readAll()).simplified().split(' ')) {
                    const qsizetype eq = word.indexOf('=');
                    job.options[(eq < 0 ? word : word.left(eq)).toStdString()] =
                        eq < 0 ? "" : word.mid(eq + 1).toStdString();
                }
            }
            job.sheets = SheetsOf(capture.filePath(file));
            result.push_back(job);
        }
        return result;
    }

    static QString Run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    static std::vector<std::string> SheetsOf(const QString& pdf) {
        const QRegularExpressionMatch pages =
            QRegularExpression(R"(Pages:\s+(\d+))").match(Run(QStringLiteral("pdfinfo"), {pdf}));
        std::vector<std::string> sheets;
        for (int p = 1; pages.hasMatch() && p <= pages.captured(1).toInt(); ++p) {
            const QString text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(p),
                                                                  QStringLiteral("-l"), QString::number(p), pdf,
                                                                  QStringLiteral("-")})
                                     .trimmed();
            sheets.push_back(text.section(QRegularExpression(QStringLiteral("\\s")), 0, 0).toStdString());
        }
        return sheets;
    }

    static std::string Option(const Captured& job, const std::string& name) {
        auto it = job.options.find(name);
        return it == job.options.end() ? "(none)" : it->second;
    }

    TestDialogHost host;
    QtPrinterService service;
    QDir capture;
    QStringList jobs;
    int serial = 0;
};

TEST_F(DuplexQueueTest, TheJobCarriesThePrinterSetupsChoices) {
    struct Case {
        const char* what;
        Choice choice;
        int copies;
        bool collate;
        // What arrives ("(none)": the option is not there; the queue fills in its own defaults
        // of number-up and print-color-mode).
        const char* sides;
        const char* media;  // a part of the media name
        const char* orientation;
        const char* numberUp;
        const char* colour;
        int jobCopies;
        bool nocollate;
    };
    const Case cases[] = {
        {"defaults", {}, 1, true, "one-sided", "a4", "3", "1", "color", 1, false},
        {"long edge", {QPrinter::DuplexLongSide}, 1, true, "two-sided-long-edge", "a4", "3", "1", "color", 1,
         false},
        {"short edge, A5 landscape",
         {QPrinter::DuplexShortSide, QPrinter::Color, QPageSize::A5, QPageLayout::Landscape}, 1, true,
         "two-sided-short-edge", "a5", "4", "1", "color", 1, false},
        {"greyscale, two a sheet, three copies uncollated",
         {QPrinter::DuplexNone, QPrinter::GrayScale, QPageSize::A4, QPageLayout::Portrait, {"number-up", "2"}}, 3,
         false, "one-sided", "a4", "3", "2", "monochrome", 3, true},
        {"the queue's own option", {QPrinter::DuplexNone, QPrinter::Color, QPageSize::B5, QPageLayout::Portrait,
                                    {"Toner", "Saving"}}, 1, true, "one-sided", "b5", "3", "1", "color", 1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooseInPrinterSetup(c.choice);
        host.context().print.Copies = c.copies;
        host.context().print.Collate = c.collate;
        const std::string name = Print(2);
        const std::vector<Captured> got = JobsOf(name, 1);
        ASSERT_EQ(got.size(), 1u) << name;
        const Captured& job = got[0];
        EXPECT_EQ(Option(job, "sides"), c.sides);
        EXPECT_NE(Option(job, "media").find(c.media), std::string::npos) << Option(job, "media");
        EXPECT_EQ(Option(job, "orientation-requested"), c.orientation);
        EXPECT_EQ(Option(job, "number-up"), c.numberUp);
        EXPECT_EQ(Option(job, "print-color-mode"), c.colour);
        EXPECT_EQ(job.copies, c.jobCopies);
        EXPECT_EQ(job.options.count("nocollate") == 1, c.nocollate);
        if (std::string(c.what) == "the queue's own option") EXPECT_EQ(Option(job, "Toner"), "Saving");
    }
}

// With the printer's own duplex chosen, the style's double-sided printing is the printer's: one
// job in reading order, no paper to turn; the style keeps its setting for other printers.
TEST_F(DuplexQueueTest, ThePrintersDuplexTakesTheStylesDoubleSidedJobWhole) {
    ChooseInPrinterSetup({QPrinter::DuplexLongSide});
    host.context().style.work.DoubleSide = 1;
    const std::string name = Print(3);
    const std::vector<Captured> got = JobsOf(name, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Option(got[0], "sides"), "two-sided-long-edge");
    EXPECT_EQ(got[0].sheets, (std::vector<std::string>{"SHEET1", "SHEET2", "SHEET3"}));
    EXPECT_TRUE(host.ui.asked.empty());
    EXPECT_EQ(host.context().style.work.DoubleSide, 1);

    // Two collated copies: each a job of its own, in reading order, both sides by the printer.
    host.context().print.Copies = 2;
    host.context().print.Collate = true;
    const std::string copies = Print(3);
    const std::vector<Captured> both = JobsOf(copies, 2);
    ASSERT_EQ(both.size(), 2u);
    for (const Captured& job : both) {
        EXPECT_EQ(job.copies, 1);
        EXPECT_EQ(Option(job, "sides"), "two-sided-long-edge");
        EXPECT_EQ(job.sheets, (std::vector<std::string>{"SHEET1", "SHEET2", "SHEET3"}));
    }
    EXPECT_TRUE(host.ui.asked.empty());
}

}  // namespace
}  // namespace lumeko
