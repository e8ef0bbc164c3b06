// Page checkpoints: every sheet drawn from its checkpoint is the sheet drawn from the file's
// start, over random styles and real text, for the preview, print ranges and the editor's line;
// a file changed after the count is composed from its start.
#include "job/checkpoints.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "job/composer.h"
#include "job/passes.h"
#include "model/style_fields.h"
#include "platform/recording_device.h"
#include "testsupport/pdf_job_fixture.h"

namespace lumeko {
namespace {

// Real Japanese text: the Japanese manual pages in Shift-JIS (or as they are, in UTF-8), markup
// and all. Generated text stands in where they are not installed.
std::string RealText(size_t bytes, bool utf8 = false) {
    const test::CommandRun run = test::RunCommand(
        "find /usr/share/man/ja -name '*.gz' 2>/dev/null | LC_ALL=C sort | head -n 60 | "
        "xargs -r zcat | " + std::string(utf8 ? "cat" : "iconv -c -f UTF-8 -t CP932") +
        " | head -c " + std::to_string(bytes));
    if (run.out.size() >= bytes / 2) return run.out;
    std::string text;
    std::mt19937 random(7);
    // "日本語の文章" and ASCII words in lines of random length.
    const char* words[] = {"\x93\xfa\x96\x7b\x8c\xea", "\x82\xcc", "\x95\xb6\x8f\xcd", "text",
                           "of", "lines", "\x81\x41", "\x81\x42"};
    while (text.size() < bytes) {
        const int count = static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i) text += words[random() % 8], text += ' ';
        text += '\n';
    }
    return text;
}

// The text of the test: real text cut into pieces, with what the filters and the row builder
// treat specially between them (body-reference keywords, tabs, form feeds and the form-feed
// string, CR LF and lone CR, long lines, backspaces, keisen, JIS escapes and URL escapes).
std::string TestText(bool utf8 = false) {
    const std::string real = RealText(240 * 1024, utf8);
    const std::string extras[] = {
        "TITLE: the first title\n",
        "\tindented\tby tabs\t\n",
        "\f",
        "before a feed\fafter it\n",
        "----\n",
        "crlf line\r\nlone\rcr\r\n",
        std::string(300, 'x') + "\n",
        "back\b\bspace\n",
        // Keisen: a box of "┌─┐" and "└─┘".
        "\x84\x9f\x84\x9f\x84\xa0\n\x84\xa5\x84\x9f\x84\xa6\n",
        // JIS: ESC $ B "あ" ESC ( B, then kana ESC ( I.
        "\x1b$B$\"\x1b(Bjis\x1b(I1\x1b(B\n",
        "url%41%42+plus&field=%82%A0\n",
        "TITLE: a later title\n",
        "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\n",
        // UTF-8 that CP932 lacks: "é", "Æ", an emoji and a wide character outside CP932.
        "caf\xc3\xa9 \xc3\x86 \xf0\x9f\x98\x80 \xe4\xb9\x82\n",
    };
    std::string text;
    std::mt19937 random(11);
    size_t at = 0;
    int extra = 0;
    while (at < real.size()) {
        const size_t piece = 200 + random() % 4000;
        size_t end = std::min(real.size(), at + piece);
        text.append(real, at, end - at);
        at = end;
        text += extras[extra++ % std::size(extras)];
    }
    text += "\x1a after the end-of-file mark\n";
    return text;
}

// A random style that lays the text out on many short sheets.
StyleValues RandomStyle(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(random() % (hi - lo + 1)); };
    StyleValues s = DefaultStyleValues(0, kPdfPrinterName);
    s.Width = pick(8, 100);
    s.Length = pick(3, 45);
    s.LetterSpace = pick(0, 2) == 0 ? pick(1, 12) : 0;
    s.LineSpace = pick(0, 30);
    s.TabStop = pick(0, 12);
    s.Dangumi = pick(0, 3);
    s.Fukurotoji = pick(0, 3) == 0 ? pick(1, 2) : 0;
    // The layout dialog gives bag binding two columns; a style file may not.
    if (s.Fukurotoji != 0 && pick(0, 5) != 0) s.Dangumi = 1;
    s.DoubleSide = pick(0, 2);
    s.EvenPageMargin = pick(0, 2);
    s.HeaderPrint = pick(0, 1);
    s.FooterPrint = pick(0, 1);
    SetFixedText(s.HeaderForm, pick(0, 1) ? "#A|- %p -|%P" : "%p/%P||#A");
    SetFixedText(s.FooterForm, "%p||#A %P");
    s.EvenPageHeader = pick(0, 1);
    s.HeaderKeisen = pick(0, 3);
    s.LineNumber = pick(0, 2);
    s.Kinsoku = pick(0, 1);
    s.WordWrapping = pick(0, 1);
    s.Justification = pick(0, 1);
    s.TextBorder = pick(0, 1);
    s.TextBorderRound = pick(0, 1);
    s.KeisenRenzoku = pick(0, 1);
    s.SkipCtrlZ = pick(0, 1);
    s.KanjiTransform = pick(0, 5) == 0;
    s.CGIDecode = pick(0, 5) == 0;
    SetFixedText(s.FormFeedString, pick(0, 1) ? "----" : "");
    s.InputEncoding = pick(kInputEncodingFilters, kInputEncodingDetect);
    s.TextFont.lfCharSet = pick(0, 4) == 0 ? 0 : kShiftJisCharSet;
    // Mostly fixed pitch; a variable-pitch font with justification measures its rows.
    s.TextFont.lfPitchAndFamily = pick(0, 3) == 0 ? 2 : 1;
    s.TextFont.lfHeight = -pick(8, 40);
    s.HeaderFont.lfHeight = -pick(8, 30);
    return s;
}

