// Tests of the page composer on the recording device: totals of counting passes, the sheets,
// columns and halves of printing passes, double-sided sides, ranges, the preview pass and
// body-reference capture.
#include "job/composer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "job/context.h"
#include "job/passes.h"
#include "platform/codec_chars.h"
#include "platform/recording_device.h"
#include "model/style_fields.h"
#include "testsupport/fake_printers.h"

namespace lumeko {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Records the progress commands; answers the paper-turn prompt as told, may stop the job.
class Listener final : public ProgressListener {
public:
    std::vector<int> commands;
    bool declineTurn = false;
    int abortAfterRows = -1;
    void OnProgressCommand(Context& c, int command) override {
        commands.push_back(command);
        if (command == kProgressTurnPaper && declineTurn) c.print.SecondPassWanted = 0;
        if (command == kProgressRowDone && abortAfterRows >= 0 &&
            static_cast<int>(std::count(commands.begin(), commands.end(), kProgressRowDone)) >= abortAfterRows)
            c.print.AbortPrinting = true;
    }
};

class ComposerTest : public ::testing::Test {
protected:
    // "Rec": an A4 sheet at 600 dpi, the default printer.
    ComposerTest() {
        FakePrinterService::Printer rec;
        rec.name = "Rec";
        rec.driver = "rec";
        rec.port = "REC:";
        rec.dpiX = rec.dpiY = 600;
        rec.horzMM = 210;
        rec.vertMM = 297;
        service.AddPrinter(rec);
        service.SetDefaultPrinterEntry("Rec,rec,REC:");
    }
    void SetUp() override {
        path_ = (std::filesystem::temp_directory_path() /
                 ("composer_test_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt"))
                    .string();
        c.style.work = DefaultStyleValues(0, "Rec");
        c.printers = &service;
        c.printerSettings.dmDeviceName = "Rec";
        c.device.DeviceName = "Rec";
        c.device.PrinterDpiX = c.device.PrinterDpiY = 600;
        c.device.PaperWidthMM = 210;
        c.device.PaperHeightMM = 297;
        c.UseFixedTime = true;
        c.FixedTime = 983750400;  // 5 March 2001
    }
    void TearDown() override { std::remove(path_.c_str()); }

    // Writes the document and installs a fresh printer context with the style's fonts.
    void Write(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
        c.shell.CurrentFile = path_;
        ReplacePrinterContext(c.device, service.CreateDC("rec", "Rec", "REC:", c.printerSettings));
        RebuildStyleFonts(c.device, c.style.work);
    }

    // The print job for one copy without a dialog: count, document, pass(es), renewal.
    int Print() {
        service.ClearRecorded();
        return RunPrintJob(c, listener);
    }

    // The documents and sheets as "[" texts... "]" per sheet and "|" per document end.
    std::string Layout() const {
        std::string out;
        for (const RecordedOp& op : service.Recorded()) {
            switch (op.kind) {
                case RecordedOp::Kind::StartPage: out += "["; break;
                case RecordedOp::Kind::EndPage: out += "]"; break;
                case RecordedOp::Kind::EndDoc: out += "|"; break;
                case RecordedOp::Kind::AbortDoc: out += "x"; break;
                case RecordedOp::Kind::Text:
                    if (out.back() != '[') out += ' ';
                    out += op.text.empty() ? "_" : op.text;
                    break;
                default: break;
            }
        }
        return out;
    }
    std::vector<RecordedOp> OpsOf(RecordedOp::Kind kind) const {
        std::vector<RecordedOp> found;
        for (const RecordedOp& op : service.Recorded())
            if (op.kind == kind) found.push_back(op);
        return found;
    }
    void Set(const char* name, const char* value) {
        ASSERT_EQ(SetStyleValueFromText(c.style.work, name, value), "") << name;
    }

    static std::string Lines(int from, int to) {
        std::string text;
        for (int i = from; i <= to; ++i) {
            text += 'L';
            text += std::to_string(i);
            text += '\n';
        }
        return text;
    }

