// The desktop printer service against the real print system: the PDF printer (also with no
// CUPS at all), and the test print system's queue, whose backend stores every job in the
// capture folder.
#include "platform/qt/printer_service.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "job/context.h"
#include "engine/geometry.h"
#include "testsupport/qt_test_support.h"
#include "testsupport/test_print_system.h"
#include "testsupport/test_support.h"
#include "settings/printer_setup.h"

namespace lumeko {
namespace {

namespace fs = std::filesystem;

const char* const kQueue = test::kTestQueue;
using test::CaptureFolder;

class TempDir : public test::TempDir {
public:
    TempDir() : test::TempDir("lumeko-printers") {}
};

using CollectingUi = test::RecordingUi;

// Starts at values no good PDF reports: if reading fails, pages stays -1 and the sizes 0, so the
// expectations on it fail instead of passing by chance.
struct PdfInfo {
    int pages = -1;
    double widthPt = 0, heightPt = 0;
};

PdfInfo ReadPdfInfo(const std::string& path) {
    PdfInfo info;
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QString::fromStdString(path)});
    // A tool that cannot be started, one still running after 30 seconds and one that rejects the
    // file all end here with the untouched defaults.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return info;
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (pages.hasMatch()) info.pages = pages.captured(1).toInt();
    // The line reads like "Page size: 595.276 x 841.89 pts (A4)", which gives 595.276 and 841.89
    // in points.
    auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
    if (size.hasMatch()) {
        info.widthPt = size.captured(1).toDouble();
        info.heightPt = size.captured(2).toDouble();
    }
    return info;
}

// There are 72 points to an inch of 25.4 mm: 210 mm gives 595.28 and 297 mm gives 841.89. The
// tests allow 1 point, about 0.35 mm, for rounding.
double MmToPt(double mm) { return mm * 72.0 / 25.4; }

// Draws `pages` pages with a line of text each as one print document.
bool PrintDocument(DeviceContext& dc, const std::string& name, int pages) {
    // The device calls return 1 or -1, hence the tests against 0. A return from the middle leaves
    // the document open, and the printer device aborts it when destroyed.
    if (dc.StartDoc(name) <= 0) return false;
    // A negative height is the em in device units: 100 units at 600 dpi is 12 points.
    LogFont lf = test::Font("ＭＳ 明朝", -100);
    auto font = dc.CreateFont(lf);
    for (int i = 0; i < pages; ++i) {
        // StartDoc has already opened the first sheet, so the first StartPage only takes it over;
        // each later one ends the sheet before it and begins another. Three rounds thus give three
        // pages, with no blank one at the front.
        if (dc.StartPage() <= 0) return false;
        FontSelection selection(dc, font.get());
        dc.TextOut(200, 200, test::T(test::Sjis("印刷テスト ") + std::to_string(i + 1)));
        dc.Line(200, 400, 2000, 400);
        if (dc.EndPage() <= 0) return false;
    }
    // The PDF gets its final name, or the job goes to the queue, only in EndDoc, so success of the
    // drawing alone proves nothing.
    return dc.EndDoc() > 0;
}

bool QueueInstalled() {
    // Without a capture folder a job could not be followed to its end, so the queue counts as
    // absent even if the print system lists it.
    if (CaptureFolder().empty()) return false;
    test::EnsureApp();
    QtPrinterService printers;
    auto names = printers.PrinterNames();
    return std::find(names.begin(), names.end(), kQueue) != names.end();
}

// Has to be a macro: GTEST_SKIP returns from the function it stands in, which must be the test
// body itself. The do-while makes it one statement that takes a semicolon.
#define REQUIRE_CUPS_QUEUE()                                                                  \
    do {                                                                                      \
        if (!QueueInstalled())                                                                \
            GTEST_SKIP() << "CUPS queue " << kQueue << " not available (scripts/start-services.sh)"; \
    } while (0)

// A fresh program context on the desktop printer service with a loaded default style.
struct PrinterFixture {
    // The context keeps plain pointers to printers and ui. They are declared before it so that
    // they are destroyed after it, and a copy of the fixture would still point into the first one.
    QtPrinterService printers;
    CollectingUi ui;
    Context context;
    PrinterSetupState state;

    PrinterFixture() {
        context.printers = &printers;
        context.ui = &ui;
        // Fills state, from which the next line takes the printer name for the default style; the
        // two cannot change places.
        ReadStartupDefaultPrinter(state, printers);
        context.style.work = DefaultStyleValues(0, StartupDefaultPrinter(state));
        context.style.saved = context.style.work;
    }
    // Writes both copies of the style, so that naming the printer does not by itself make work
    // differ from saved.
    void SetPrinterName(std::string_view name) {
        SetFixedText(context.style.work.PrinterName, name);
        SetFixedText(context.style.saved.PrinterName, name);
    }
};

