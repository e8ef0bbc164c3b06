// The count of a big document behind its first sheet: the window shows page 1 while the count
// runs, the total and the scroll bar follow, sheets ahead show at once while the last sheet
// (or one beyond the text) waits for the total, and another document (or closing the window)
// cancels the count. The window prints on the built-in PDF
// printer here, the program's own printer device, as the background count needs.
#include "app/background_count.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/preview_view.h"
#include "engine/geometry.h"
#include "platform/qt/qt_device.h"
#include "platform/text_char.h"
#include "testsupport/fake_printers.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

using test::ScriptedUi;
using test::TempDir;

// Numbered lines of mixed length, enough bytes to be counted in the background.
std::string BigText(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
        text += "line " + std::to_string(i) + " of a generated document";
        text.append(static_cast<size_t>(i % 97), 'x');
        text += '\n';
    }
    return text;
}

// What a count gives the window, to compare a background count with one in the foreground.
struct Totals {
    int32_t pages, lines, logicalPages;
    std::vector<int32_t> sheetTopLines;
    std::vector<int64_t> sheetOffsets;
    std::u32string capture;
    bool operator==(const Totals&) const = default;
};

Totals TotalsOf(Context& c) {
    Totals t{c.shell.PageCount, c.shell.LineCount, c.composer.LogicalPageCount, {}, {}, {}};
    for (const PageCheckpoint& p : c.checkpoints.sheets) {
        t.sheetTopLines.push_back(p.composer.TopLine);
        t.sheetOffsets.push_back(p.reader.fill.rawOffset + p.reader.position);
    }
    for (const TextChar ch : CapturedText(c.options.HeaderMacro[0])) t.capture += CharValue(ch);
    return t;
}

// The sheet in the last picture of the preview.
QImage Sheet(const PreviewView& preview) {
    const DevicePoint o = DrawPosition{}.PreviewOrigin;
    const PreviewGeometry& g = preview.Geometry();
    const qreal ratio = preview.Picture().devicePixelRatio();
    return preview.Picture().copy(QRect(QPoint(o.x, o.y - kToolbarBand) * ratio, QSize(g.pageWidth, g.pageHeight) * ratio));
}

class CountingShell {
public:
    CountingShell() {
        session = std::make_unique<Session>(home.Path(), ui, printers);
        session->LoadState();
        window = std::make_unique<MainWindow>(*session);
        window->SetPrinter([](bool) { return 0; });
        // The program's own PDF printer, as the window has it outside the tests.
        Context& c = session->context;
        PrinterDeviceSettings pdf;
        pdf.outputFile = "/dev/null";
        ReplacePrinterContext(c.device, MakePrinterDevice(pdf));
        c.device.PrinterDpiX = c.device.PrinterDC->DpiX();
        c.device.PrinterDpiY = c.device.PrinterDC->DpiY();
        session->RebuildFonts();
        // A body reference, which only the count fills: the word after "line 30000 ".
        BodyReference& ref = c.options.HeaderMacro[0];
        SetFixedText(ref.Keyword, "line 30000");
        ref.PosKey = 1;
        ref.PosRef = 12;
        ref.LenRef = 2;
        window->Counter().SetWorkerHooks(
            [this] {
                // Held until released, or for ten seconds at most: a command that waits for a
                // held count shows as a failure, not as a test that never ends.
                std::unique_lock<std::mutex> lock(mutex);
                opened.wait_for(lock, std::chrono::seconds(10), [this] { return !held; });
            },
            [this](const Context& counted, bool cancelled) {
                std::lock_guard<std::mutex> lock(mutex);
                ended.push_back({counted.shell.CurrentFile, cancelled, counted.rows.logicalLineNumber});
            });
    }
    ~CountingShell() {
        Release();
        window.reset();
    }
    std::string Doc(const std::string& name, int lines) { return docs.Write(name, BigText(lines)); }
    // Holds the counts at their start, or lets them go.
    void Hold() {
        std::lock_guard<std::mutex> lock(mutex);
        held = true;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held = false;
        }
        opened.notify_all();
    }
    // The totals of a count in the foreground of the document shown.
    Totals Counted() {
        window->Recount();
        return TotalsOf(session->context);
    }
    Context& context() { return session->context; }

    // What the count's thread shares with the test: the gate and the ends of the counts.
    struct Ended {
        std::string path;
        bool cancelled;
        int32_t linesRead;
    };
    std::mutex mutex;
    std::condition_variable opened;
    bool held = true;
    std::vector<Ended> ended;

    TempDir home{"lumeko-home"};
    TempDir docs{"lumeko-docs"};
    ScriptedUi ui;
    FakePrinterService printers;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> window;
};