    FakePrinterService service;
    Listener listener;
    Context c;
    std::string path_;
};

// ---------------------------------------------------------------------------------------------
// Counting.

struct CountCase {
    const char* name;
    std::string text;
    std::vector<std::pair<const char*, const char*>> sets;
    int sheets, pages, lines;
};

TEST_F(ComposerTest, CountingTotals) {
    const std::vector<CountCase> cases = {
        {"empty file", "", {}, 0, 0, 1},
        {"exactly Length lines", "a\nb\nc\n", {{"Length", "3"}}, 1, 1, 4},
        {"Length lines without final line feed", "a\nb\nc", {{"Length", "3"}}, 1, 1, 3},
        {"one line more than Length", "a\nb\nc\nd\n", {{"Length", "3"}}, 2, 2, 5},
        {"leading form feed", "\fa\n", {}, 1, 1, 2},
        {"doubled form feed", "a\n\f\fb\n", {}, 2, 2, 3},
        {"form feed after a full column", "a\nb\n\fc\n", {{"Length", "2"}}, 2, 2, 4},
        {"form feed directly followed by a line feed", "a\f\nb\n", {}, 2, 2, 3},
        {"only form feeds", "\f\f\f", {}, 0, 0, 1},
        {"three columns ending in the second", "1\n2\n3\n", {{"Length", "2"}, {"Dangumi", "2"}}, 1, 1, 4},
        {"bag binding with seven logical pages", Lines(1, 13),
         {{"Length", "2"}, {"Dangumi", "1"}, {"Fukurotoji", "1"}}, 4, 7, 14},
        {"stacked halves, eight logical pages", Lines(1, 16),
         {{"Length", "2"}, {"Dangumi", "1"}, {"Fukurotoji", "2"}}, 4, 8, 17},
        // Breaking rules that cannot place a character on an empty row must not stall a pass.
        {"width 1 with double-byte characters", "\x82\xa0\x82\xa0\n", {{"Width", "1"}}, 1, 1, 2},
        {"kinsoku opening brackets on a two-cell row", "\x81\x75\x81\x75\x81\x75\n",
         {{"Width", "2"}, {"Kinsoku", "1"}}, 1, 1, 2},
    };
    for (const CountCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        c.style.work = DefaultStyleValues(0, "Rec");
        for (const auto& [name, value] : cc.sets) Set(name, value);
        Write(cc.text);
        CountPages(c, path_);
        EXPECT_EQ(c.shell.PageCount, cc.sheets);
        EXPECT_EQ(c.composer.LogicalPageCount, cc.pages);
        EXPECT_EQ(c.shell.LineCount, cc.lines);
        EXPECT_TRUE(service.Recorded().empty()) << "a counting pass draws nothing";
        EXPECT_FALSE(c.composer.Counting);
    }
}

TEST_F(ComposerTest, CountingRestoresDoubleSideAndRange) {
    Set("DoubleSide", "1");
    c.print.RangeKind = 4;
    c.print.FromPage = c.print.ToPage = 2;
    Write(Lines(1, 130));
    CountPages(c, path_);
    EXPECT_EQ(c.shell.PageCount, 3);  // the range does not limit the count
    EXPECT_EQ(c.style.work.DoubleSide, 1);
    EXPECT_EQ(c.print.RangeKind, 4);
}

TEST_F(ComposerTest, UnreadableFileDrawsNothingAndCountsAsEmpty) {
    Write(Lines(1, 130));
    CountPages(c, path_);
    ASSERT_EQ(c.shell.PageCount, 3);
    c.shell.CurrentFile = path_ + ".missing";
    CountPages(c, c.shell.CurrentFile);
    EXPECT_EQ(c.shell.PageCount, 0);
    EXPECT_EQ(c.composer.LogicalPageCount, 0);
    EXPECT_EQ(c.shell.LineCount, 1);
    c.ProgressWindow = &listener;
    EXPECT_EQ(ComposePages(c, PrintPass(c, nullptr), c.shell.CurrentFile), 1);
    EXPECT_TRUE(service.Recorded().empty());
    EXPECT_TRUE(listener.commands.empty());
}

TEST_F(ComposerTest, JumpLineSetsTheSheetOfThatLine) {
    Set("Length", "2");
    Write(Lines(1, 7));
    c.shell.JumpLine = 5;
    CountPages(c, path_);
    EXPECT_EQ(c.shell.CurrentPage, 3);
    EXPECT_EQ(c.shell.JumpLine, 0);
}

// ---------------------------------------------------------------------------------------------
// Sheets, form feeds and columns.

TEST_F(ComposerTest, ExactlyLengthLinesMakeOneSheet) {
    Set("Length", "3");
    Write("a\nb\nc\n");
    EXPECT_EQ(Print(), 0);
    EXPECT_EQ(Layout(), "[a b c]|");
    // Rows start at the top margin and follow at the row pitch (84 dots at 600 dpi).
    auto texts = OpsOf(RecordedOp::Kind::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].v[0], 236);
    EXPECT_EQ(texts[0].v[1], 236);
    EXPECT_EQ(texts[2].v[1], 236 + 2 * 84);
}