class PrinterServiceTest : public ::testing::Test {
protected:
    // Runs before each test body, because QPrinter and the Qt fonts need an application object.
    void SetUp() override { test::EnsureApp(); }
};

TEST_F(PrinterServiceTest, PdfPrinterWritesOneFilePerDocumentInItsFolder) {
    TempDir out;
    QtPrinterService printers;
    printers.SetPdfOutputFolder(out.Path());
    auto names = printers.PrinterNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "PDF");
    // The value is what follows the name in a full printer entry: "PDF" and "lumeko,PDF" make the
    // "PDF,lumeko,PDF" used by the styles.
    EXPECT_EQ(printers.GetProfileString("devices", "PDF", ""), "lumeko,PDF");
    EXPECT_EQ(DriverCopies(printers, "PDF"), 0);

    PrinterSettings s;
    s.dmDeviceName = "PDF";
    s.dmPaperSize = 9;
    auto dc = CreatePrinterContext(printers, "PDF", s);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->DpiX(), 600);
    EXPECT_EQ(dc->DpiY(), 600);
    EXPECT_EQ(dc->HorzSizeMM(), 210);  // the whole sheet is printable
    EXPECT_EQ(dc->VertSizeMM(), 297);

    // One device context prints three documents in turn; each StartDoc gets a file of its own.
    ASSERT_TRUE(PrintDocument(*dc, "/home/someone/docs/report.txt", 2));
    ASSERT_TRUE(PrintDocument(*dc, "/elsewhere/report.txt", 1));
    // Only the last path component names the file: nothing leaves the output folder.
    ASSERT_TRUE(PrintDocument(*dc, "../../escape", 1));

    PdfInfo first = ReadPdfInfo(out.Path() + "/report.txt.pdf");
    EXPECT_EQ(first.pages, 2);
    EXPECT_NEAR(first.widthPt, MmToPt(210), 1.0);
    EXPECT_NEAR(first.heightPt, MmToPt(297), 1.0);
    // The second report came from another folder but has the same last component, so it gets a
    // number instead of replacing the first.
    EXPECT_EQ(ReadPdfInfo(out.Path() + "/report.txt (2).pdf").pages, 1);
    EXPECT_EQ(ReadPdfInfo(out.Path() + "/escape.pdf").pages, 1);
    // Two levels up is where the name would lead if it were joined to the folder as it stands:
    // from /tmp/x, "../../escape" is /escape.
    EXPECT_FALSE(fs::exists(fs::path(out.Path()).parent_path().parent_path() / "escape.pdf"));
}

TEST_F(PrinterServiceTest, PdfPrinterTakesTheStylesPaper) {
    TempDir out;
    PrinterFixture f;
    f.printers.SetPdfOutputFolder(out.Path());
    f.SetPrinterName("PDF,lumeko,PDF");
    f.context.style.work.PaperSize = 11;  // A5
    // Orientation 2 is landscape: the upright 148 x 210 mm sheet becomes 210 x 148, both in the
    // device's figures and in the file.
    f.context.style.work.PaperOrient = 2;
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    EXPECT_EQ(f.context.device.DeviceName, "PDF");
    EXPECT_EQ(f.context.device.PaperWidthMM, 210);
    EXPECT_EQ(f.context.device.PaperHeightMM, 148);
    ASSERT_TRUE(PrintDocument(*f.context.device.PrinterDC, "a5.txt", 1));
    PdfInfo info = ReadPdfInfo(out.Path() + "/a5.txt.pdf");
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.widthPt, MmToPt(210), 1.0);
    EXPECT_NEAR(info.heightPt, MmToPt(148), 1.0);
}

// Run by the next test in a child process whose CUPS server does not exist.
TEST_F(PrinterServiceTest, WithoutCupsChild) {
    // In an ordinary run this process may see real queues, and the expectations below would not
    // hold.
    if (!getenv("LUMEKO_TEST_NO_CUPS_CHILD")) GTEST_SKIP() << "runs only as the child of WithoutCups";
    PrinterFixture f;
    EXPECT_EQ(f.printers.PrinterNames(), std::vector<std::string>{"PDF"});
    EXPECT_EQ(StartupDefaultPrinter(f.state), "PDF,lumeko,PDF");
    TempDir out;
    f.printers.SetPdfOutputFolder(out.Path());
    // No printer name is set first: the fixture's style already took the startup default, which is
    // the PDF printer here.
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    ASSERT_TRUE(PrintDocument(*f.context.device.PrinterDC, "nocups.txt", 3));
    EXPECT_EQ(ReadPdfInfo(out.Path() + "/nocups.txt.pdf").pages, 3);
    EXPECT_EQ(DriverCopies(f.printers, kQueue), 0);
}

