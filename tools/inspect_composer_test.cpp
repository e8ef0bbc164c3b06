// lumeko-inspect count, draw and pdf run through the built tool: totals and references, the
// listing of a print job and of a preview paint, exit statuses, and a PDF read back with
// poppler-utils (page count, page size, the text of every page).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include "platform/codec.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

namespace fs = std::filesystem;

using ToolRun = test::CommandRun;

ToolRun Shell(const std::string& command) { return test::RunCommand(command); }

ToolRun Inspect(const std::string& args) { return Shell(std::string(LUMEKO_INSPECT) + " " + args); }

// A tool built without the Qt backends has a pdf command that only says so (status 2); with
// them, a missing input file gives status 1.
bool PdfAvailable() { return Inspect("pdf /nonexistent/in.txt /nonexistent/out.pdf").status == 1; }

class InspectComposerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tempDir.Path().empty());
        dir = tempDir.Path();
    }
    std::string File(const std::string& name, const std::string& bytes) { return tempDir.Write(name, bytes); }
    test::TempDir tempDir{"lumeko-inspect-composer"};
    std::string dir;
};

TEST_F(InspectComposerTest, CountPrintsTotalsAndReferences) {
    std::string path = File("doc.txt", "intro\ntitle:Report\nline\n");
    ToolRun r = Inspect("count --set Length=2 --macro 'A=Title:,1,7,0,0' --macro 'B=Title:,1,7,0,1' " + path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "sheets 2\npages 2\nlines 4\nref A \"Report\"\nref B \"\"\n");
}

// A keyword with characters CP932 lacks finds its text in a UTF-8 or a Latin-1 document; the
// keyword's "?" form alone would not (№ takes two cells, as in CP932).
TEST_F(InspectComposerTest, AKeywordCp932LacksFindsItsText) {
    const std::string utf8 = File("u.txt", "intro\nRéférence№ 42\n");
    const std::string latin = File("l.txt", "intro\nR\xE9" "f\xE9rence\xA4 42\n");
    ToolRun r = Inspect("count --encoding utf-8 --macro 'A=Référence№,1,13,0,0' " + utf8);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "sheets 1\npages 1\nlines 3\nref A \"42\"\nencoding UTF-8\n");
    r = Inspect("count --encoding latin1 --macro 'A=Référence¤,1,12,0,0' " + latin);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "sheets 1\npages 1\nlines 3\nref A \"42\"\nencoding Windows-1252\n");
}

TEST_F(InspectComposerTest, CountOfAnEmptyFile) {
    ToolRun r = Inspect("count " + File("empty.txt", ""));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "sheets 0\npages 0\nlines 1\n");
}