TEST_F(ComposerTest, FormFeeds) {
    struct Case {
        const char* name;
        std::string text;
        const char* layout;
    } cases[] = {
        {"leading and doubled form feeds make no empty sheet", "\f\fa\n\f\fb\n", "[a _][b]|"},
        // The row before a form feed is drawn (it may be empty) and ends the column.
        {"form feed after text on its own row", "a\nb\fc\n", "[a b][c]|"},
        // Text before a form feed at the top of a column is printed, not dropped.
        {"text before a form feed at a column top", "abc\fdef\n", "[abc][def]|"},
        {"form-feed string", "a\n----\nb\n", "[a _][b]|"},
        {"form-feed string at a column top", "----\na\n", "[a]|"},
        {"a row that only contains the form-feed string", "a\nx----\nb\n", "[a x---- b]|"},
        {"form-feed string on a row ended by a form feed", "a\n----\fb\n", "[a _][b]|"},
        {"form-feed string ended by a form feed at the top", "----\fa\n", "[a]|"},
        {"an empty last row after a form feed is not drawn", "a\n\f", "[a]|"},
        {"nor after a form feed and a line feed", "a\n\f\n", "[a]|"},
        // Bytes the row builder passes over after the last form feed leave nothing to draw.
        {"nor when a CR follows the form feed", "a\n\f\r", "[a]|"},
        {"nor when a NUL follows the form feed", std::string("a\n\f\0", 4), "[a]|"},
        {"nor when a CR LF and an escape follow it", "a\r\n\f\r\n\x1b", "[a]|"},
    };
    SetFixedText(c.style.work.FormFeedString, "----");
    for (const Case& cc : cases) {
        SCOPED_TRACE(cc.name);
        Write(cc.text);
        Print();
        EXPECT_EQ(Layout(), cc.layout);
    }
    // An end-of-file mark that is printed as text is passed over the same way.
    c.style.work.SkipCtrlZ = 1;
    Write("a\r\n\f\r\n\x1a");
    Print();
    EXPECT_EQ(Layout(), "[a]|");
}

TEST_F(ComposerTest, FormFeedsInColumns) {
    Set("Length", "2");
    Set("Dangumi", "1");
    struct Case {
        const char* name;
        std::string text;
        const char* layout;
        int columnXOfLast;  // 0: first column, 1: second
    } cases[] = {
        {"a form feed ends the first column", "a\fb\n", "[a b]|", 1},
        {"doubled form feeds skip no column", "a\f\fb\n", "[a b]|", 1},
        {"a form feed after a full column skips no column", "a\nb\fc\n", "[a b c]|", 1},
        {"a form feed in the second column ends the sheet", "a\nb\nc\fd\n", "[a b c][d]|", 0},
    };
    for (const Case& cc : cases) {
        SCOPED_TRACE(cc.name);
        Write(cc.text);
        Print();
        EXPECT_EQ(Layout(), cc.layout);
        auto texts = OpsOf(RecordedOp::Kind::Text);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().v[0], cc.columnXOfLast ? 354 + 80 * 42 : 236);
    }
}

