// The print command offscreen, on the recording printers of the test host: the "Print" dialog's
// ranges, spins, numbering and copies by control number, the progress window, the paper-turn
// prompt and the stop button in the middle of a job.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QLabel>
#include <QMainWindow>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/headless.h"
#include "app/print_job_ui.h"
#include "dialogs/field_text.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"
#include "job/composer.h"
#include "testsupport/qt_test_support.h"

namespace lumeko {
namespace {

using test::Control;
using test::TestDialogHost;
using Kind = RecordedOp::Kind;

// Sheets of five lines: "s1 line 1" ... so that every sheet's text tells where it came from.
std::string Sheets(int sheets) {
    // The fixture sets Length to 5, so Sheets(10) is 50 lines on ten sheets. Documents recognises
    // body rows by the word "line" and keeps what stands before the first space, here "s1", "s2"
    // and so on.
    std::string text;
    for (int s = 1; s <= sheets; ++s)
        for (int l = 1; l <= 5; ++l) text += "s" + std::to_string(s) + " line " + std::to_string(l) + "\n";
    return text;
}

// One printed document as the recording printers saw it: the first body row of each sheet
// ("" for a sheet without rows).
struct Document {
    std::vector<std::string> sheets;
    // Set by EndDoc, but not on a document already aborted, so at most one of ended and aborted
    // comes out true when the abort is recorded first.
    bool ended = false;
    bool aborted = false;
};

// Replays the recorded operations in order. StartDoc opens a new entry, and pages, text and
// endings that follow belong to the last one. Operations ahead of the first StartDoc are passed
// over.
std::vector<Document> Documents(const std::vector<RecordedOp>& ops) {
    std::vector<Document> docs;
    bool inSheet = false;
    for (const RecordedOp& op : ops) {
        switch (op.kind) {
            case Kind::StartDoc: docs.emplace_back(); break;
            case Kind::StartPage:
                // The new sheet starts as "", and stays so when no body row follows; that is how a
                // blank back shows in the results.
                if (!docs.empty()) docs.back().sheets.emplace_back();
                inSheet = true;
                break;
            case Kind::EndPage: inSheet = false; break;
            case Kind::EndDoc:
                // Ending a document that was cancelled sends nothing.
                if (!docs.empty() && !docs.back().aborted) docs.back().ended = true;
                break;
            case Kind::AbortDoc:
                if (!docs.empty()) docs.back().aborted = true;
                break;
            case Kind::Text:
                if (inSheet && !docs.empty() && !docs.back().sheets.empty() &&
                    docs.back().sheets.back().empty() && op.text.find("line") != std::string::npos)
                    docs.back().sheets.back() = op.text.substr(0, op.text.find(' '));
                break;
            default: break;
        }
    }
    return docs;
}

// The starting point of the tests: a document of ten sheets with page 4 as the current one. A
// range up to the current page (1 to 4), from it on (4 to 10) and the page alone (4 to 4)
// therefore all look different.
class PrintJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        Context& c = host.context();
        c.style.work.Length = 5;
        host.OpenDocument("doc.txt", Sheets(10));
        // Counted after Length is set, since the count depends on it: 50 lines at five a sheet
        // make the ten pages asserted below.
        CountPages(c, c.shell.CurrentFile);
        ASSERT_EQ(c.shell.PageCount, 10);
        c.shell.CurrentPage = 4;
    }

    // Covers everything recorded since the fixture was made. A test that runs several jobs has to
    // remember the earlier count, or cut the operations, to see one job alone.
    std::vector<Document> Printed() { return Documents(host.printers.Recorded()); }

    TestDialogHost host;
};

TEST_F(PrintJobTest, OkSetsTheRangeFromTheKindWithTheCurrentAndLastPage) {
    // from and to are typed for radio 708 alone; for the others they stay empty and the wanted
    // range comes from the current page 4 and the last page 10.
    struct Case {
        int radio;
        const char* from;
        const char* to;
        int32_t wantFrom, wantTo;
    } cases[] = {
        {704, "", "", 1, 10}, {705, "", "", 4, 4}, {706, "", "", 1, 4}, {707, "", "", 4, 10},
        {708, "3", "8", 3, 8},
        // Fields are not compared with the document.
        {708, "12", "3", 12, 3}, {708, "-2", "x", -2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "radio " << k.radio << " " << k.from << ".." << k.to);
        Context& c = host.context();
        PrintDialog dialog(c);
        dialog.show();
        Control<QRadioButton>(&dialog, k.radio)->click();
        // The kind is stored by the click itself, before OK: 704 is kind 0 and 708 is kind 4.
        EXPECT_EQ(c.print.RangeKind, k.radio - 704);
        if (k.radio == 708) {
            Control<QLineEdit>(&dialog, 702)->setText(k.from);
            Control<QLineEdit>(&dialog, 703)->setText(k.to);
        } else {
            // With the other kinds the fields stay blank; the range they stand for reaches the
            // settings when OK is pressed.
            EXPECT_TRUE(Control<QLineEdit>(&dialog, 702)->text().isEmpty());
            EXPECT_TRUE(Control<QLineEdit>(&dialog, 703)->text().isEmpty());
        }
        Control<QPushButton>(&dialog, 1)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // OK takes the fields as typed: 12 to 3 stays reversed, -2 stays negative and "x" reads as
        // 0. Code that uses the range cannot count on from being at most to.
        EXPECT_EQ(c.print.FromPage, k.wantFrom);
        EXPECT_EQ(c.print.ToPage, k.wantTo);
    }
    // Opening with kind 4 shows the stored range and checks its button.
    PrintDialog again(host.context());
    // The last case left kind 4 and the range -2 to 0 in the shared context, and a newly built
    // dialog picks them up from there.
    EXPECT_TRUE(Control<QRadioButton>(&again, 708)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(&again, 702)->text(), "-2");
    EXPECT_EQ(Control<QLineEdit>(&again, 703)->text(), "0");
    EXPECT_EQ(again.windowTitle(), QString::fromUtf8("印刷 - ") + QString::fromStdString(host.context().shell.CurrentFile));
}

