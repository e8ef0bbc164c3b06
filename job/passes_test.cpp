// The document's passes on the in-memory printers: copies and collation, stop, a file that
// cannot be opened, the preview paint of one sheet, and the print range of the dialog.
#include "job/passes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "model/style_fields.h"
#include "testsupport/pdf_job_fixture.h"

namespace lumeko {
namespace {

// Stops the job at the first row when told to; counts the passes started.
class StopAtRow final : public ProgressListener {
public:
    bool stop = false;
    int passes = 0;
    void OnProgressCommand(Context& c, int command) override {
        if (command == kProgressPassStart) ++passes;
        if (command == kProgressRowDone && stop) c.print.AbortPrinting = true;
    }
};

class PassesTest : public test::PdfJobTest {
protected:
    PassesTest() : PdfJobTest("lumeko-passes") {}
    void SetUp() override {
        PdfJobTest::SetUp();
        Set("Length", "1");
        Write("one\ntwo\n");
    }
    void Set(const char* name, const char* value) {
        ASSERT_EQ(SetStyleValueFromText(c.style.work, name, value), "") << name;
    }
    void Write(const std::string& text) {
        c.shell.CurrentFile = dir.Write("doc.txt", text);
        NewPrinter();
    }
    // "[texts]" per sheet, "|" per document end, of everything the printers recorded.
    std::string Layout() const {
        std::string out;
        for (const RecordedOp& op : service.Recorded()) {
            if (op.kind == RecordedOp::Kind::StartPage) out += "[";
            if (op.kind == RecordedOp::Kind::EndPage) out += "]";
            if (op.kind == RecordedOp::Kind::EndDoc) out += "|";
            if (op.kind == RecordedOp::Kind::Text) out += op.text;
        }
        return out;
    }