// --encoding chooses how the text is read, and count then names the encoding it was read in.
TEST_F(InspectComposerTest, CountTellsTheEncodingItRead) {
    const std::string utf8 = File("u.txt", "日本語の文章です。\n");
    const std::string sjis = File("s.txt", Utf8ToCp932("日本語の文章です。\n"));
    const std::string ascii = File("a.txt", "plain\n");
    const std::string latin1 = File("l.txt", "d\xE9j\xE0 vu, \xE9l\xE8ve, caf\xE9 cr\xE8me\n");
    const std::string koi8 = File("k.txt", "\xF0\xD2\xC9\xD7\xC5\xD4, \xCD\xC9\xD2! \xFC\xD4\xCF "
                                           "\xD0\xD2\xCF\xD3\xD4\xCF\xCA \xD4\xC5\xCB\xD3\xD4.\n");
    struct Case {
        std::string args;
        std::string encoding;
    } cases[] = {
        {"--encoding detect " + utf8, "UTF-8"},
        {"--encoding detect " + sjis, "Shift-JIS"},
        {"--encoding detect " + ascii, "ASCII"},
        {"--encoding detect " + latin1, "Windows-1252"},
        {"--encoding detect " + koi8, "KOI8-R"},
        {"--encoding utf-8 " + sjis, "UTF-8"},
        {"--encoding sjis " + utf8, "Shift-JIS"},
        {"--encoding sjis --set KanjiTransform=1 " + ascii, "JIS/EUC"},
    };
    for (const Case& c : cases) {
        ToolRun r = Inspect("count " + c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_EQ(r.out, "sheets 1\npages 1\nlines 2\nencoding " + c.encoding + "\n") << c.args;
    }
    EXPECT_EQ(Inspect("count --encoding latin2 " + utf8).status, 2);
    // A UTF-8 file with a bad byte: the message on standard error, the count as ever.
    ToolRun bad = Inspect("count " + File("bad.txt", "ok\n\xff\n"));
    EXPECT_EQ(bad.status, 0);
    EXPECT_EQ(bad.out, "sheets 1\npages 1\nlines 3\n");
}

TEST_F(InspectComposerTest, DrawListsEveryOperationOfThePrintJob) {
    std::string path = File("doc.txt", "ab\ncd\nef\n");
    ToolRun r = Inspect("draw --set Width=10 --set Length=2 --set HeaderPrint=1 --set HeaderForm=H " + path);
    EXPECT_EQ(r.status, 0);
    // 600 dpi: the 10 mm margins are 236 dots; the header font (-13 at 96 dpi) is 83 dots
    // high, the text font 84 (made even); the first row follows the header by 83 + 4 and the
    // 10 mm header margin. The header's empty centre and right parts are listed too: the line
    // is 10 cells of 42 dots wide, so they stand at 236 + 420 / 2 and 236 + 420.
    EXPECT_EQ(r.out,
              "StartDoc \"" + path + "\"\n"
              "StartPage\n"
              "Text 236 236 -83 \"H\"\n"
              "Text 446 236 -83 \"\"\n"
              "Text 656 236 -83 \"\"\n"
              "Text 236 559 -84 \"ab\"\n"
              "Text 236 643 -84 \"cd\"\n"
              "EndPage\n"
              "StartPage\n"
              "Text 236 236 -83 \"H\"\n"
              "Text 446 236 -83 \"\"\n"
              "Text 656 236 -83 \"\"\n"
              "Text 236 559 -84 \"ef\"\n"
              "EndPage\n"
              "EndDoc\n");
}

TEST_F(InspectComposerTest, DrawTakesThePassTimeAndTheBase) {
    std::string path = File("doc.txt", "ab\n");
    ToolRun r = Shell("TZ=UTC " + std::string(LUMEKO_INSPECT) +
                      " draw --time 983750400 --base 7 --set HeaderPrint=1 "
                      "--set 'HeaderForm=%Y/%m/%d %H:%M|%p' " + path);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"2001/3/5 0:00\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"7\""), std::string::npos) << r.out;
}

TEST_F(InspectComposerTest, DrawPreviewOfOneSheet) {
    std::string path = File("doc.txt", "ab\ncd\nef\n");
    ToolRun r = Inspect("draw --set Width=10 --set Length=2 --set HeaderPrint=1 --set HeaderForm=H%p "
                    "--preview 2 --scale 2 " + path);
    EXPECT_EQ(r.status, 0);
    // One pixel per millimetre from PreviewOrigin (24, 54); fonts of 4 pixels, so the line is
    // 10 cells of 2 pixels wide and its empty centre and right parts stand at 34 + 10 and 34 + 20.
    EXPECT_EQ(r.out,
              "StartPage\n"
              "Text 34 64 -4 \"H2\"\n"
              "Text 44 64 -4 \"\"\n"
              "Text 54 64 -4 \"\"\n"
              "Text 34 82 -4 \"ef\"\n");
}

TEST_F(InspectComposerTest, DrawDoubleSidedAndRange) {
    std::string path = File("doc.txt", "1\n2\n3\n4\n5\n");
    // "[" and "]" per sheet, "|" per document end, the text of each row in between.
    auto sheets = [](const std::string& listing) {
        std::string out, line;
        std::istringstream in(listing);
        while (std::getline(in, line)) {
            if (line == "StartPage") out += "[";
            if (line == "EndPage") out += "]";
            if (line == "EndDoc") out += "|";
            if (line.rfind("Text ", 0) == 0) {
                size_t open = line.find('"');
                out += line.substr(open + 1, line.size() - open - 2);
            }
        }
        return out;
    };
    ToolRun both = Inspect("draw --set Length=1 --set DoubleSide=1 --range 1,5 " + path);
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(sheets(both.out), "[1][3][5]|[2][4][ ]|");
    ToolRun declined = Inspect("draw --set Length=1 --set DoubleSide=1 --decline-turn " + path);
    EXPECT_EQ(sheets(declined.out), "[1][3][5]||");
    ToolRun range = Inspect("draw --set Length=1 --range 2,3 " + path);
    EXPECT_EQ(sheets(range.out), "[2][3]|");
}