std::string Describe(const StyleValues& s) {
    std::string d;
    for (const char* name : {"Width", "Length", "Dangumi", "Fukurotoji", "DoubleSide", "LineNumber",
                             "Kinsoku", "WordWrapping", "Justification", "KanjiTransform",
                             "CGIDecode", "SkipCtrlZ", "HeaderPrint", "FooterPrint", "TabStop",
                             "InputEncoding"}) {
        const StyleField* f = FindStyleField(name);
        d += std::string(name) + "=" + std::to_string(Int32At(const_cast<StyleValues&>(s), *f)) + " ";
    }
    return d + "pitch=" + std::to_string(s.TextFont.lfPitchAndFamily);
}

class CheckpointsTest : public test::PdfJobTest {
protected:
    CheckpointsTest() : PdfJobTest("lumeko-checkpoints") {}
    void SetUp() override {
        PdfJobTest::SetUp();
        BodyReference& a = c.options.HeaderMacro[0];
        SetFixedText(a.Keyword, "title:");
        a.PosKey = 1;
        a.PosRef = 8;
    }
    // The listing of the preview of one sheet, and the top line it leaves.
    std::pair<std::string, int32_t> Preview(int sheet) {
        RecordingDevice screen(96, 96, 210, 297);
        PaintPreviewSheet(c, screen, sheet);
        return {screen.Listing(), c.composer.TopLine};
    }
    // The same with the checkpoints put aside: the pass starts at the file's start.
    std::pair<std::string, int32_t> PreviewFromStart(int sheet) {
        PageCheckpoints kept = std::move(c.checkpoints);
        c.checkpoints = PageCheckpoints{};
        auto result = Preview(sheet);
        c.checkpoints = std::move(kept);
        return result;
    }
    // The listing of a print pass of the range (both sides of a double-sided one), as the print
    // job runs it after its count.
    std::string PrintRange(int from, int to) {
        c.print.RangeKind = 4;
        c.print.FromPage = from;
        c.print.ToPage = to;
        c.print.PageNumberBase = from;
        NewPrinter();
        const size_t before = service.Recorded().size();
        if (StartDocument(*c.device.PrinterDC, c.shell.CurrentFile) > 0) {
            ComposePages(c, PrintPass(c, nullptr), c.shell.CurrentFile);
            RenewPrinterDocument(c);
        }
        c.print.RangeKind = 0;
        return FormatRecording(std::vector<RecordedOp>(service.Recorded().begin() + before,
                                                       service.Recorded().end()));
    }
    std::string PrintRangeFromStart(int from, int to) {
        PageCheckpoints kept = std::move(c.checkpoints);
        c.checkpoints = PageCheckpoints{};
        std::string listing = PrintRange(from, to);
        c.checkpoints = std::move(kept);
        return listing;
    }
    // Whether the preview's pass takes its start from the checkpoints, so that the comparison
    // below compares two different ways.
    bool PreviewUsesCheckpoints() {
        StyleValues s = c.style.work;
        s.DoubleSide = 0;
        if (s.Fukurotoji == 2) s.Dangumi = 1;
        FileStamp now;
        return FileStampOf(c.shell.CurrentFile, now) &&
               CheckpointsFit(c.checkpoints, c.shell.CurrentFile, &now, s, true, 96, 96);
    }

};