// The last row, after the form feed that ends the text, holds only its line number: it is not
// drawn, in a printing pass as in the rows the counting pass sees.
TEST_F(ComposerTest, NoNumberedEmptyRowAfterAFinalFormFeed) {
    Set("LineNumber", "1");
    Write("a\n\f");
    Print();
    EXPECT_EQ(Layout(), "[   1: a]|");
}

TEST_F(ComposerTest, ThreeColumnsEndingInTheSecond) {
    Set("Length", "2");
    Set("Dangumi", "2");
    Set("FooterPrint", "1");
    SetFixedText(c.style.work.FooterForm, "F%p");
    Write("1\n2\n3\n");
    Print();
    // One sheet, its footer drawn once, after the first column; it ends once. The footer's
    // empty centre and right parts show as "_".
    EXPECT_EQ(Layout(), "[1 2 F1 _ _ 3]|");
    auto texts = OpsOf(RecordedOp::Kind::Text);
    ASSERT_EQ(texts.size(), 6u);  // three rows and the footer's three parts
    // The second column starts one column width (80 cells of 42 dots) and the 5 mm gap to the
    // right, at the level of the first row.
    EXPECT_EQ(texts[5].v[0], 354 + 80 * 42);
    EXPECT_EQ(texts[5].v[1], texts[0].v[1]);
}

TEST_F(ComposerTest, BagBindingWithSevenLogicalPages) {
    Set("Length", "2");
    Set("Dangumi", "1");
    Set("Fukurotoji", "1");
    Set("HeaderPrint", "1");
    Set("FooterPrint", "1");
    SetFixedText(c.style.work.HeaderForm, "%p/%P");
    SetFixedText(c.style.work.FooterForm, "f%p");
    Write(Lines(1, 13));
    Print();
    // Each half has its own header and footer with its own number; the right half of the
    // fourth sheet stays empty, without header or footer. "_" is an empty centre or right part.
    EXPECT_EQ(Layout(),
              "[1/7 _ _ L1 L2 f1 _ _ 2/7 _ _ L3 L4 f2 _ _]"
              "[3/7 _ _ L5 L6 f3 _ _ 4/7 _ _ L7 L8 f4 _ _]"
              "[5/7 _ _ L9 L10 f5 _ _ 6/7 _ _ L11 L12 f6 _ _]"
              "[7/7 _ _ L13 f7 _ _]|");
}

TEST_F(ComposerTest, DisplayedPageNumbersFollowTheBaseAndTheRange) {
    Set("Length", "1");
    Set("HeaderPrint", "1");
    SetFixedText(c.style.work.HeaderForm, "%p");
    Write(Lines(1, 5));
    c.print.RangeKind = 4;
    c.print.FromPage = 3;
    c.print.ToPage = 4;
    c.print.PageNumberBase = 3;  // the document's numbers: first page number 1
    Print();
    EXPECT_EQ(Layout(), "[3 _ _ L3][4 _ _ L4]|");
    c.print.PageNumberBase = 1;  // numbers within the range
    Print();
    EXPECT_EQ(Layout(), "[1 _ _ L3][2 _ _ L4]|");
}

TEST_F(ComposerTest, EvenPageHeaderExchangesLeftAndRight) {
    Set("Length", "1");
    Set("HeaderPrint", "1");
    Set("EvenPageHeader", "1");
    SetFixedText(c.style.work.HeaderForm, "L||R");
    Write(Lines(1, 3));
    Print();
    EXPECT_EQ(Layout(), "[L _ R L1][R _ L L2][L _ R L3]|");
}