TEST_F(InspectComposerTest, ExitStatuses) {
    std::string path = File("doc.txt", "a\n");
    EXPECT_EQ(Inspect("count --dpi 600 " + path).status, 2);
    EXPECT_EQ(Inspect("draw --set NoSuchValue=1 " + path).status, 2);
    EXPECT_EQ(Inspect("draw " + path + " " + path).status, 2);
    EXPECT_EQ(Inspect("pdf " + path).status, 2);
    EXPECT_EQ(Inspect("count " + dir + "/missing.txt").status, 1);
    EXPECT_EQ(Inspect("draw " + dir + "/missing.txt").status, 1);
    EXPECT_EQ(Inspect("count " + dir).status, 1);  // a folder is no text file
    if (!PdfAvailable()) return;
    EXPECT_EQ(Inspect("pdf " + dir + "/missing.txt " + dir + "/out.pdf").status, 1);
    EXPECT_FALSE(fs::exists(dir + "/out.pdf"));
    EXPECT_EQ(Inspect("pdf " + path + " " + dir + "/no/such/dir/out.pdf").status, 1);
}

// Input that can be read only once (standard input as "-" or /dev/stdin, a FIFO, a process
// substitution) is printed whole, as the same file would be: the count and the print pass
// both see every byte. The private copy is gone afterwards.
TEST_F(InspectComposerTest, InputThatCannotBeReadTwiceIsPrintedWhole) {
    std::string text;
    for (int i = 1; i <= 9; ++i) text += "row " + std::to_string(i) + "\n";
    const std::string path = File("doc.txt", text);
    const std::string temp = dir + "/temp";
    fs::create_directory(temp);
    const std::string tool = "TEMP=" + temp + " " + std::string(LUMEKO_INSPECT);
    const std::string args = " draw --set Length=4 ";
    ToolRun regular = Inspect(args + path);
    ASSERT_EQ(regular.status, 0);
    ASSERT_NE(regular.out.find("\"row 9\""), std::string::npos);
    ASSERT_EQ(Shell("mkfifo " + dir + "/fifo").status, 0);
    const std::string ways[] = {
        "cat " + path + " | " + tool + args + "-",
        "cat " + path + " | " + tool + args + "/dev/stdin",
        "(cat " + path + " > " + dir + "/fifo &) ; " + tool + args + dir + "/fifo",
        "bash -c '" + tool + args + "<(cat " + path + ")'",
    };
    // The document is named by the file the passes read (the copy); every row is the same.
    auto rows = [](const std::string& listing) { return listing.substr(listing.find('\n')); };
    for (const std::string& way : ways) {
        SCOPED_TRACE(way);
        ToolRun r = Shell(way);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(rows(r.out), rows(regular.out));
        EXPECT_TRUE(fs::is_empty(temp));
    }
    // Standard input through the PDF printer: every row on the pages.
    if (!PdfAvailable() || Shell("command -v pdftotext").status != 0) return;
    const std::string out = dir + "/piped.pdf";
    ASSERT_EQ(Shell("cat " + path + " | " + tool + " pdf --set Length=4 - " + out).status, 0);
    ToolRun pdfText = Shell("pdftotext " + out + " -");
    EXPECT_NE(pdfText.out.find("row 1"), std::string::npos) << pdfText.out;
    EXPECT_NE(pdfText.out.find("row 9"), std::string::npos) << pdfText.out;
    EXPECT_TRUE(fs::is_empty(temp));
}