TEST_F(PrintJobTest, SpinsStepTheStoredValuesAndKeepTheRangeInOrder) {
    Context& c = host.context();
    c.print.RangeKind = 4;
    c.print.FromPage = c.print.ToPage = 5;
    c.print.Copies = 1;
    PrintDialog dialog(c);
    dialog.show();
    auto press = [&](int spin, bool up) {
        // Pressing a scroll bar's up arrow is a step that subtracts from the bar's value, while
        // for the dialog the same press means one more. Hence Sub stands for up here.
        Control<QScrollBar>(&dialog, spin)->triggerAction(up ? QAbstractSlider::SliderSingleStepSub
                                                              : QAbstractSlider::SliderSingleStepAdd);
    };
    auto field = [&](int number) { return Control<QLineEdit>(&dialog, number)->text().toStdString(); };
    // The spin works on the stored value, not on what the field holds.
    Control<QLineEdit>(&dialog, 702)->setText("40");
    // The stored first page is 5, so one press makes 6, and the 40 typed above is overwritten
    // without being read.
    press(1061, true);
    EXPECT_EQ(c.print.FromPage, 6);
    EXPECT_EQ(c.print.ToPage, 6);  // follows FromPage upward
    EXPECT_EQ(field(702), "6");
    EXPECT_EQ(field(703), "6");
    // Last page 6 becomes 5, which would fall below first page 6, so the first page is drawn down
    // with it.
    press(1023, false);
    EXPECT_EQ(c.print.ToPage, 5);
    EXPECT_EQ(c.print.FromPage, 5);  // follows ToPage downward
    EXPECT_EQ(field(702), "5");
    // Raising the last page from 5 to 6 keeps the range in order, so this time the first page
    // stays at 5.
    press(1023, true);
    EXPECT_EQ(c.print.ToPage, 6);
    EXPECT_EQ(c.print.FromPage, 5);
    // Copies never go below 1 by the spin; the first page number has no bounds.
    press(1030, false);
    EXPECT_EQ(c.print.Copies, 1);
    EXPECT_EQ(field(709), "1");
    // From 1, two presses up make 3, which the field shows at once.
    press(1030, true);
    press(1030, true);
    EXPECT_EQ(field(709), "3");
    // Two presses down end at -1, passing 0 on the way without stopping there.
    press(1026, false);
    press(1026, false);
    EXPECT_EQ(c.print.FirstPageNumber, -1);
    EXPECT_EQ(field(701), "-1");
    // With another kind the range spins do nothing.
    Control<QRadioButton>(&dialog, 704)->click();
    press(1061, true);
    press(1023, false);
    EXPECT_EQ(c.print.FromPage, 5);
    EXPECT_EQ(c.print.ToPage, 6);
    EXPECT_TRUE(field(702).empty());
}

TEST_F(PrintJobTest, FirstPageNumberBelongsToTheDocumentOrToTheRange) {
    // The first number is 1 and the range starts at page 4. Numbered by document, page 4 keeps the
    // number 4 with either Fukurotoji value. Numbered within the range, the base is 1 without
    // Fukurotoji and -2 with it.
    struct Case {
        bool within;
        int fukurotoji;
        int32_t base;
    } cases[] = {{false, 0, 4}, {true, 0, 1}, {false, 1, 4}, {true, 1, -2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "within " << k.within << " fukurotoji " << k.fukurotoji);
        Context& c = host.context();
        c.style.work.Fukurotoji = k.fukurotoji;
        PrintDialog dialog(c);
        // Together with the fixture's current page 4 this makes the range 4 to 10.
        Control<QRadioButton>(&dialog, 707)->click();
        Control<QLineEdit>(&dialog, 701)->setText("1");
        Control<QCheckBox>(&dialog, 711)->setChecked(k.within);
        // The base is worked out when OK is pressed; the dialog need not be on the screen for
        // that.
        Control<QPushButton>(&dialog, 1)->click();
        EXPECT_EQ(c.print.PageNumberBase, k.base);
        EXPECT_EQ(c.print.NumberWithinRange, k.within);
    }
}

