// lumeko-inspect pdf through the program's printer setup and print job: the style's paper and
// orientation reach the PDF, an all-pages double-sided job gets its blank back, and the input
// is never written over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/test_support.h"

namespace lumeko {
namespace {

using ToolRun = test::CommandRun;

ToolRun Shell(const std::string& command) { return test::RunCommand(command); }
// Standard error with the output, for the messages.
ToolRun Inspect(const std::string& args) { return Shell("(" + std::string(LUMEKO_INSPECT) + " " + args + " 2>&1)"); }
// Probes with an input that does not exist. A build with Qt gets as far as opening it and exits
// with 1, while the build without Qt exits with 2 before looking at its arguments.
bool PdfAvailable() { return Inspect("pdf /nonexistent/in.txt /nonexistent/out.pdf").status == 1; }
bool Poppler() { return Shell("command -v pdfinfo && command -v pdftotext").status == 0; }

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// catches a deleted input.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The page size of a PDF's first page in points, and its page count.
struct PdfInfo {
    double w = 0, h = 0;
    int pages = 0;
};
// Fields that pdfinfo does not print stay 0, so a missing or broken PDF shows up as a failed size
// or page count in the caller. The quotes let names with spaces and brackets through the shell.
PdfInfo Info(const std::string& pdf) {
    PdfInfo info;
    const std::string out = Shell("pdfinfo '" + pdf + "'").out;
    size_t at = out.find("Page size:");
    if (at != std::string::npos) std::sscanf(out.c_str() + at, "Page size: %lf x %lf", &info.w, &info.h);
    at = out.find("Pages:");
    if (at != std::string::npos) std::sscanf(out.c_str() + at, "Pages: %d", &info.pages);
    return info;
}

class InspectPdfTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, so the tests can take for granted that the pdf
    // command works and that dir is set.
    void SetUp() override {
        if (!PdfAvailable()) GTEST_SKIP() << "lumeko-inspect built without the Qt backends";
        dir = temp.Path();
    }
    test::TempDir temp{"lumeko-inspect-pdf"};
    std::string dir;
};

TEST_F(InspectPdfTest, NeverWritesOverItsInput) {
    const std::string text = "precious\ntext\n";
    const std::string in = temp.Write("a.txt", text);
    ASSERT_EQ(::symlink(in.c_str(), (dir + "/link.pdf").c_str()), 0);
    ASSERT_EQ(::link(in.c_str(), (dir + "/hard.pdf").c_str()), 0);
    // Four ways to name one file: the same path, a symbolic link, a hard link and a path with a
    // redundant dot. Comparing path strings would catch only the first; the command compares
    // device and inode numbers. Status 2 alone could also be a usage error, hence the check of the
    // message.
    for (const std::string& out : {in, dir + "/link.pdf", dir + "/hard.pdf", dir + "/./a.txt"}) {
        SCOPED_TRACE(out);
        ToolRun r = Inspect("pdf '" + in + "' '" + out + "'");
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find("is the input file"), std::string::npos) << r.out;
        EXPECT_EQ(Read(in), text);
    }
    // Another file of the same text is fine.
    EXPECT_EQ(Inspect("pdf '" + in + "' '" + dir + "/out.pdf'").status, 0);
    EXPECT_EQ(Read(in), text);
}

TEST_F(InspectPdfTest, TheStylesPaperAndOrientationReachThePdf) {
    if (!Poppler()) GTEST_SKIP() << "no poppler-utils";
    const std::string in = temp.Write("doc.txt", "one\ntwo\n");
    struct Case {
        const char* name;
        std::string sets;
        double w, h;  // points
    } cases[] = {
        {"A4 by default", "", 595.3, 841.9},
        {"A4 landscape", "--set PaperOrient=2", 841.9, 595.3},
        {"A3 (code 8)", "--set PaperSize=8", 841.9, 1190.6},
        {"user size 100 x 150 mm", "--set PaperSize=256 --set PaperWidth=1000 --set PaperLength=1500", 283.5, 425.2},
        {"--paper is a user size", "--set PaperSize=8 --paper 182,257", 515.9, 728.5},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string out = dir + "/p" + std::to_string(n++) + ".pdf";
        ToolRun r = Inspect("pdf --set Width=20 --set Length=10 " + k.sets + " '" + in + "' '" + out + "'");
        ASSERT_EQ(r.status, 0) << r.out;
        PdfInfo info = Info(out);
        // Points are millimetres times 72 / 25.4, so 182 mm gives 515.9. The last case sets A3 as
        // well as --paper and expects the --paper size, since a paper other than 210 x 297
        // replaces the one in the settings record. One point of tolerance absorbs rounding.
        EXPECT_NEAR(info.w, k.w, 1.0);
        EXPECT_NEAR(info.h, k.h, 1.0);
    }
}