    StopAtRow listener;
};

TEST_F(PassesTest, CopiesAndCollation) {
    struct Case {
        const char* name;
        int copies;
        bool collate;
        bool stop;
        std::string layout;
        int copiesAsked;  // dmCopies of the context the job prints on
    };
    const Case cases[] = {
        {"three collated copies are three documents", 3, true, false, "[one][two]|[one][two]|[one][two]|", 1},
        {"uncollated copies are one document the driver repeats", 3, false, false, "[one][two]|", 3},
        {"no copies print nothing", 0, true, false, "", 1},
        {"a stop cancels the document after the row; no further copy", 3, true, true, "[one]x", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Write("one\ntwo\n");
        const size_t before = service.CreatedWith().size();
        const size_t opsBefore = service.Recorded().size();
        c.print.Copies = k.copies;
        c.print.Collate = k.collate;
        listener.stop = k.stop;
        RunPrintJob(c, listener);
        // Only what this job printed: the log is shared across the cases.
        std::string all;
        {
            std::vector<RecordedOp> mine(service.Recorded().begin() + opsBefore, service.Recorded().end());
            for (const RecordedOp& op : mine) {
                if (op.kind == RecordedOp::Kind::StartPage) all += "[";
                if (op.kind == RecordedOp::Kind::EndPage) all += "]";
                if (op.kind == RecordedOp::Kind::EndDoc) all += "|";
                if (op.kind == RecordedOp::Kind::AbortDoc) all += "x";
                if (op.kind == RecordedOp::Kind::Text) all += op.text;
            }
        }
        EXPECT_EQ(all, k.layout);
        ASSERT_GT(service.CreatedWith().size(), before);
        EXPECT_EQ(service.CreatedWith()[before].dmCopies, k.copiesAsked);
        EXPECT_FALSE(c.print.AbortPrinting);
        EXPECT_EQ(c.ProgressWindow, nullptr);
    }
}

TEST_F(PassesTest, DoubleSidedCopiesRepeatBothSides) {
    Set("DoubleSide", "1");
    Write("one\ntwo\nthree\n");
    c.print.Copies = 2;
    EXPECT_EQ(RunPrintJob(c, listener), 0);
    EXPECT_EQ(Layout(), "[one][three]|[two]|[one][three]|[two]|");
    EXPECT_EQ(listener.passes, 4);
}

// A printer that prints both sides itself gets the style's double-sided job in reading order,
// one document a copy, with no paper to turn; the style keeps its setting for other printers.
TEST_F(PassesTest, ThePrintersOwnDuplexTakesTheDoubleSidedJobWhole) {
    struct Turns final : public ProgressListener {
        int turns = 0, passes = 0;
        void OnProgressCommand(Context&, int command) override {
            if (command == kProgressTurnPaper) ++turns;
            if (command == kProgressPassStart) ++passes;
        }
    };
    for (const char* sides : {"two-sided-long-edge", "two-sided-short-edge"}) {
        SCOPED_TRACE(sides);
        service.ClearRecorded();
        Set("DoubleSide", "2");
        c.printerSettings.dmPrivate = std::string("number-up=2 sides=") + sides;
        Write("one\ntwo\nthree\n");
        c.print.Copies = 2;
        Turns turns;
        EXPECT_EQ(RunPrintJob(c, turns), 0);
        EXPECT_EQ(Layout(), "[one][two][three]|[one][two][three]|");
        EXPECT_EQ(turns.passes, 2);
        EXPECT_EQ(turns.turns, 0);
        EXPECT_EQ(c.style.work.DoubleSide, 2);
    }
    // Asked for one side, the style's own double-sided printing runs as before.
    service.ClearRecorded();
    c.printerSettings.dmPrivate = "sides=one-sided";
    Set("DoubleSide", "1");
    Write("one\ntwo\nthree\n");
    c.print.Copies = 1;
    EXPECT_EQ(RunPrintJob(c, listener), 0);
    EXPECT_EQ(Layout(), "[one][three]|[two]|");
}

// A printer that writes the job into one file (the PDF printer) has no paper to turn and no
// copies of its own: the whole job is one document, every copy with its sheets in reading
// order, never a paper-turn prompt.
TEST_F(PassesTest, APrinterOfOneFileGetsTheWholeJobInOneDocument) {
    class CountTurns final : public ProgressListener {
    public:
        int turns = 0;
        bool stop = false;
        void OnProgressCommand(Context& c, int command) override {
            if (command == kProgressTurnPaper) ++turns;
            if (command == kProgressRowDone && stop) c.print.AbortPrinting = true;
        }
    };
    FakePrinterService::Printer file;
    file.name = "File";
    file.oneFilePerJob = true;
    service.AddPrinter(file);
    struct Case {
        const char* name;
        const char* doubleSide;
        int copies;
        bool collate;
        bool stop;
        std::string layout;
    };
    const Case cases[] = {
        {"both sides in reading order", "1", 1, true, false, "[one][two][three]|"},
        {"even sides first, still in reading order", "2", 1, true, false, "[one][two][three]|"},
        {"two double-sided copies", "1", 2, true, false, "[one][two][three][one][two][three]|"},
        {"uncollated copies are made all the same", "0", 2, false, false, "[one][two][three][one][two][three]|"},
        {"no copies print nothing", "0", 0, true, false, ""},
        {"a stop drops the one document", "1", 2, true, true, "[one]x"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Set("DoubleSide", k.doubleSide);
        c.shell.CurrentFile = dir.Write("doc.txt", "one\ntwo\nthree\n");
        c.device.DeviceName = "File";
        c.printerSettings.dmDeviceName = "File";
        ReplacePrinterContext(c.device, CreatePrinterContext(service, "File", c.printerSettings));
        c.print.Copies = k.copies;
        c.print.Collate = k.collate;
        CountTurns turns;
        turns.stop = k.stop;
        service.ClearRecorded();
        EXPECT_EQ(RunPrintJob(c, turns), k.stop ? 1 : 0);
        std::string all;
        for (const RecordedOp& op : service.Recorded()) {
            if (op.kind == RecordedOp::Kind::StartPage) all += "[";
            if (op.kind == RecordedOp::Kind::EndPage) all += "]";
            if (op.kind == RecordedOp::Kind::EndDoc) all += "|";
            if (op.kind == RecordedOp::Kind::AbortDoc) all += "x";
            if (op.kind == RecordedOp::Kind::Text) all += op.text;
        }
        EXPECT_EQ(all, k.layout);
        EXPECT_EQ(turns.turns, 0);
        EXPECT_EQ(c.style.work.DoubleSide, std::stoi(k.doubleSide));  // the style is as it was
    }
}

// A pass takes its layout, range and device from its own record: while a job runs, what the
// progress window reads of the working style, the print settings and the device state is what
// the user set, also where the job leaves double-sided printing out (a printer that prints
// both sides itself, a printer of one file).
TEST_F(PassesTest, WhileAJobRunsTheStyleAndSettingsAreTheUsers) {
    struct Watch final : public ProgressListener {
        std::string seen;
        void OnProgressCommand(Context& c, int command) override {
            if (command != kProgressPassStart && command != kProgressRowDone) return;
            seen += std::to_string(c.style.work.DoubleSide) + std::to_string(c.print.RangeKind) +
                    (c.device.PreviewMode() ? "p" : "") + " ";
        }
    };
    FakePrinterService::Printer file;
    file.name = "File";
    file.oneFilePerJob = true;
    service.AddPrinter(file);
    for (const char* printer : {"duplex", "File"}) {
        SCOPED_TRACE(printer);
        Set("DoubleSide", "1");
        Write("one\ntwo\nthree\n");
        if (std::string(printer) == "File") {
            c.device.DeviceName = c.printerSettings.dmDeviceName = "File";
            ReplacePrinterContext(c.device, CreatePrinterContext(service, "File", c.printerSettings));
        } else {
            c.printerSettings.dmPrivate = "sides=two-sided-long-edge";
        }
        c.print.RangeKind = 4;
        c.print.FromPage = 1;
        c.print.ToPage = 3;
        service.ClearRecorded();
        Watch watch;
        EXPECT_EQ(RunPrintJob(c, watch), 0);
        EXPECT_EQ(Layout(), "[one][two][three]|");
        EXPECT_EQ(watch.seen, "14 14 14 14 ");  // the pass's start and its three rows
    }
}

// A document read from standard input is printed and headed under the name of standard input,
// one read from a FIFO under the FIFO's name, never under its temporary copy's; any other file
// keeps its own path.
TEST_F(PassesTest, CopiedInputIsNamedForItsInput) {
    struct Case {
        const char* name;
        const char* input;  // the input the copy was made of; none: the file is no copy
        const char* doubleSide;
        std::vector<std::string> documents;  // StartDoc names, "$" standing for the file's path
        std::string header;                  // the header texts of the first sheet
    };
    const Case cases[] = {
        {"standard input, one side", "-", "0", {"stdin"}, "\x95\x57\x8f\x80\x93\xfc\x97\xcd|\x95\x57\x8f\x80\x93\xfc\x97\xcd"},
        {"standard input, both sides", "-", "1", {"stdin", "stdin"}, "\x95\x57\x8f\x80\x93\xfc\x97\xcd|\x95\x57\x8f\x80\x93\xfc\x97\xcd"},
        {"a FIFO", "/srv/feeds/news", "0", {"/srv/feeds/news"}, "news|/srv/feeds/news"},
        {"a named file", nullptr, "0", {"$"}, "doc.txt|$"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Set("DoubleSide", k.doubleSide);
        Set("HeaderPrint", "1");
        Set("HeaderForm", "%f|%F");
        Write("one\ntwo\nthree\n");
        c.shell.InputCopies = {{k.input ? c.shell.CurrentFile : dir.Path() + "/other", k.input ? k.input : "-"}};
        const size_t opsBefore = service.Recorded().size();
        ASSERT_EQ(RunPrintJob(c, listener), 0);
        std::vector<std::string> documents;
        std::string firstSheet;
        int pages = 0;
        for (size_t i = opsBefore; i < service.Recorded().size(); ++i) {
            const RecordedOp& op = service.Recorded()[i];
            if (op.kind == RecordedOp::Kind::StartDoc)
                documents.push_back(op.text == c.shell.CurrentFile ? "$" : op.text);
            if (op.kind == RecordedOp::Kind::StartPage) ++pages;
            if (op.kind == RecordedOp::Kind::Text && pages == 1 && op.text != "one" && !op.text.empty()) {
                if (!firstSheet.empty()) firstSheet += "|";
                firstSheet += op.text == c.shell.CurrentFile ? "$" : op.text;
            }
        }
        EXPECT_EQ(documents, k.documents);
        EXPECT_EQ(firstSheet, k.header);
    }
}

TEST_F(PassesTest, AFileThatCannotBeOpenedPrintsNothing) {
    c.shell.CurrentFile = dir.Path() + "/missing.txt";
    EXPECT_EQ(RunPrintJob(c, listener), 1);
    EXPECT_EQ(ui.messages, 1);
    EXPECT_EQ(Layout(), "");
    EXPECT_EQ(CountDocument(c), 1);
    EXPECT_EQ(c.shell.PageCount, 0);
}

TEST_F(PassesTest, CountSetsTheTotals) {
    EXPECT_EQ(CountDocument(c), 0);
    EXPECT_EQ(c.shell.PageCount, 2);
    EXPECT_EQ(c.shell.LineCount, 3);
}

TEST_F(PassesTest, PreviewPaintsOneSheetAndKeepsThePrintSettings) {
    Set("DoubleSide", "1");
    Write("one\ntwo\nthree\n");
    CountDocument(c);
    c.print.RangeKind = 4;
    c.print.FromPage = 1;
    c.print.ToPage = 3;
    RecordingDevice screen(96, 96, 210, 297);
    EXPECT_EQ(PaintPreviewSheet(c, screen, 2), 0);
    std::string texts;
    for (const RecordedOp& op : screen.Ops())
        if (op.kind == RecordedOp::Kind::Text) texts += op.text;
    EXPECT_EQ(texts, "two");
    EXPECT_EQ(c.shell.CurrentPage, 2);
    EXPECT_EQ(c.print.RangeKind, 4);
    EXPECT_EQ(c.print.ToPage, 3);
    EXPECT_EQ(c.style.work.DoubleSide, 1);
    EXPECT_FALSE(c.device.PreviewMode());

    // While a job runs the composer belongs to it: nothing is laid out.
    RecordingDevice during(96, 96, 210, 297);
    c.ProgressWindow = &listener;
    EXPECT_EQ(PaintPreviewSheet(c, during, 1), 0);
    for (const RecordedOp& op : during.Ops()) EXPECT_NE(op.kind, RecordedOp::Kind::Text);
}

TEST_F(PassesTest, PreviewPaintsAtTheApplicationStatesZoom) {
    Write("one\n");
    CountDocument(c);
    // The first text's place and font height at a zoom, relative to the sheet's corner.
    auto first = [&](int32_t scale) {
        c.app.ScaleNumber = scale;
        RecordingDevice screen(96, 96, 210, 297);
        PaintPreviewSheet(c, screen, 1);
        for (const RecordedOp& op : screen.Ops())
            if (op.kind == RecordedOp::Kind::Text)
                return std::vector<int>{op.v[0] - c.position.PreviewOrigin.x,
                                        op.v[1] - c.position.PreviewOrigin.y, op.fontHeight};
        return std::vector<int>{};
    };
    const std::vector<int> two = first(2);
    ASSERT_EQ(two.size(), 3u);
    const std::vector<int> four = first(4);
    EXPECT_EQ(four[0], 2 * two[0]);  // the margins at twice the pixels per millimetre
    EXPECT_EQ(four[1], 2 * two[1]);
    EXPECT_GT(-four[2], -two[2]);
    // A stored value outside the steps paints at the nearest step, and stays as stored.
    const std::vector<int> twenty = first(20);
    EXPECT_EQ(c.app.ScaleNumber, 20);
    EXPECT_EQ(twenty, first(8));
    EXPECT_EQ(first(-3), first(1));
    EXPECT_FALSE(c.device.PreviewMode());
}

// A FIFO without a writer would hold a plain open for reading until one came: the question is
// answered at once.
TEST(CanOpenDocumentTest, FilesFoldersAndFifos) {
    test::TempDir dir("lumeko-canopen");
    ASSERT_FALSE(dir.Path().empty());
    const std::string fifo = dir.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(CanOpenDocument(dir.Write("doc.txt", "text\n")));
    EXPECT_TRUE(CanOpenDocument(dir.Write("empty.txt", "")));
    EXPECT_TRUE(CanOpenDocument(fifo));
    EXPECT_FALSE(CanOpenDocument(dir.Path()));
    EXPECT_FALSE(CanOpenDocument(dir.Path() + "/none.txt"));
    EXPECT_FALSE(CanOpenDocument(""));
    EXPECT_TRUE(CanOpenDocument("/dev/null"));
}

// A writer waiting for a reader would be let through by an open and then lose its text when
// the question closed the FIFO again: the question never opens a FIFO (inotify sees every open).
TEST(CanOpenDocumentTest, AFifoIsNotOpenedToAsk) {
    test::TempDir dir("lumeko-canopen");
    const std::string fifo = dir.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);
    auto opened = [watch] {
        char events[4096];
        return ::read(watch, events, sizeof events) > 0;
    };
    EXPECT_TRUE(CanOpenDocument(fifo));
    EXPECT_FALSE(opened());
    // The watch does see an open.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(opened());
    // One this user may not read is refused without an open too.
    ::chmod(fifo.c_str(), 0);
    if (::geteuid() != 0) EXPECT_FALSE(CanOpenDocument(fifo));
    EXPECT_FALSE(opened());
    ::close(watch);
}

TEST(ApplyPrintRangeTest, KindsAndPageNumbers) {
    struct Case {
        int32_t kind, fromField, toField, first;
        bool within;
        int32_t fukurotoji;
        int32_t from, to, base;
    };
    // Current page 4 of 10.
    const Case cases[] = {
        {0, 7, 8, 1, false, 0, 1, 10, 1},
        {1, 7, 8, 1, false, 0, 4, 4, 4},
        {2, 7, 8, 1, false, 0, 1, 4, 1},
        {3, 7, 8, 1, false, 0, 4, 10, 4},   // pages 4 to 10 numbered 4 to 10
        {3, 7, 8, 1, true, 0, 4, 10, 1},    // numbered 1 to 7
        {3, 7, 8, 1, true, 1, 4, 10, -2},   // bag binding counts halves from the range
        {4, 7, 2, 5, false, 0, 7, 2, 11},   // passed on unchanged, even backwards
        {4, INT32_MAX, INT32_MAX, INT32_MAX, false, 0, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        PrintSettings print;
        print.FirstPageNumber = k.first;
        print.NumberWithinRange = k.within;
        ApplyPrintRange(print, k.kind, k.fromField, k.toField, 4, 10, k.fukurotoji);
        EXPECT_EQ(print.RangeKind, k.kind);
        EXPECT_EQ(print.FromPage, k.from);
        EXPECT_EQ(print.ToPage, k.to);
        EXPECT_EQ(print.PageNumberBase, k.base);
    }
}

}  // namespace
}  // namespace lumeko