TEST_F(PrintJobTest, PrintedPageNumbersFollowTheBase) {
    Context& c = host.context();
    c.style.work.HeaderPrint = 1;
    // The header now consists of the page number alone, which makes it easy to pick out of the
    // recorded text below.
    SetFixedText(c.style.work.HeaderForm, "%p");
    for (bool within : {false, true}) {
        SCOPED_TRACE(within);
        // The recording goes on growing from one pass to the next, so each pass reads from where
        // the last one ended.
        const size_t before = host.printers.Recorded().size();
        // Must be arranged before RunPrintCommand, which does not return while its dialog is open.
        test::OnNextDialog([&](QDialog* dialog) {
            Control<QRadioButton>(dialog, 707)->click();
            Control<QLineEdit>(dialog, 701)->setText("1");
            Control<QCheckBox>(dialog, 711)->setChecked(within);
            Control<QPushButton>(dialog, 1)->click();
        });
        ASSERT_EQ(RunPrintCommand(host, nullptr, false), 0);
        std::vector<std::string> numbers;
        const auto& ops = host.printers.Recorded();
        for (size_t i = before; i < ops.size(); ++i)
            if (ops[i].kind == Kind::Text && !ops[i].text.empty() &&
                std::all_of(ops[i].text.begin(), ops[i].text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                numbers.push_back(ops[i].text);
        // Pages 4 to 10 are seven sheets: 1 to 7 when numbering starts with the range, 4 to 10
        // when it starts with the document.
        const std::vector<std::string> want =
            within ? std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}
                   : std::vector<std::string>{"4", "5", "6", "7", "8", "9", "10"};
        EXPECT_EQ(numbers, want);
    }
}

TEST_F(PrintJobTest, APrinterWithoutCopiesForcesCollation) {
    Context& c = host.context();
    c.print.Collate = false;
    // The PDF printer makes no copies: the box is checked and stays so.
    test::OnNextDialog([&](QDialog* dialog) {
        QCheckBox* collate = Control<QCheckBox>(dialog, 1067);
        EXPECT_TRUE(collate->isChecked());
        // The click would normally clear the box; it has to come back checked, because this
        // printer can't repeat pages by itself.
        collate->click();
        EXPECT_TRUE(collate->isChecked());
        Control<QLineEdit>(dialog, 709)->setText("3");
        Control<QPushButton>(dialog, 1)->click();
    });
    ASSERT_EQ(RunPrintCommand(host, nullptr, false), 0);
    std::vector<Document> docs = Printed();
    // Three copies are three complete documents of ten sheets, sent one after another.
    ASSERT_EQ(docs.size(), 3u);
    for (const Document& d : docs) {
        EXPECT_EQ(d.sheets.size(), 10u);
        EXPECT_TRUE(d.ended);
    }
    // The printer is asked for a single copy, since the job already repeats the document; asking
    // for 3 here would ask for nine.
    EXPECT_EQ(host.printers.CreatedWith().back().dmCopies, 1);

    // A printer that makes copies: without collation one document, the copies asked of it.
    FakePrinterService::Printer copier;
    copier.name = "Copier";
    copier.maxCopies = 99;
    host.printers.AddPrinter(copier);
    // The device and the printer settings each carry the printer's name, so both are changed to
    // the new one.
    c.device.DeviceName = "Copier";
    c.printerSettings.dmDeviceName = "Copier";
    const size_t before = host.printers.Recorded().size();
    test::OnNextDialog([&](QDialog* dialog) {
        QCheckBox* collate = Control<QCheckBox>(dialog, 1067);
        EXPECT_TRUE(collate->isEnabled());
        collate->setChecked(false);
        Control<QPushButton>(dialog, 1)->click();
    });
    ASSERT_EQ(RunPrintCommand(host, nullptr, false), 0);
    // Cuts off the three documents of the first job, so that the count below is about the copier
    // alone.
    std::vector<RecordedOp> later(host.printers.Recorded().begin() + long(before), host.printers.Recorded().end());
    EXPECT_EQ(Documents(later).size(), 1u);
    // No number is typed in this dialog: the 3 was stored by the first one. One document with
    // three copies asked of the printer makes the same number of sets as before.
    EXPECT_EQ(host.printers.CreatedWith().back().dmCopies, 3);
}

// A layout wider than the paper: before anything is printed (with the dialog, and without it
// as quick mode and drop printing run), the question says how far and which way, and its three
// answers print as laid out, fit the layout to the paper first, or print nothing.
TEST_F(PrintJobTest, OverflowQuestionGoesOnFitsOrCancels) {
    Context& c = host.context();
    // Kept aside because answering No changes the working style; each round starts again from this
    // copy.
    const StyleValues laidOut = c.style.work;
    for (bool skipDialog : {false, true}) {
        for (Answer answer : {Answer::Yes, Answer::No, Answer::Cancel}) {
            SCOPED_TRACE(testing::Message() << "skip dialog " << skipDialog << " answer " << int(answer));
            c.style.work = laidOut;
            c.style.work.Width = 150;  // about 290 mm of text on a 210 mm sheet
            // The fonts follow from the style's values, so they are rebuilt after the width
            // changes; the pages are then counted for the new layout, and only after that is the
            // overflow measured.
            RebuildStyleFonts(c.device, c.style.work);
            host.Recount();
            const Overflow before = LayoutOverflow(c);
            ASSERT_GT(before.right, 0);
            EXPECT_EQ(before.bottom, 0);
            host.ui.asked.clear();
            host.ui.askedLabels.clear();
            host.ui.answers = {answer};
            const size_t printedBefore = Printed().size();
            // The question comes ahead of the "Print" dialog. After Cancel no dialog opens, so no
            // script is set up for one, which would otherwise be left waiting for a later dialog.
            if (!skipDialog && answer != Answer::Cancel)
                test::OnNextDialog([](QDialog* dialog) { Control<QPushButton>(dialog, 1)->click(); });
            const int result = RunPrintCommand(host, nullptr, skipDialog);

            ASSERT_GE(host.ui.asked.size(), 1u);
            // The expected text is built from the overflow measured before the run, since fitting
            // the layout brings that measure to 0.
            EXPECT_EQ(host.ui.asked[0].text, OverflowQuestion(before.right, 0));
            EXPECT_NE(host.ui.asked[0].text.find("右に " + std::to_string(before.right) + " ミリ"), std::string::npos);
            EXPECT_EQ(host.ui.asked[0].buttons, Buttons::YesNoCancel);
            ASSERT_EQ(host.ui.askedLabels.size(), 1u);
            EXPECT_EQ(host.ui.askedLabels[0], (std::vector<std::string>{"このまま印刷", "用紙に合わせる", "ｷｬﾝｾﾙ"}));
            const std::vector<Document> docs = Printed();
            if (answer == Answer::Cancel) {
                EXPECT_EQ(result, 1);
                // The document count is the same as before: the job ends before a document is
                // begun.
                EXPECT_EQ(docs.size(), printedBefore);
                EXPECT_EQ(c.style.work.TextFont.lfHeight, laidOut.TextFont.lfHeight);
                continue;
            }
            EXPECT_EQ(result, 0);
            ASSERT_EQ(docs.size(), printedBefore + 1);
            if (answer == Answer::Yes) {
                // Printing as laid out leaves the style alone, so the text still runs off the
                // paper.
                EXPECT_EQ(c.style.work.TextFont.lfHeight, laidOut.TextFont.lfHeight);
            } else {
                // Fitted: a smaller font, all of it on the paper, the style marked as changed.
                EXPECT_GT(c.style.work.TextFont.lfHeight, laidOut.TextFont.lfHeight);
                const Overflow after = LayoutOverflow(c);
                EXPECT_EQ(after.right, 0);
                EXPECT_EQ(after.bottom, 0);
                EXPECT_TRUE(StyleChanged(c.style));
                // PageCount is read after the run because fitting counts the pages again; the
                // printed sheets have to agree with the new count.
                EXPECT_EQ(docs.back().sheets.size(), size_t(c.shell.PageCount));
            }
        }
    }
    // A layout that fits asks nothing.
    c.style.work = laidOut;
    // Putting the style back is not enough: the fonts still belong to the last round until they
    // are rebuilt.
    RebuildStyleFonts(c.device, c.style.work);
    host.ui.asked.clear();
    ASSERT_EQ(RunPrintCommand(host, nullptr, true), 0);
    EXPECT_TRUE(host.ui.asked.empty());
}

// pdftotext's text of a PDF ("" when it cannot be read).
std::string PdfText(const std::string& pdf) {
    QProcess p;
    p.start("pdftotext", {QString::fromStdString(pdf), "-"});
    // A tool that fails to start, takes over 60 seconds or ends with an error gives "", so the
    // callers find none of their marks.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return "";
    return p.readAllStandardOutput().toStdString();
}

// Where each of `marks` first occurs in `text`, searching on from the last one found; npos
// for one missing.
std::vector<size_t> InOrder(const std::string& text, const std::vector<std::string>& marks) {
    std::vector<size_t> at;
    size_t from = 0;
    for (const std::string& m : marks) {
        const size_t i = text.find(m, from);
        at.push_back(i);
        if (i != std::string::npos) from = i + m.size();
    }
    return at;
}

// The PDF printer from the window: the save dialog suggests the document's name with ".pdf" in
// the document's folder and then in the folder last chosen; a double-sided job of two copies
// is one PDF in reading order with no paper to turn; the window is told where it went; an
// existing file is replaced only after the question says yes.
TEST_F(PrintJobTest, PdfPrinterAsksWhereToSaveWritesOneFileAndSaysWhereItWent) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
    Context& c = host.context();
    // Wraps the host's recording printers and lives in this test alone, which is why the context
    // gets its own printers back at the end.
    ReportingPrinterService reporting(host.printers);
    c.printers = &reporting;
    ASSERT_TRUE(IsPdfPrinterName(c.device.DeviceName));
    host.OpenDocument("five.txt", Sheets(5));
    c.style.work.DoubleSide = 1;
    const std::string folder = host.Folder() + "/out";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string target = folder + "/five.pdf";
    std::vector<std::string> suggested;
    // The answers the chooser will give, one a call. When they have run out it returns nothing, as
    // a user pressing Cancel would.
    std::deque<std::optional<std::string>> choices = {target};
    // The function holds references to suggested and choices, so it is taken out again before the
    // test ends and these go away.
    SetPdfFileChooser([&](const std::string& s) {
        suggested.push_back(s);
        std::optional<std::string> chosen = choices.empty() ? std::nullopt : choices.front();
        if (!choices.empty()) choices.pop_front();
        return chosen;
    });
    auto printTwoCopies = [&] {
        test::OnNextDialog([](QDialog* dialog) {
            Control<QLineEdit>(dialog, 709)->setText("2");
            Control<QPushButton>(dialog, 1)->click();
        });
        return RunPrintCommand(host, nullptr, false);
    };

    ASSERT_EQ(printTwoCopies(), 0);
    // The suffix is added to the whole name, giving "five.txt.pdf"; the script chooses "five.pdf"
    // instead, so the two paths can be told apart below.
    EXPECT_EQ(suggested, (std::vector<std::string>{host.Folder() + "/five.txt.pdf"}));
    EXPECT_EQ(c.app.PdfFileDir, folder);
    EXPECT_EQ(host.pdfWritten, (std::vector<std::string>{target}));
    EXPECT_TRUE(host.ui.asked.empty());  // no paper to turn
    const std::string text = PdfText(target);
    std::vector<std::string> marks;
    // Two copies of five sheets make ten marks: s1 to s5, then s1 to s5 again. Odd sheets ahead of
    // even ones, or uncollated copies, would break this order.
    for (int copy = 0; copy < 2; ++copy)
        for (int sheet = 1; sheet <= 5; ++sheet) marks.push_back("s" + std::to_string(sheet) + " line 1");
    for (size_t at : InOrder(text, marks)) EXPECT_NE(at, std::string::npos) << text;
    // Hidden files count too, so a leftover work file with a leading dot would show.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // Again: the folder chosen last is suggested; the existing file is kept when the answer is
    // no (the dialog comes back, and is cancelled: nothing printed) ...
    const auto written = std::filesystem::last_write_time(target);
    suggested.clear();
    // The first choice meets the existing file and is refused; the chooser is then called again,
    // and its empty answer cancels the job, hence the result 1.
    choices = {target, std::nullopt};
    host.ui.answers = {Answer::No};
    EXPECT_EQ(printTwoCopies(), 1);
    ASSERT_EQ(host.ui.asked.size(), 1u);
    EXPECT_EQ(host.ui.asked[0].text, "「" + target + "」は既にあります。\n置き換えますか？");
    EXPECT_EQ(host.ui.asked[0].buttons, Buttons::YesNo);
    // The second suggestion is the refused path itself, so the user can alter the name without
    // starting over.
    EXPECT_EQ(suggested, (std::vector<std::string>{folder + "/five.txt.pdf", target}));
    EXPECT_EQ(std::filesystem::last_write_time(target), written);
    EXPECT_EQ(host.pdfWritten.size(), 1u);

    // ... and replaced when it is yes.
    choices = {target};
    host.ui.asked.clear();
    host.ui.answers = {Answer::Yes};
    // Both settings are still in force from the runs above: double-sided is turned off here, and
    // the copies are typed back to 1 in the dialog.
    c.style.work.DoubleSide = 0;
    test::OnNextDialog([](QDialog* dialog) {
        Control<QLineEdit>(dialog, 709)->setText("1");
        Control<QPushButton>(dialog, 1)->click();
    });
    ASSERT_EQ(RunPrintCommand(host, nullptr, false), 0);
    EXPECT_EQ(host.pdfWritten.size(), 2u);
    const std::string again = PdfText(target);
    // In a text with one copy the second search starts after the first hit and finds nothing,
    // which also shows that the old two-copy file is gone.
    EXPECT_EQ(InOrder(again, {"s1 line 1", "s1 line 1"})[1], std::string::npos) << "one copy now";
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // Quick mode asks nothing: a fresh name in the remembered folder.
    host.pdfWritten.clear();
    suggested.clear();
    // With skipDialog the chooser isn't called. The name "five.txt.pdf" is still free in the
    // folder, because the earlier runs wrote to "five.pdf".
    ASSERT_EQ(RunPrintCommand(host, nullptr, true), 0);
    EXPECT_TRUE(suggested.empty());
    EXPECT_EQ(host.pdfWritten, (std::vector<std::string>{folder + "/five.txt.pdf"}));
    // Taken out because the function refers to this test's local variables; left in place, a later
    // print would reach into variables that no longer exist.
    SetPdfFileChooser(nullptr);
    c.printers = &host.printers;
}