TEST_F(ComposerTest, FramesAroundFourColumns) {
    Set("Length", "2");
    Set("Dangumi", "3");
    Set("TextBorder", "1");
    Write(Lines(1, 8));
    Print();
    auto rects = OpsOf(RecordedOp::Kind::Rect);
    ASSERT_EQ(rects.size(), 4u);
    // Frames one column width plus the gap (5 mm + twice the 5 mm frame margin) apart.
    const int step = 80 * 42 + 354;
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(rects[k].v[0] - rects[0].v[0], k * step);
        EXPECT_EQ(rects[k].v[1], rects[0].v[1]);
    }
    EXPECT_EQ(rects[0].penWidth, 2);
}

TEST_F(ComposerTest, FramesAroundTwoStackedHalves) {
    Set("Length", "2");
    Set("Dangumi", "1");
    Set("Fukurotoji", "2");
    Set("TextBorder", "1");
    Write(Lines(1, 4));
    Print();
    auto rects = OpsOf(RecordedOp::Kind::Rect);
    ASSERT_EQ(rects.size(), 2u);
    // One above the other: the half's text height (2 rows of 84) and the band between
    // (5 mm gap + twice the 5 mm frame margin).
    EXPECT_EQ(rects[1].v[0], rects[0].v[0]);
    EXPECT_EQ(rects[1].v[1] - rects[0].v[1], 2 * 84 + 354);
    auto texts = OpsOf(RecordedOp::Kind::Text);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2].v[0], texts[0].v[0]);
    EXPECT_GT(texts[2].v[1], texts[1].v[1] + 84);
}

// ---------------------------------------------------------------------------------------------
// Double-sided printing, ranges and the preview.

TEST_F(ComposerTest, DoubleSidedSides) {
    struct Case {
        const char* name;
        int doubleSide, from, to;
        const char* layout;
        int prompts;
    } cases[] = {
        {"odd first, range 1..5", 1, 1, 5, "[L1][L3][L5]|[L2][L4][ ]|", 1},
        {"even first, range 1..5", 2, 1, 5, "[L2][L4][ ]|[L1][L3][L5]|", 1},
        {"a single sheet prints once", 1, 3, 3, "[L3]|", 0},
        {"a two-sheet range has no blank sheet", 1, 2, 3, "[L3]|[L2]|", 1},
    };
    Set("Length", "1");
    for (const Case& cc : cases) {
        SCOPED_TRACE(cc.name);
        c.style.work.DoubleSide = cc.doubleSide;
        c.print.RangeKind = 4;
        c.print.FromPage = cc.from;
        c.print.ToPage = cc.to;
        Write(Lines(1, 5));
        listener.commands.clear();
        EXPECT_EQ(Print(), 0);
        EXPECT_EQ(Layout(), cc.layout);
        EXPECT_EQ(std::count(listener.commands.begin(), listener.commands.end(), kProgressTurnPaper),
                  cc.prompts);
    }
}

TEST_F(ComposerTest, DoubleSidedNotificationsAndDeclinedTurn) {
    Set("Length", "1");
    Set("DoubleSide", "1");
    Write(Lines(1, 3));
    Print();
    // A pass start, a row done per row (also for sheets of the other side), the prompt.
    EXPECT_THAT(listener.commands, ElementsAre(202, 203, 203, 203, 204, 202, 203, 203, 203));
    auto docs = OpsOf(RecordedOp::Kind::StartDoc);
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[1].text, path_);

    listener.commands.clear();
    listener.declineTurn = true;
    EXPECT_EQ(Print(), 0);
    EXPECT_EQ(Layout(), "[L1][L3]||");  // the job ends the unused fresh context too
    EXPECT_EQ(OpsOf(RecordedOp::Kind::StartDoc).size(), 1u);
}

TEST_F(ComposerTest, OneSheetDoubleSidedHasNoPrompt) {
    Set("DoubleSide", "1");
    Write("a\n");
    Print();
    EXPECT_EQ(Layout(), "[a]||");  // the second document holds no sheet
    EXPECT_THAT(listener.commands, ElementsAre(202, 203, 202, 203));
}

