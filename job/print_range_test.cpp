// The range of a job without the print dialog: as the dialog's OK sets it, after a fresh count,
// so that an all-pages double-sided job gets the blank back of its last odd sheet.
#include "job/print_range.h"

#include <gtest/gtest.h>

#include <string>

#include "job/passes.h"
#include "model/style_fields.h"
#include "testsupport/pdf_job_fixture.h"

namespace lumeko {
namespace {

class PrintRangeTest : public test::PdfJobTest {
protected:
    PrintRangeTest() : PdfJobTest("lumeko-range") {}
    void SetUp() override {
        PdfJobTest::SetUp();
        ASSERT_EQ(SetStyleValueFromText(c.style.work, "Length", "1"), "");
        c.shell.CurrentFile = dir.Write("doc.txt", "s1\ns2\ns3\ns4\ns5\n");
        NewPrinter();
    }
};

TEST_F(PrintRangeTest, RangeAsTheDialogSetsIt) {
    struct Case {
        int kind, from, to, current;
        int wantFrom, wantTo, wantBase;
    } cases[] = {
        {0, 1, 1, 2, 1, 5, 1},  // all pages: the count's last sheet, not what was left
        {1, 1, 1, 3, 3, 3, 3},
        {2, 9, 9, 3, 1, 3, 1},
        {3, 1, 1, 4, 4, 5, 4},
        {4, 2, 4, 1, 2, 4, 2},  // a given range stays
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        c.print.RangeKind = k.kind;
        c.print.FromPage = k.from;
        c.print.ToPage = k.to;
        c.shell.CurrentPage = k.current;
        c.shell.PageCount = 1;  // stale: the function counts
        PrepareRangeWithoutDialog(c);
        EXPECT_EQ(c.shell.PageCount, 5);
        EXPECT_EQ(c.print.FromPage, k.wantFrom);
        EXPECT_EQ(c.print.ToPage, k.wantTo);
        EXPECT_EQ(c.print.PageNumberBase, k.wantBase);
    }
}

TEST_F(PrintRangeTest, AllPagesDoubleSidedGetsTheBlankBack) {
    ASSERT_EQ(SetStyleValueFromText(c.style.work, "DoubleSide", "1"), "");
    PrepareRangeWithoutDialog(c);
    test::RunToTheEnd listener;
    ASSERT_EQ(RunPrintJob(c, listener), 0);
    std::string layout;
    for (const RecordedOp& op : service.Recorded()) {
        if (op.kind == RecordedOp::Kind::StartPage) layout += "[";
        if (op.kind == RecordedOp::Kind::EndPage) layout += "]";
        if (op.kind == RecordedOp::Kind::EndDoc) layout += "|";
        if (op.kind == RecordedOp::Kind::Text) layout += op.text;
    }
    EXPECT_EQ(layout, "[s1][s3][s5]|[s2][s4][ ]|");
}

// The job's one count serves its range and its print pass: handed over, the print job counts
// no more (a count would set the sheet total again); a count of another document is not taken.
TEST_F(PrintRangeTest, TheJobPrintsWithTheCountItWasHanded) {
    const DocumentCount count = PrepareRangeWithoutDialog(c);
    EXPECT_EQ(count.path, c.shell.CurrentFile);
    EXPECT_TRUE(count.readable);
    EXPECT_EQ(count.sheets, 5);
    test::RunToTheEnd listener;
    c.shell.PageCount = 99;
    ASSERT_EQ(RunPrintJob(c, listener, &count), 0);
    EXPECT_EQ(c.shell.PageCount, 99);
    int sheets = 0;
    for (const RecordedOp& op : service.Recorded()) sheets += op.kind == RecordedOp::Kind::StartPage;
    EXPECT_EQ(sheets, 5);

    DocumentCount other = count;
    other.path = dir.Write("other.txt", "o1\n");
    ASSERT_EQ(RunPrintJob(c, listener, &other), 0);
    EXPECT_EQ(c.shell.PageCount, 5);
}

}  // namespace
}  // namespace lumeko