// The second side of a double-sided job goes to a file of its own, never over one that is
// there already; the tool says which file it chose.
TEST_F(InspectComposerTest, PdfSecondSideTakesAFreeName) {
    if (!PdfAvailable()) GTEST_SKIP() << "lumeko-inspect built without the Qt backends";
    if (Shell("command -v pdfinfo").status != 0) GTEST_SKIP() << "no poppler-utils";
    const std::string path = File("doc.txt", "1\n2\n3\n4\n");
    const std::string out = dir + "/out.pdf";
    File("out (2).pdf", "keep me");
    ToolRun r = Shell("(" + std::string(LUMEKO_INSPECT) + " pdf --set Length=1 --set DoubleSide=1 " +
                      path + " " + out + " 2>&1)");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream kept(dir + "/out (2).pdf", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
              "keep me");
    EXPECT_NE(r.out.find(dir + "/out (3).pdf"), std::string::npos) << r.out;
    ToolRun second = Shell("pdfinfo '" + dir + "/out (3).pdf'");
    EXPECT_NE(second.out.find("Pages:           2\n"), std::string::npos) << second.out;
    ToolRun first = Shell("pdfinfo " + out);
    EXPECT_NE(first.out.find("Pages:           2\n"), std::string::npos) << first.out;
}

// A multi-page document with header, footer, frame, two columns and keisen, printed to PDF
// and read back.
TEST_F(InspectComposerTest, PdfHasThePagesSizeAndTextOfTheDocument) {
    if (!PdfAvailable()) GTEST_SKIP() << "lumeko-inspect built without the Qt backends";
    if (Shell("command -v pdfinfo && command -v pdftotext").status != 0) GTEST_SKIP() << "no poppler-utils";
    std::string text;
    for (int i = 1; i <= 100; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "Line %03d\n", i);
        text += line;
        if (i == 30) text += Utf8ToCp932("日本語の行\n┌──┐\n└──┘\n");
    }
    std::string path = File("report.txt", text);
    std::string out = dir + "/report.pdf";
    // Two columns of 20 rows: 103 rows make three sheets (40, 40, 23).
    ToolRun r = Inspect("pdf --set Width=40 --set Length=20 --set Dangumi=1 --set TextBorder=1 "
                    "--set KeisenRenzoku=1 --set HeaderPrint=1 --set 'HeaderForm=Head %p/%P' "
                    "--set FooterPrint=1 --set 'FooterForm=|Foot %p' --paper 182,257 " +
                    path + " " + out);
    ASSERT_EQ(r.status, 0);
    ToolRun info = Shell("pdfinfo " + out);
    ASSERT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("Pages:           3\n"), std::string::npos) << info.out;
    // B5, 182 x 257 mm: 515.9 x 728.5 points.
    double w = 0, h = 0;
    size_t at = info.out.find("Page size:");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(info.out.c_str() + at, "Page size: %lf x %lf", &w, &h), 2);
    EXPECT_NEAR(w, 515.9, 1.0);
    EXPECT_NEAR(h, 728.5, 1.0);

    struct PageCase {
        int page;
        std::vector<std::string> present, absent;
    } pages[] = {
        {1, {"Head 1/3", "Foot 1", "Line 001", "Line 020", "Line 021", "Line 030", "日本語の行", "Line 037"},
         {"Line 038", "Head 2/3"}},
        {2, {"Head 2/3", "Foot 2", "Line 038", "Line 077"}, {"Line 037", "Line 078"}},
        {3, {"Head 3/3", "Foot 3", "Line 078", "Line 100"}, {"Line 077"}},
    };
    for (const PageCase& pc : pages) {
        SCOPED_TRACE(pc.page);
        ToolRun t = Shell("pdftotext -f " + std::to_string(pc.page) + " -l " + std::to_string(pc.page) +
                      " " + out + " -");
        ASSERT_EQ(t.status, 0);
        for (const std::string& s : pc.present) EXPECT_NE(t.out.find(s), std::string::npos) << s << "\n" << t.out;
        for (const std::string& s : pc.absent) EXPECT_EQ(t.out.find(s), std::string::npos) << s;
        // Keisen are drawn as lines, not as characters.
        EXPECT_EQ(t.out.find("┌"), std::string::npos);
    }
}

}  // namespace
}  // namespace lumeko