TEST_F(PrintJobTest, DoubleSidedPrintsOddThenEvenWithABlankBack) {
    Context& c = host.context();
    host.OpenDocument("five.txt", Sheets(5));
    c.style.work.DoubleSide = 1;
    ASSERT_EQ(RunPrintCommand(host, nullptr, true), 0);
    std::vector<Document> docs = Printed();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].sheets, (std::vector<std::string>{"s1", "s3", "s5"}));
    // Sheet 5 has no back in the document; the empty page makes the second run as long as the
    // first, three pages each.
    EXPECT_EQ(docs[1].sheets, (std::vector<std::string>{"s2", "s4", ""}));
    ASSERT_EQ(host.ui.asked.size(), 1u);
    EXPECT_EQ(host.ui.asked[0].text, "用紙を反転させてください");
    EXPECT_EQ(host.ui.asked[0].caption, "Lumeko");
    // One beep for the one prompt, which stands between the two runs.
    EXPECT_EQ(host.ui.beeps, (std::vector<Sound>{Sound::Information}));
}

TEST_F(PrintJobTest, CancellingThePaperTurnEndsTheJobAfterTheFirstSide) {
    Context& c = host.context();
    host.OpenDocument("five.txt", Sheets(5));
    c.style.work.DoubleSide = 1;
    c.print.Copies = 2;
    // One answer for each copy's prompt, used in this order: the first copy is cut short, the
    // second goes through.
    host.ui.answers = {Answer::Cancel, Answer::Ok};
    // Leaving out a second side is not a stopped job: the result is 0 and the next copy is still
    // printed.
    ASSERT_EQ(RunPrintCommand(host, nullptr, true), 0);
    std::vector<Document> docs = Printed();
    // Each copy asks; the first copy's second side is left out, the second copy's printed.
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[0].sheets, (std::vector<std::string>{"s1", "s3", "s5"}));
    EXPECT_EQ(docs[1].sheets, (std::vector<std::string>{"s1", "s3", "s5"}));
    EXPECT_EQ(docs[2].sheets, (std::vector<std::string>{"s2", "s4", ""}));
    EXPECT_EQ(host.ui.asked.size(), 2u);
}