TEST_F(CheckpointsTest, EverySheetFromItsCheckpointIsTheSheetFromTheStart) {
    const std::string texts[] = {TestText(), TestText(true)};
    std::mt19937 random(20261220);
    int styles = 0;
    int sheetsCompared = 0;
    for (int round = 0; round < 32; ++round) {
        c.style.work = RandomStyle(random);
        // A slice of the text, so that a style lays out tens to hundreds of sheets; UTF-8 for
        // the styles that read it, either for those that detect.
        const bool utf8 = c.style.work.InputEncoding == kInputEncodingUtf8 ||
                          (c.style.work.InputEncoding == kInputEncodingDetect && random() % 2 == 0);
        const std::string& text = texts[utf8];
        const size_t size = 8000 + random() % 24000;
        const size_t at = random() % (text.size() - size);
        c.shell.CurrentFile = dir.Write("doc" + std::to_string(round) + ".txt", text.substr(at, size));
        SCOPED_TRACE(Describe(c.style.work));
        NewPrinter();
        ASSERT_EQ(CountDocument(c), 0);
        ASSERT_TRUE(c.checkpoints.valid);
        const int count = c.shell.PageCount;
        ASSERT_GT(count, 1);
        EXPECT_EQ(c.checkpoints.sheets.size() >= static_cast<size_t>(count), true);

        const StyleValues& s = c.style.work;
        const bool measured = s.Justification != 0 && s.TextFont.lfPitchAndFamily == 2;
        const bool previewLayout = s.Fukurotoji == 2 && s.Dangumi != 1;
        const bool previewFits = PreviewUsesCheckpoints();
        // A variable-pitch font with justification measures rows on the screen, and the preview
        // lays out a sheet split into top and bottom halves in two columns whatever the style
        // says: the preview starts at the file's start then.
        EXPECT_EQ(previewFits, !measured && !previewLayout);
        ++styles;

        for (int sheet = 1; sheet <= count + 1; ++sheet) {
            SCOPED_TRACE("sheet " + std::to_string(sheet));
            const auto fromCheckpoint = Preview(sheet);
            const int32_t editorLine = EditorTopLine(c, sheet);
            const auto fromStart = PreviewFromStart(sheet);
            ASSERT_EQ(fromCheckpoint.first, fromStart.first);
            EXPECT_EQ(fromCheckpoint.second, fromStart.second);
            if (previewFits) {
                EXPECT_EQ(editorLine, fromStart.second);
            }
            ++sheetsCompared;
        }

        // A few print ranges, double-sided ones with their blank back sheet included, each
        // after its count as the print job does.
        for (int range = 0; range < 4; ++range) {
            ASSERT_EQ(CountDocument(c), 0);
            const int from = 1 + static_cast<int>(random() % static_cast<unsigned>(count + 1));
            const int to = from + static_cast<int>(random() % 5);
            SCOPED_TRACE("print " + std::to_string(from) + ".." + std::to_string(to));
            const std::string fromCheckpoint = PrintRange(from, to);
            EXPECT_TRUE(c.checkpoints.valid);
            ASSERT_EQ(fromCheckpoint, PrintRangeFromStart(from, to));
        }
    }
    EXPECT_EQ(styles, 32);
    EXPECT_GT(sheetsCompared, 32 * 10);
}