TEST_F(ComposerTest, SecondSideThatCannotStartReturnsOne) {
    Set("Length", "1");
    Set("DoubleSide", "1");
    Write(Lines(1, 3));
    CountPages(c, path_);
    c.printerSettings.dmDeviceName = "Rec";
    c.device.DeviceName = "Gone";  // the printer vanished: no new context
    ASSERT_GT(StartDocument(*c.device.PrinterDC, path_), 0);
    EXPECT_EQ(ComposePages(c, PrintPass(c, nullptr), path_), 1);
    EXPECT_EQ(c.device.PrinterDC, nullptr);
}

TEST_F(ComposerTest, AbortStopsAfterTheRow) {
    Set("Length", "2");
    Write(Lines(1, 6));
    listener.abortAfterRows = 3;
    EXPECT_EQ(Print(), 1);
    // The document is cancelled, not ended, so nothing of it is printed.
    EXPECT_EQ(Layout(), "[L1 L2][L3x");
    EXPECT_FALSE(c.reader.file >= 0) << "the file is closed";
}

TEST_F(ComposerTest, PreviewOfSheetFour) {
    Set("Length", "1");
    Write(Lines(1, 6));
    CountPages(c, path_);
    RecordingDevice window(96, 96, 210, 297);
    DeviceState preview = PreviewDevice(c.device, 2);
    PassRecord pass{c.style.work, &window, &preview, PrintRange{1, 4, 4, 4}};
    std::unique_ptr<DeviceFont> font = MakePreviewTextFont(window, pass.layout, preview);
    FontSelection selection(window, font.get());
    EXPECT_EQ(ComposePages(c, pass, path_), 0);
    // Sheets 1-3 are laid out without drawing, sheet 4 is drawn at PreviewOrigin plus the
    // margins (one pixel per millimetre), and the pass stops before sheet 5; no EndPage.
    EXPECT_THAT(window.Lines(), ElementsAre("StartPage", "Text 34 64 -4 \"L4\""));
    EXPECT_EQ(c.composer.SheetNumber, 5);
}

// Switches that the layout multiplies by (frame, header, footer) are on for any value but 0:
// every position is that of 1.
TEST_F(ComposerTest, SwitchesAreOnForAnyValueButZero) {
    Set("Length", "2");
    Set("Dangumi", "1");
    SetFixedText(c.style.work.HeaderForm, "H");
    SetFixedText(c.style.work.FooterForm, "F");
    std::string listings[3];
    const char* values[3] = {"1", "-2147483648", "7"};
    for (int i = 0; i < 3; ++i) {
        Set("TextBorder", values[i]);
        Set("HeaderPrint", values[i]);
        Set("FooterPrint", values[i]);
        Write(Lines(1, 5));
        Print();
        listings[i] = FormatRecording(service.Recorded());
    }
    EXPECT_EQ(listings[1], listings[0]);
    EXPECT_EQ(listings[2], listings[0]);
}

// Column counts, gaps and frame margins at the ends of the range: the next column's origin,
// the header rule across all columns and the frames stay within the device's range, and one
// sheet draws at most 4096 frames however many columns it has.
TEST_F(ComposerTest, ExtremeColumnCountsAndGaps) {
    constexpr int kMax = 2147483647;
    Set("Length", "1");
    Set("Dangumi", "2147483647");
    Set("DankanMargin", "2147483647");
    Set("TextBorder", "1");
    Set("TextBorderMargin", "2147483647");
    Set("HeaderPrint", "1");
    Set("HeaderKeisen", "1");
    SetFixedText(c.style.work.HeaderForm, "H");
    Write(Lines(1, 3));
    Print();
    EXPECT_EQ(OpsOf(RecordedOp::Kind::Rect).size(), 4096u);
    std::vector<RecordedOp> lines = OpsOf(RecordedOp::Kind::Line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].v[2], kMax);  // the rule runs to the far end
    std::vector<RecordedOp> texts = OpsOf(RecordedOp::Kind::Text);
    ASSERT_EQ(texts.size(), 6u);  // the header's three parts and three rows
    EXPECT_EQ(texts[5].v[0], kMax);  // the third column lies at the far end

    // The header in a box across all the columns: the box, too, ends at the far end.
    Set("HeaderKeisen", "2");
    Write(Lines(1, 3));
    Print();
    std::vector<RecordedOp> boxes = OpsOf(RecordedOp::Kind::Rect);
    ASSERT_EQ(boxes.size(), 4097u);  // the frames and the header's box
    EXPECT_EQ(boxes[4096].v[2], kMax);
}