// Clicks the progress window's stop button once the job pumps events.
void ClickStopWhenPrinting() {
    // Has to be called before RunPrintCommand. A zero timer waits for the next event processing,
    // which happens inside the job. It fires once, so a job that goes on after the question is not
    // stopped again.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "PrintStop" && w->isVisible())
                if (auto* stop = Find<QPushButton>(w, 710)) stop->click();
    });
}

TEST_F(PrintJobTest, StopConfirmedDropsTheDocumentAndTheCopiesAfterIt) {
    Context& c = host.context();
    c.print.Copies = 2;
    host.ui.answers = {Answer::Ok};
    ClickStopWhenPrinting();
    EXPECT_EQ(RunPrintCommand(host, nullptr, true), 1);
    std::vector<Document> docs = Printed();
    // Two copies were asked for, yet there is a single document: the second one was not even
    // started.
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(docs[0].aborted);
    EXPECT_FALSE(docs[0].ended);
    // Fewer than the ten sheets: the stop took effect in the middle of the document.
    EXPECT_LT(docs[0].sheets.size(), 10u);
    ASSERT_EQ(host.ui.asked.size(), 1u);
    EXPECT_EQ(host.ui.asked[0].text, "印刷を中止します");
    EXPECT_EQ(host.ui.asked[0].icon, MessageIcon::Information);
    // The stop flag has to be down again when the command returns, or it would still be set for
    // the next job.
    EXPECT_FALSE(c.print.AbortPrinting);
    EXPECT_EQ(c.ProgressWindow, nullptr);
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "PrintStop");
}