TEST(BackgroundCountTest, TheFirstSheetShowsBeforeTheCountEndsAndTheTotalFollows) {
    CountingShell s;
    MainWindow& w = *s.window;
    PreviewView* preview = w.Preview();
    const std::string big = s.Doc("big.txt", 40000);
    const int composedBefore = preview->ComposeCount();
    w.OpenDocument(big);
    // The count is held at its start: page 1 is composed all the same.
    ASSERT_TRUE(w.Counter().Counting());
    EXPECT_GT(preview->ComposeCount(), composedBefore);
    EXPECT_EQ(s.context().shell.CurrentPage, 1);
    EXPECT_EQ(w.PageIndicatorText(), "Page 1/…");
    EXPECT_FALSE(preview->PageScrollBar()->isVisibleTo(preview));
    EXPECT_TRUE(CapturedText(s.context().options.HeaderMacro[0]).empty());
    const QImage firstPaint = Sheet(*preview);

    s.Release();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Counter().Counting(), 20000);
    const Totals background = TotalsOf(s.context());
    EXPECT_GT(background.pages, 100);
    EXPECT_EQ(w.PageIndicatorText(), QString("Page 1/%1").arg(background.pages));
    EXPECT_TRUE(preview->PageScrollBar()->isVisibleTo(preview));
    EXPECT_EQ(preview->PageScrollBar()->maximum(), background.pages);
    // The sheet shown first is the sheet shown once the count is known.
    EXPECT_EQ(Sheet(*preview), firstPaint);
    // Exactly what a count in the foreground gives: totals, sheet starts, captures.
    EXPECT_EQ(background.capture, U"of");
    EXPECT_EQ(background.sheetTopLines.size(), static_cast<size_t>(background.pages));
    EXPECT_EQ(background, s.Counted());
    ASSERT_EQ(s.ended.size(), 1u);
    EXPECT_FALSE(s.ended[0].cancelled);
}

TEST(BackgroundCountTest, AFileOfTheCommandLineShowsBeforeItsCount) {
    CountingShell s;
    MainWindow& w = *s.window;
    ASSERT_TRUE(w.StartUp(ParseArguments({s.Doc("big.txt", 40000)})));
    ASSERT_TRUE(w.Counter().Counting());
    EXPECT_EQ(w.PageIndicatorText(), "Page 1/…");
    s.Release();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Counter().Counting(), 20000);
    const int32_t pages = s.context().shell.PageCount;
    EXPECT_EQ(w.PageIndicatorText(), QString("Page 1/%1").arg(pages));
    EXPECT_EQ(pages, s.Counted().pages);
}

TEST(BackgroundCountTest, SheetsAheadShowAtOnceAndTheLastSheetWaitsForTheCount) {
    struct Case {
        int command;
        int32_t length;  // rows per column; 0: the style's own
        bool waits;
        int32_t page;  // 0: the last
    };
    const Case cases[] = {
        {kCmdNextPage, 0, false, 2},
        {kCmdFivePagesOn, 0, false, 6},
        {kCmdLastPage, 0, true, 0},
        // A few sheets of 20000 rows: five sheets on lies beyond the text.
        {kCmdFivePagesOn, 20000, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.command << " " << k.length);
        CountingShell s;
        MainWindow& w = *s.window;
        if (k.length > 0) s.context().style.work.Length = k.length;
        w.OpenDocument(s.Doc("big.txt", 40000));
        ASSERT_TRUE(w.Counter().Counting());
        if (!k.waits) {
            w.Command(k.command);
            EXPECT_TRUE(w.Counter().Counting());
            EXPECT_EQ(s.context().shell.CurrentPage, k.page);
            EXPECT_EQ(w.PageIndicatorText(), QString("Page %1/…").arg(k.page));
            s.Release();
            QTRY_VERIFY_WITH_TIMEOUT(!w.Counter().Counting(), 20000);
            EXPECT_EQ(s.context().shell.CurrentPage, k.page);
            continue;
        }
        // The count goes on a moment after the command began to wait.
        std::thread releaser([&s] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            s.Release();
        });
        w.Command(k.command);
        releaser.join();
        EXPECT_FALSE(w.Counter().Counting());
        const int32_t pages = s.context().shell.PageCount;
        if (k.length > 0) EXPECT_LT(pages, 6);
        EXPECT_EQ(s.context().shell.CurrentPage, pages);
        EXPECT_EQ(w.PageIndicatorText(), QString("Page %1/%1").arg(pages));
        EXPECT_EQ(pages, s.Counted().pages);
    }
}