// Style values a store may hold at any 32-bit size: positions saturate at the ends of the
// device's range, the displayed page number wraps as a 32-bit counter, and nothing overflows.
TEST_F(ComposerTest, ExtremeStyleValuesStayWithinTheIntegerRange) {
    constexpr int kMax = 2147483647;
    Set("Length", "1");
    Set("HeaderPrint", "1");
    SetFixedText(c.style.work.HeaderForm, "%p");
    Write(Lines(1, 3));
    c.print.PageNumberBase = kMax;
    Print();
    // 2147483647 shows its last four digits; the next numbers are -2147483648 and
    // -2147483647, cut to "-" and their last three digits.
    EXPECT_EQ(Layout(), "[3647 _ _ L1][-648 _ _ L2][-647 _ _ L3]|");

    // A second column an enormous gap to the right of the first: at the right end.
    Set("HeaderPrint", "0");
    Set("Dangumi", "1");
    Set("DankanMargin", "2147483647");
    Write(Lines(1, 2));
    c.print.PageNumberBase = 1;
    Print();
    std::vector<RecordedOp> texts = OpsOf(RecordedOp::Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].v[0], 236);  // 10 mm at 600 dpi
    EXPECT_EQ(texts[1].v[0], kMax);

    // A frame margin that reaches past the range: the frame runs from 2 dots outside the
    // sheet's corner (the outset is the margin itself plus 2) to the far ends, and the row
    // stands at the far corner.
    Set("Dangumi", "0");
    Set("DankanMargin", "5");
    Set("TextBorder", "1");
    Set("TextBorderWidth", "1");
    Set("TextBorderMargin", "2147483647");
    Write(Lines(1, 1));
    Print();
    std::vector<RecordedOp> frames = OpsOf(RecordedOp::Kind::Rect);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_THAT(frames[0].v, ElementsAre(-2, -2, kMax, kMax, 0, 0));
    texts = OpsOf(RecordedOp::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].v[0], kMax);
    EXPECT_EQ(texts[0].v[1], kMax);

    // Line spacing beyond the range: one row per column of three; the counting pass moves
    // past the end of the range without overflowing.
    Set("TextBorder", "0");
    Set("TextBorderMargin", "0");
    Set("Length", "3");
    Set("LineSpace", "2147483647");
    Write(Lines(1, 3));
    CountPages(c, path_);
    EXPECT_EQ(c.shell.PageCount, 1);

    // The widest range double-sided: ToPage - FromPage does not overflow; FromPage is even,
    // so neither side gets a blank sheet (the first side ends on sheet 4, the second too).
    Set("LineSpace", "0");
    Set("Length", "1");
    Set("DoubleSide", "1");
    c.print.RangeKind = 4;
    c.print.FromPage = -2147483647 - 1;
    c.print.ToPage = kMax;
    Print();
    EXPECT_EQ(Layout(), "[L1][L3]|[L2]|");
}