// The test host with a main window of its own.
class WindowHost final : public DialogHost {
public:
    // Keeps a reference, so the inner host must outlive this object; the fixture's host does.
    explicit WindowHost(TestDialogHost& inner) : inner_(inner) {}
    Context& context() override { return inner_.context(); }
    SettingsStore& store() override { return inner_.store(); }
    const StyleLoadHooks& loadHooks() override { return inner_.loadHooks(); }
    // The one answer of its own. The rest goes to the inner host, so the job uses the same context
    // and recording as the fixture and Printed() sees it.
    QWidget* window() override { return &main; }
    void RefreshPreview() override { inner_.RefreshPreview(); }
    void Recount() override { inner_.Recount(); }
    void UpdateTitle() override { inner_.UpdateTitle(); }
    void ShowHelp(int topic) override { inner_.ShowHelp(topic); }
    int NotBuilt(std::string_view what) override { return inner_.NotBuilt(what); }
    QMainWindow main;

private:
    TestDialogHost& inner_;
};

// While the job runs the main window takes no input but its progress window does: the stop
// button works, and the main window is enabled again afterwards.
TEST_F(PrintJobTest, TheMainWindowWaitsWhileTheStopButtonWorks) {
    WindowHost windowed(host);
    windowed.main.show();
    host.ui.answers = {Answer::Ok};
    // Both start with the opposite of what is expected, so the test fails if the timer's code
    // never gets to run.
    bool mainEnabled = true, stopEnabled = false;
    QTimer::singleShot(0, [&] {
        // Read while the job is running; after RunPrintCommand has returned the window is enabled
        // again and would tell nothing.
        mainEnabled = windowed.main.isEnabled();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "PrintStop" && w->isVisible())
                if (auto* stop = Find<QPushButton>(w, 710)) {
                    // A button is usable only when the window around it is enabled as well, so
                    // both are looked at before the click.
                    stopEnabled = stop->isEnabled() && w->isEnabled();
                    stop->click();
                }
    });
    EXPECT_EQ(RunPrintCommand(windowed, nullptr, true), 1);
    EXPECT_FALSE(mainEnabled);
    EXPECT_TRUE(stopEnabled);
    EXPECT_TRUE(windowed.main.isEnabled());
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_TRUE(Printed()[0].aborted);
}