// Short texts whose filters hold bytes across row ends (the byte after a lone CR, the bytes
// after a percent sign that is no escape, a converted character's second byte, a half-read JIS
// escape, bytes pushed back at a break), laid out one row per sheet at every width, so that
// some sheet starts in the middle of each.
TEST_F(CheckpointsTest, SheetsStartingInsideTheFiltersAreTheSheetsFromTheStart) {
    struct Case {
        const char* name;
        std::string text;
        int32_t kanjiTransform, cgiDecode, wordWrapping, kinsoku;
        int32_t encoding = kInputEncodingFilters;
    };
    const Case cases[] = {
        {"lone carriage returns", "ab\rcd\re\rfgh\r\rij\rk\r\n", 0, 0, 0, 0},
        {"an end-of-file mark", "abc\x1a" "defgh\n", 0, 0, 0, 0},
        {"percent signs without digits", "a%4Gb%%41c%zz%4%0D%0Ad+e&f%82%A0g%", 0, 1, 0, 0},
        {"JIS two-byte text and escapes", "a\x1b$B$\"$$$&\x1b(Bb\x1b(I123\x1b(Bc\x1bxd\x1b$B$\"", 1, 0, 0, 0},
        {"EUC pairs and single shifts", "a\xa4\xa2\xa4\xa4\x8e\xb1\x8e\xb2" "b\xa4\xa6" "c", 1, 0, 0, 0},
        {"words wrapped and pushed back", "one two three four five six seven\teight nine", 0, 0, 1, 0},
        // "あ。」、" and "（あ": closing marks that may not begin a row, an opening one that may
        // not end one.
        {"line-breaking rules", "\x82\xa0\x81\x42\x81\x76\x81\x41\x82\xa0\x81\x69\x82\xa0\x82\xa0\x81\x42", 0, 0, 0, 1},
        // "あい" and "é", an emoji, a bad byte and a sequence cut by the end, after a byte-order
        // mark: read in blocks, and byte by byte after the URL decoding.
        {"UTF-8", "\xef\xbb\xbf\xe3\x81\x82\xe3\x81\x84" "a\xc3\xa9\xf0\x9f\x98\x80\xff" "b\r\nc\xe3\x81", 0, 0, 0, 0, kInputEncodingUtf8},
        {"UTF-8 with URL decoding", "\xe3\x81\x82%E3%81%84+\xc3\xa9%F0%9F%98%80&\xe3\x81\x82\xe3", 0, 1, 0, 0, kInputEncodingUtf8},
    };
    for (const Case& k : cases) {
        for (int32_t width = 1; width <= 14; ++width) {
            // Half of them read in blocks of three bytes, so that sheets start at every place
            // of a block.
            c.reader.blockSize = width % 2 ? 3 : kReaderBlockSize;
            SCOPED_TRACE(std::string(k.name) + ", width " + std::to_string(width / 2 + 1) +
                         ", blocks of " + std::to_string(c.reader.blockSize));
            c.style.work = DefaultStyleValues(0, kPdfPrinterName);
            c.style.work.Width = width / 2 + 1;
            c.style.work.Length = 1;
            c.style.work.InputEncoding = k.encoding;
            c.style.work.TabStop = 3;
            c.style.work.KanjiTransform = k.kanjiTransform;
            c.style.work.CGIDecode = k.cgiDecode;
            c.style.work.WordWrapping = k.wordWrapping;
            c.style.work.Kinsoku = k.kinsoku;
            c.shell.CurrentFile = dir.Write("short.txt", k.text);
            NewPrinter();
            ASSERT_EQ(CountDocument(c), 0);
            ASSERT_TRUE(PreviewUsesCheckpoints());
            for (int sheet = 1; sheet <= c.shell.PageCount + 1; ++sheet) {
                SCOPED_TRACE("sheet " + std::to_string(sheet));
                ASSERT_EQ(Preview(sheet), PreviewFromStart(sheet));
            }
        }
    }
}

// The texts of the preview of a sheet.
std::string Texts(const std::string& listing) {
    std::string texts;
    size_t at = 0;
    while ((at = listing.find('"', at)) != std::string::npos) {
        const size_t end = listing.find('"', at + 1);
        texts += listing.substr(at + 1, end - at - 1);
        at = end + 1;
    }
    return texts;
}