TEST_F(ComposerTest, APassSavedAtARowGoesOnFromThere) {
    Write(Lines(1, 5));
    ASSERT_TRUE(ResetReader(c.reader, path_.c_str(), c.style.work));
    ResetRowPass(c.rows);
    AssembleRow(c.rows, c.reader, c.style.work, *c.device.PrinterDC, 0);
    ASSERT_EQ(CharsToCp932(RowText(c.rows)), "L1");
    const PassState saved = SavePass(c);
    AssembleRow(c.rows, c.reader, c.style.work, *c.device.PrinterDC, 0);
    AssembleRow(c.rows, c.reader, c.style.work, *c.device.PrinterDC, 0);
    ASSERT_EQ(CharsToCp932(RowText(c.rows)), "L3");
    RestorePass(c, saved);
    AssembleRow(c.rows, c.reader, c.style.work, *c.device.PrinterDC, 0);
    EXPECT_EQ(CharsToCp932(RowText(c.rows)), "L2");
    EXPECT_EQ(c.rows.logicalLineNumber, 3);
    Close(c.reader);
}

// ---------------------------------------------------------------------------------------------
// Body references.

TEST_F(ComposerTest, BodyReferences) {
    struct Ref {
        char letter;
        const char* keyword;
        int posKey, posRef, lenRef, lsFlag;
        const char* captured;
    };
    struct Case {
        const char* name;
        std::string text;
        int lineNumber;
        std::vector<Ref> refs;
    } cases[] = {
        {"rest of the first matching row",
         "intro\nTitle:Hello world\nTitle:Later\n", 0,
         {{'A', "Title:", 1, 7, 0, 1, "Hello world"}}},
        {"case ignored with LSflag 0, kept with 1",
         "TITLE:upper\nTitle:exact\n", 0,
         {{'A', "title:", 1, 7, 0, 0, "upper"}, {'B', "Title:", 1, 7, 0, 1, "exact"}}},
        {"columns counted after the line-number prefix",
         "Title:Numbered\n", 1,
         {{'A', "Title:", 1, 7, 0, 1, "Numbered"}}},
        {"keyword further right does not match; PosKey places it",
         "  Title:Right\n", 0,
         {{'A', "Title:", 1, 7, 0, 1, ""}, {'B', "Title:", 3, 9, 3, 1, "Rig"}}},
        {"keyword past the end of the row, reference past the end",
         "Tit\nTitle:\n", 0,
         {{'A', "Title:", 1, 7, 0, 1, ""}, {'C', "Tit", 1, 20, 0, 1, ""}}},
        {"form-feed rows are not searched", "Title:FF\fTitle:Body\n", 0,
         {{'A', "Title:", 1, 7, 0, 1, "Body"}}},
    };
    for (const Case& cc : cases) {
        SCOPED_TRACE(cc.name);
        c.style.work.LineNumber = cc.lineNumber;
        c.options.HeaderMacro = BodyReferenceTable{};
        for (const Ref& r : cc.refs) {
            BodyReference& ref = BodyReferenceFor(c.options.HeaderMacro, r.letter);
            SetFixedText(ref.Keyword, r.keyword);
            ref.PosKey = r.posKey;
            ref.PosRef = r.posRef;
            ref.LenRef = r.lenRef;
            ref.LSflag = r.lsFlag;
        }
        Write(cc.text);
        CountPages(c, path_);
        for (const Ref& r : cc.refs)
            EXPECT_EQ(CharsToCp932(CapturedText(BodyReferenceFor(c.options.HeaderMacro, r.letter))), r.captured) << r.letter;
    }
}

TEST_F(ComposerTest, ReferenceFoundLaterShowsOnTheFirstSheet) {
    Set("Length", "1");
    Set("HeaderPrint", "1");
    SetFixedText(c.style.work.HeaderForm, "#A");
    SetFixedText(BodyReferenceFor(c.options.HeaderMacro, 'A').Keyword, "Name=");
    BodyReferenceFor(c.options.HeaderMacro, 'A').PosRef = 6;
    Write("one\ntwo\nName=Smith\n");
    Print();
    EXPECT_EQ(Layout(), "[Smith _ _ one][Smith _ _ two][Smith _ _ Name=Smith]|");
}

}  // namespace
}  // namespace lumeko