TEST_F(PrintJobTest, StopCancelledInTheConfirmationPrintsOn) {
    host.context().print.Copies = 2;
    host.ui.answers = {Answer::Cancel};
    ClickStopWhenPrinting();
    // The question interrupts the job without ending it: the result is 0 and both copies come out
    // with their ten sheets.
    EXPECT_EQ(RunPrintCommand(host, nullptr, true), 0);
    std::vector<Document> docs = Printed();
    ASSERT_EQ(docs.size(), 2u);
    for (const Document& d : docs) {
        EXPECT_TRUE(d.ended);
        EXPECT_FALSE(d.aborted);
        EXPECT_EQ(d.sheets.size(), 10u);
    }
    // The click comes once, during the first copy, so the second one runs without a question.
    EXPECT_EQ(host.ui.asked.size(), 1u);
}

TEST_F(PrintJobTest, NothingPrintsWithoutAFileOrCopiesOrAfterCancel) {
    Context& c = host.context();
    // With zero copies there is nothing to do, and the command counts that as a job run to its
    // end: 0, not 1.
    c.print.Copies = 0;
    EXPECT_EQ(RunPrintCommand(host, nullptr, true), 0);
    EXPECT_TRUE(Printed().empty());

    c.print.Copies = 1;
    test::OnNextDialog([](QDialog* dialog) {
        // Help leaves the dialog open, which is why button 2 can still be pressed after it.
        Control<QPushButton>(dialog, 9)->click();
        Control<QPushButton>(dialog, 2)->click();
    });
    EXPECT_EQ(RunPrintCommand(host, nullptr, false), 1);
    EXPECT_TRUE(c.print.PrintCancelled);
    EXPECT_EQ(host.helpTopics, (std::vector<int>{992}));
    EXPECT_TRUE(Printed().empty());

    c.shell.CurrentFile = host.Folder() + "/missing.txt";
    EXPECT_EQ(RunPrintCommand(host, nullptr, true), 1);
    EXPECT_TRUE(Printed().empty());
    // The one message comes from the missing file; neither the job without copies nor the
    // cancelled dialog said anything.
    ASSERT_EQ(host.ui.asked.size(), 1u);
    EXPECT_EQ(host.ui.asked[0].text, "ファイルがオープンできません\nそのようなファイルはありません。");
    EXPECT_EQ(host.ui.asked[0].caption, "Lumeko エラー");
    EXPECT_EQ(host.ui.asked[0].icon, MessageIcon::Warning);
}