TEST_F(CheckpointsTest, AFileChangedAfterTheCountIsComposedFromItsStart) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::string after;  // the new text; the old one is "a\nbb\nccc\ndddd\neeeee\nffffff\n"
        bool sameTime;      // the change keeps the old modification time
        bool replaced;      // a new file is renamed over the old one
        std::string third;  // what the preview of sheet 3 shows, as the listing writes it
    };
    const std::string before = "a\nbb\nccc\ndddd\neeeee\nffffff\n";
    const Case cases[] = {
        {"same size, later time", "ffffff\neeeee\ndddd\nccc\nbb\na\n", false, false, "dddd"},
        {"other size", "1\n2\n3\n4\n", false, false, "3"},
        {"same size and time, renamed over it", "ffffff\neeeee\ndddd\nccc\nbb\na\n", true, true, "dddd"},
        // "あいう" in UTF-8: detected anew, not taken for the plain text detected before.
        {"another encoding, later time", "\xe3\x81\x82\n\xe3\x81\x84\n\xe3\x81\x86\n", false, false, "\\x82\\xa4"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.style.work = DefaultStyleValues(0, kPdfPrinterName);
        c.style.work.Length = 1;
        c.shell.CurrentFile = dir.Write("changing.txt", before);
        NewPrinter();
        ASSERT_EQ(CountDocument(c), 0);
        ASSERT_TRUE(c.checkpoints.valid);
        EXPECT_EQ(Texts(Preview(3).first), "ccc");

        const fs::file_time_type oldTime = fs::last_write_time(c.shell.CurrentFile);
        if (k.replaced) {
            const std::string other = dir.Write("other.txt", k.after);
            fs::last_write_time(other, oldTime);
            fs::rename(other, c.shell.CurrentFile);
        } else {
            dir.Write("changing.txt", k.after);
            fs::last_write_time(c.shell.CurrentFile,
                                k.sameTime ? oldTime : oldTime + std::chrono::seconds(1));
        }
        EXPECT_EQ(Texts(Preview(3).first), k.third);
        EXPECT_FALSE(c.checkpoints.valid);
        EXPECT_TRUE(c.checkpoints.sheets.empty());
    }
}

TEST_F(CheckpointsTest, AChangedStyleComposesFromTheStart) {
    c.style.work.Length = 1;
    c.shell.CurrentFile = dir.Write("style.txt", "one\ntwo\nthree four\nfive\n");
    NewPrinter();
    ASSERT_EQ(CountDocument(c), 0);
    // Double-sided printing only selects sheets: the checkpoints still serve.
    c.style.work.DoubleSide = 1;
    EXPECT_TRUE(PreviewUsesCheckpoints());
    const auto wide = Preview(4);
    EXPECT_EQ(Texts(wide.first), "five");
    EXPECT_EQ(wide, PreviewFromStart(4));
    EXPECT_EQ(EditorTopLine(c, 4), wide.second);

    // Narrower rows after the count: "three four" takes two sheets now.
    c.style.work.Width = 5;
    EXPECT_FALSE(PreviewUsesCheckpoints());
    EXPECT_FALSE(c.checkpoints.valid);
    const auto narrow = Preview(4);
    EXPECT_EQ(Texts(narrow.first), " four");
    EXPECT_EQ(EditorTopLine(c, 4), narrow.second);
    EXPECT_EQ(narrow, PreviewFromStart(4));
}


// The count and the print lay the text out alike only when both measure with the text font:
// a count on a printer context that was just made (after a print job renewed it) measures with
// it too, so its sheet starts are those of a count on a context that had it selected.
TEST_F(CheckpointsTest, ACountOnANewPrinterContextMeasuresWithTheTextFont) {
    c.style.work.Width = 30;
    c.style.work.Length = 6;
    c.style.work.Justification = 1;
    c.style.work.TextFont.lfPitchAndFamily = 2;
    c.shell.CurrentFile = dir.Write("proportional.txt", TestText().substr(0, 20000));
    NewPrinter();
    ASSERT_EQ(CountDocument(c), 0);
    std::vector<int64_t> selected;
    for (const PageCheckpoint& p : c.checkpoints.sheets) selected.push_back(p.reader.fill.rawOffset);
    const int32_t pitch = c.composer.RowPitch;

    ReplacePrinterContext(c.device, CreatePrinterContext(service, kPdfPrinterName, c.printerSettings));
    ASSERT_EQ(CountDocument(c), 0);
    std::vector<int64_t> fresh;
    for (const PageCheckpoint& p : c.checkpoints.sheets) fresh.push_back(p.reader.fill.rawOffset);
    EXPECT_EQ(fresh, selected);
    EXPECT_EQ(c.composer.RowPitch, pitch);
    EXPECT_GT(selected.size(), 10u);
}

}  // namespace
}  // namespace lumeko