TEST_F(InspectPdfTest, AllPagesDoubleSidedHasTheBlankBack) {
    if (!Poppler()) GTEST_SKIP() << "no poppler-utils";
    const std::string in = temp.Write("five.txt", "s1\ns2\ns3\ns4\ns5\n");
    const std::string out = dir + "/five.pdf";
    // With one line to a page, five lines make five pages on three sheets. The fronts s1, s3 and
    // s5 go to the first file, the backs s2, s4 and a blank to the second.
    ToolRun r = Inspect("pdf --set Length=1 --set DoubleSide=1 '" + in + "' '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Info(out).pages, 3);
    // The second document takes the first free number from 2, which is free here because the
    // temporary directory starts without such a file.
    const std::string second = dir + "/five (2).pdf";
    EXPECT_EQ(Info(second).pages, 3);
    const std::string text = Shell("pdftotext '" + second + "' -").out;
    EXPECT_NE(text.find("s2"), std::string::npos);
    EXPECT_NE(text.find("s4"), std::string::npos);
    // The third back must be there, as the page count shows, but carry no text from the last
    // front.
    EXPECT_EQ(text.find("s5"), std::string::npos);
}

// Each class of character, read from UTF-8, takes its cells in the rows and extracts from the
// PDF as itself (every one of them has an installed font).
TEST_F(InspectPdfTest, EveryClassOfCharacterPrintsAsItself) {
    if (!Poppler()) GTEST_SKIP() << "no poppler-utils";
    struct Case {
        const char* what;
        std::string text;
        int cells;
    } cases[] = {
        {"ASCII", "abc \\ ~", 7},
        {"half-width katakana", "ｱｲｳ", 3},
        {"CP932 wide", "日本語", 6},
        {"Latin-1 letters and signs", "éàïçßÅö¥‾€", 10},
        {"Greek in and out of CP932", "αβά", 6},
        {"Cyrillic in and out of CP932", "Жжѓ", 6},
        {"Hangul", "한국", 4},
        {"CJK beyond CP932", "鷗𩸽", 4},
        {"a combining mark", "e\xCC\x81", 1},
        {"an emoji", "😀", 2},
    };
    // One class to a line, so that the rows output can be matched with the cases in order.
    std::string text;
    for (const Case& c : cases) text += c.text + "\n";
    const std::string in = temp.Write("classes.txt", text);
    ToolRun rows = Inspect("rows --set InputEncoding=1 '" + in + "'");
    ASSERT_EQ(rows.status, 0) << rows.out;
    const std::string out = dir + "/classes.pdf";
    ToolRun pdf = Inspect("pdf --set InputEncoding=1 '" + in + "' '" + out + "'");
    ASSERT_EQ(pdf.status, 0) << pdf.out;
    const std::string extracted = Shell("pdftotext '" + out + "' -").out;
    size_t line = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t end = rows.out.find('\n', line);
        // Fewer rows than cases must stop the test here: npos + 1 would wrap to 0 and the next
        // case would be compared with the first row again.
        ASSERT_NE(end, std::string::npos);
        // The space after the number is part of the match: "LF 1 " for the combining mark must not
        // accept a row of 10 cells, which begins "LF 10".
        const std::string head = "LF " + std::to_string(c.cells) + " ";
        EXPECT_EQ(rows.out.substr(line, head.size()), head) << rows.out.substr(line, end - line);
        line = end + 1;
        // A mark may come out composed with its letter.
        const bool found = extracted.find(c.text) != std::string::npos ||
                           (c.text == "e\xCC\x81" && extracted.find("é") != std::string::npos);
        EXPECT_TRUE(found) << extracted;
    }
}

}  // namespace
}  // namespace lumeko