TEST(BackgroundCountTest, ASheetBeyondTheEndOfTheEditedTextWaitsForTheCount) {
    CountingShell s;
    MainWindow& w = *s.window;
    w.SetEditorStarter([](const std::vector<std::string>&) { return true; });
    const std::string path = s.Doc("big.txt", 40000);
    w.OpenDocument(path);
    s.Release();
    w.Command(kCmdLastPage);
    const int32_t before = s.context().shell.PageCount;
    ASSERT_EQ(s.context().shell.CurrentPage, before);
    // The editor shortens the text to half its lines: the sheet shown is gone.
    s.docs.Write("big.txt", BigText(20000));
    s.Hold();
    std::thread releaser([&s] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s.Release();
    });
    w.Command(kCmdEdit);
    releaser.join();
    EXPECT_FALSE(w.Counter().Counting());
    const int32_t pages = s.context().shell.PageCount;
    EXPECT_LT(pages, before);
    EXPECT_EQ(s.context().shell.CurrentPage, pages);
    EXPECT_EQ(w.PageIndicatorText(), QString("Page %1/%1").arg(pages));
    EXPECT_EQ(pages, s.Counted().pages);
}

TEST(BackgroundCountTest, TheFilterDialogDropsTheCountAndCountsAnewWhenItCloses) {
    CountingShell s;
    MainWindow& w = *s.window;
    w.OpenDocument(s.Doc("big.txt", 40000));
    ASSERT_TRUE(w.Counter().Counting());
    bool shown = false;
    test::OnNextDialog([&](QDialog* dialog) {
        shown = true;
        // Open at once: the held count was dropped, not waited for.
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            EXPECT_TRUE(s.ended.empty());
        }
        EXPECT_EQ(w.PageIndicatorText(), "Page 1/…");
        dialog->reject();
    });
    w.Command(kCmdFilter);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(w.Counter().Counting());
    s.Release();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Counter().Counting(), 20000);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        ASSERT_EQ(s.ended.size(), 2u);
        EXPECT_TRUE(s.ended[0].cancelled);
        EXPECT_FALSE(s.ended[1].cancelled);
    }
    const int32_t pages = s.context().shell.PageCount;
    EXPECT_EQ(w.PageIndicatorText(), QString("Page 1/%1").arg(pages));
    EXPECT_EQ(pages, s.Counted().pages);

    // Totals dropped with no count after them are counted when a page turn needs them.
    s.Hold();
    w.OpenDocument(s.Doc("other.txt", 30000));
    w.Counter().Cancel();
    EXPECT_TRUE(w.Counter().Counting());
    w.Command(kCmdLastPage);
    EXPECT_FALSE(w.Counter().Counting());
    EXPECT_EQ(s.context().shell.CurrentPage, s.context().shell.PageCount);
    EXPECT_EQ(s.context().shell.PageCount, s.Counted().pages);
    s.Release();
}

TEST(BackgroundCountTest, AnotherDocumentOrClosingTheWindowCancelsTheCount) {
    CountingShell s;
    MainWindow& w = *s.window;
    const std::string first = s.Doc("first.txt", 40000);
    const std::string second = s.Doc("second.txt", 45000);
    w.OpenDocument(first);
    ASSERT_TRUE(w.Counter().Counting());
    w.OpenDocument(second);
    ASSERT_TRUE(w.Counter().Counting());
    s.Release();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Counter().Counting(), 20000);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        ASSERT_EQ(s.ended.size(), 2u);
        // The first count stopped after its first rows; the second went through.
        EXPECT_EQ(s.ended[0].path, first);
        EXPECT_TRUE(s.ended[0].cancelled);
        EXPECT_LT(s.ended[0].linesRead, 10);
        EXPECT_EQ(s.ended[1].path, second);
        EXPECT_FALSE(s.ended[1].cancelled);
        EXPECT_GT(s.ended[1].linesRead, 45000);
    }
    const Totals second45 = TotalsOf(s.context());
    EXPECT_EQ(second45, s.Counted());

    // A count under way when the window closes ends with it, cancelled.
    s.Hold();
    w.OpenDocument(first);
    ASSERT_TRUE(w.Counter().Counting());
    w.close();
    ASSERT_TRUE(w.Closed());
    s.Release();
    s.window.reset();  // ends the count's thread
    std::lock_guard<std::mutex> lock(s.mutex);
    ASSERT_EQ(s.ended.size(), 3u);
    EXPECT_TRUE(s.ended[2].cancelled);
}

}  // namespace
}  // namespace lumeko