TEST_F(PrinterServiceTest, WithoutCups) {
    // The child inherits the variable, so this keeps it from starting a child of its own should
    // the filter ever let this test through.
    if (getenv("LUMEKO_TEST_NO_CUPS_CHILD")) GTEST_SKIP();
    TempDir home;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMEKO_TEST_NO_CUPS_CHILD"), QStringLiteral("1"));
    // A server socket that does not exist: libcups finds no scheduler and no queues.
    env.insert(QStringLiteral("CUPS_SERVER"), QString::fromStdString(home.Path() + "/no-cups.sock"));
    // An empty home keeps the user's own CUPS client settings and default queue out of the child.
    env.insert(QStringLiteral("HOME"), QString::fromStdString(home.Path()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The link names the program now running, so the child is this same test binary wherever it
    // was built.
    child.start(QStringLiteral("/proc/self/exe"),
                {QStringLiteral("--gtest_filter=PrinterServiceTest.WithoutCupsChild")});
    ASSERT_TRUE(child.waitForFinished(120000));
    QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 is not enough: a skipped test, or a filter that matches nothing, also ends with
    // 0. Only the OK line shows that the child test ran and passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] PrinterServiceTest.WithoutCupsChild")))
        << output.toStdString();
}

TEST_F(PrinterServiceTest, CupsQueueIsInstalled) {
    REQUIRE_CUPS_QUEUE();
    QtPrinterService printers;
    auto names = printers.PrinterNames();
    EXPECT_NE(std::find(names.begin(), names.end(), kQueue), names.end());
    EXPECT_EQ(names.back(), "PDF");
    EXPECT_EQ(printers.GetProfileString("devices", kQueue, ""), "CUPS,LumekoTest");
    // Queue names compare without case, as CUPS compares them.
    EXPECT_EQ(printers.GetProfileString("devices", "lumekotest", ""), "CUPS,LumekoTest");
    EXPECT_EQ(printers.GetProfileString("devices", "NoSuchQueue", "none"), "none");
    // CUPS accepts many copies of a job (copies-supported); the PDF printer makes none.
    EXPECT_GT(DriverCopies(printers, kQueue), 1);
    // An unknown queue answers 0, just as the PDF printer does, so 0 does not tell whether a
    // printer exists.
    EXPECT_EQ(DriverCopies(printers, "NoSuchQueue"), 0);
}

TEST_F(PrinterServiceTest, StylePrinterBecomesCurrentWithItsPaper) {
    REQUIRE_CUPS_QUEUE();
    PrinterFixture f;
    f.SetPrinterName("LumekoTest,CUPS,LumekoTest");
    f.context.style.work.PaperSize = 13;  // B5 (JIS)
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    EXPECT_TRUE(f.ui.shown.empty());
    EXPECT_EQ(f.printers.GetProfileString("windows", "device", ""), "LumekoTest,CUPS,LumekoTest");
    EXPECT_EQ(f.context.device.DeviceName, kQueue);
    EXPECT_EQ(f.context.printerSettings.dmDeviceName, kQueue);
    EXPECT_EQ(f.context.printerSettings.dmPaperSize, 13);
    // The resolution is the queue's own, so only its being set can be checked.
    EXPECT_GT(f.context.device.PrinterDpiX, 0);
    EXPECT_EQ(f.context.device.PaperWidthMM, 182);
    EXPECT_EQ(f.context.device.PaperHeightMM, 257);

    // Selecting the style's printer made it the current default; this puts back the entry read at
    // startup.
    EXPECT_TRUE(RestoreStartupPrinter(f.state, f.context.style.work, f.printers));
    EXPECT_EQ(f.printers.DefaultPrinterEntry(), StartupDefaultPrinter(f.state));
}

TEST_F(PrinterServiceTest, PrinterThatIsGoneIsReportedAndCleared) {
    REQUIRE_CUPS_QUEUE();
    PrinterFixture f;
    f.SetPrinterName("LumekoTest,CUPS,LumekoTest");
    // A working printer is selected first, so that there is a current device which the failed
    // selection must leave in place.
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    // Kept only to compare addresses later, never to draw with.
    DeviceContext* before = f.context.device.PrinterDC.get();

    f.SetPrinterName("LumekoRemovedQueue,CUPS,LumekoRemovedQueue");
    EXPECT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 1);
    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_EQ(f.ui.shown[0].text, kPrinterSetupFailedMessage);
    EXPECT_EQ(FixedText(f.context.style.work.PrinterName), "");
    EXPECT_EQ(FixedText(f.context.style.saved.PrinterName), "");
    EXPECT_EQ(f.context.device.PrinterDC.get(), before);
    EXPECT_EQ(f.context.device.DeviceName, kQueue);
    EXPECT_EQ(f.printers.DefaultPrinterEntry(), "LumekoTest,CUPS,LumekoTest");
}

TEST_F(PrinterServiceTest, SetupDialogPrinterRoundTripsAndChangesTheStylesPrinter) {
    REQUIRE_CUPS_QUEUE();
    PrinterFixture f;
    f.SetPrinterName("PDF,lumeko,PDF");
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    // Taken after the PDF printer was selected, to show at the end that the setup changes the
    // style's printer but not the default entry.
    std::string defaultBefore = f.printers.DefaultPrinterEntry();

    // What the dialog would open with and hand back when the user picks the queue, B5
    // landscape, three copies.
    PrinterSettings chosen;
    chosen.dmDeviceName = kQueue;
    chosen.dmOrientation = 2;
    chosen.dmPaperSize = 13;
    chosen.dmCopies = 3;
    QPrinter printer(QPrinter::HighResolution);
    PrepareSetupPrinter(printer, chosen);
    PrinterSettings back = PrinterSettingsFrom(printer);
    EXPECT_EQ(back.dmDeviceName, kQueue);
    EXPECT_EQ(back.dmOrientation, 2);
    EXPECT_EQ(back.dmPaperSize, 13);
    EXPECT_EQ(back.dmCopies, 3);

    // Gets the settings read back from the QPrinter, not the chosen ones, so a value lost on the
    // way would show up in the style too.
    ASSERT_EQ(PrinterSetup(f.context, PrinterSetupResult{back, nullptr}), 0);
    EXPECT_EQ(FixedText(f.context.style.work.PrinterName), "LumekoTest,CUPS,LumekoTest");
    EXPECT_EQ(f.context.style.work.PaperOrient, 2);
    EXPECT_EQ(f.context.style.work.PaperSize, 13);
    EXPECT_TRUE(StyleChanged(f.context.style));
    EXPECT_EQ(f.context.device.DeviceName, kQueue);
    EXPECT_EQ(f.context.device.PaperWidthMM, 257);  // B5 landscape
    EXPECT_EQ(f.context.device.PaperHeightMM, 182);
    EXPECT_EQ(f.printers.DefaultPrinterEntry(), defaultBefore);
}

// Waits for the backend to store the job whose title holds `tag`; returns its path.
std::string WaitForCapturedJob(const std::string& tag) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty loop and another try
        // after 100 ms instead of an exception.
        for (const auto& entry : fs::directory_iterator(CaptureFolder(), ec)) {
            std::string name = entry.path().filename().string();
            // A name that starts with a dot is passed over even if it holds the tag, and the
            // polling goes on.
            if (name.find(tag) != std::string::npos && name[0] != '.') return entry.path().string();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

TEST_F(PrinterServiceTest, DocumentReachesTheQueueAsPdf) {
    REQUIRE_CUPS_QUEUE();
    PrinterFixture f;
    f.SetPrinterName("LumekoTest,CUPS,LumekoTest");
    f.context.style.work.PaperSize = 9;
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);

    // The print command's way: a fresh context with the copy count, then one document.
    DeviceContext* dc = PrepareCopies(f.context, 2, false);
    ASSERT_NE(dc, nullptr);
    // Process id and clock make the tag differ from run to run, so a job left by an earlier run is
    // not taken for this one.
    std::string tag = "lumeko-" + std::to_string(getpid()) + "-" +
                      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    // A queued job is titled with the last path component only, so the tag has to be in the file
    // name, not in the folder.
    ASSERT_TRUE(PrintDocument(*dc, "/tmp/" + tag + ".txt", 3));

    std::string job = WaitForCapturedJob(tag);
    ASSERT_FALSE(job.empty()) << "no job with " << tag << " in " << CaptureFolder();
    EXPECT_NE(fs::path(job).filename().string().find("copies2-"), std::string::npos) << job;
    PdfInfo info = ReadPdfInfo(job);
    // Three pages, not six: the two copies travel with the job as a setting, seen in the captured
    // name, while the PDF holds the document once.
    EXPECT_EQ(info.pages, 3);
    // The page is the full sheet, although drawing on a queue starts at the corner of the
    // printable area.
    EXPECT_NEAR(info.widthPt, MmToPt(210), 1.0);
    EXPECT_NEAR(info.heightPt, MmToPt(297), 1.0);
    std::error_code ec;
    // Reached only when no assertion ended the test, so a missing job or a failed print leaves the
    // folder as it was. Failure to remove is ignored.
    fs::remove(job, ec);
}

}  // namespace
}  // namespace lumeko