TEST_F(PrintJobTest, ProgressWindowNamesTheSideAndFollowsTheRows) {
    Context& c = host.context();
    // Built directly, without a job and without being shown: the state a job would set is written
    // into the context by hand and the commands are sent from here.
    PrintStopWindow window(c, nullptr);
    const QString path = QString::fromStdString(c.shell.CurrentFile);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("読込み中 - ") + path);
    EXPECT_EQ(Control<QLabel>(&window, 4018)->text(), "Page 1 / 1");
    const int w = window.width(), h = window.height();
    // The division comes first, so the bar keeps to whole tenths: a width of 305 gives a left edge
    // of 30 and a right edge of 270, not 274. QRect takes the two points as corners that belong to
    // the rectangle.
    EXPECT_EQ(window.BarRect(), QRect(QPoint(w / 10, h / 10 * 4), QPoint(w / 10 * 9, h / 10 * 6)));

    // The prefix depends on both values: no DoubleSide gives none, 1 with parity 1 the odd pages,
    // 2 with parity 0 the even ones.
    struct Side {
        int doubleSide, parity;
        const char* prefix;
    } sides[] = {{0, 0, ""}, {1, 1, "奇数ページ"}, {2, 0, "偶数ページ"}};
    for (const Side& side : sides) {
        c.style.work.DoubleSide = side.doubleSide;
        c.composer.PassParity = side.parity;
        window.Command(kProgressPassStart);
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(side.prefix) + QString::fromUtf8("印刷中 - ") + path);
        // The start of a pass empties the bar, so that each side begins from the left.
        EXPECT_EQ(window.BarFill(), window.BarRect().left());
    }
    c.shell.LineCount = 50;
    c.composer.SheetNumber = 3;
    // Row 25 of 50 puts the bar's edge halfway. The page text takes sheet 3 from the composer and
    // the 10 from the page count.
    c.rows.logicalLineNumber = 25;
    window.Command(kProgressRowDone);
    EXPECT_EQ(Control<QLabel>(&window, 4018)->text(), "  Page 3 / 10  ");
    const QRect bar = window.BarRect();
    // Multiplied before dividing: in whole numbers 25 / 50 alone would be 0.
    EXPECT_EQ(window.BarFill(), bar.left() + (bar.right() - bar.left()) * 25 / 50);
}

// The window as the screen shows it: a screenshot under X, the widgets' own rendering
// elsewhere; kept as artefacts/NAME.png.
QImage Shot(QWidget& window, const std::string& name) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QPixmap pixmap;
    // Under X the screen itself is read; where that gives no picture, or on another platform, the
    // window draws itself into one.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window.screen())
        pixmap = window.screen()->grabWindow(window.winId());
    if (pixmap.isNull()) pixmap = window.grab();
    // A format without transparency, so that the pixels can be compared with plain colours.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QString::fromStdString(test::ArtefactPath(name + ".png")));
    return image;
}

TEST_F(PrintJobTest, ScreensOfTheDialogAndTheProgressWindow) {
    Context& c = host.context();
    c.print.RangeKind = 4;
    c.print.FromPage = 2;
    c.print.ToPage = 7;
    c.print.Copies = 2;
    // Makes the dialog force collation, which is checked further down.
    c.print.PrinterMakesCopies = false;
    PrintDialog dialog(c);
    dialog.show();
    const QImage shot = Shot(dialog, "print-dialog");
    // On a scaled screen the picture has more pixels than the window has units. At a ratio of 2 a
    // control at (10, 20) is looked for at (20, 40).
    const qreal ratio = shot.width() / qreal(dialog.width());
    // Every labelled control is drawn with its text.
    for (int number : {704, 705, 706, 707, 708, 711, 1, 2, 9}) {
        QWidget* control = Control<QWidget>(&dialog, number);
        const QRect area(control->mapTo(&dialog, QPoint(0, 0)) * ratio, control->size() * ratio);
        // An area with little ink would mean a label that was not drawn; the limit of 20 asks for
        // some text, not for its exact shape.
        EXPECT_GT(test::InkCount(shot, area), 20) << "control " << number;
    }
    EXPECT_EQ(Control<QLineEdit>(&dialog, 702)->text(), "2");
    // Collation forced on shows checked and greyed.
    EXPECT_TRUE(Control<QCheckBox>(&dialog, 1067)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&dialog, 1067)->isEnabled());

    PrintStopWindow window(c, nullptr);
    window.show();
    c.ProgressWindow = reinterpret_cast<ProgressListener*>(&window);  // only tested for being set
    c.shell.LineCount = 40;
    c.composer.SheetNumber = 5;
    c.rows.logicalLineNumber = 20;
    window.Command(kProgressRowDone);
    const QImage progress = Shot(window, "print-progress");
    // Cleared while the window still exists, so that the context isn't left pointing at it.
    c.ProgressWindow = nullptr;
    const qreal r = progress.width() / qreal(window.width());
    const QRect bar = window.BarRect();
    // Row 20 of 40 fills half the bar. The two points lie at a quarter and at three quarters of
    // its width, well away from the edge between them, so rounding cannot change their colour.
    const QPoint filled((bar.left() + bar.width() / 4) * r, bar.center().y() * r);
    const QPoint empty((bar.left() + bar.width() * 3 / 4) * r, bar.center().y() * r);
    EXPECT_EQ(QColor(progress.pixel(filled)), QColor(130, 130, 255));
    EXPECT_EQ(QColor(progress.pixel(empty)), QColor(Qt::white));
    // The page text is centred above the bar.
    QLabel* text = Control<QLabel>(&window, 4018);
    EXPECT_EQ(text->text(), "  Page 5 / 10  ");
    const QRect textArea(text->mapTo(&window, QPoint(0, 0)) * r, text->size() * r);
    EXPECT_GT(test::InkCount(progress, textArea), 20);
}

}  // namespace
}  // namespace lumeko
