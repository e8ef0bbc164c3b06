// The question about a layout off the paper as the main window meets it: a dropped file with
// DropPrint, and the print command in quick mode, ask before anything is printed.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>

#include "app/main_window.h"
#include "app/headless.h"
#include "app/print_job_ui.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"
#include "engine/geometry.h"

namespace lumeko {
namespace {

int Documents(const FakePrinterService& printers) {
    int docs = 0;
    for (const RecordedOp& op : printers.Recorded()) docs += op.kind == RecordedOp::Kind::StartDoc;
    return docs;
}

TEST(PrintOverflowWindowTest, DropPrintAndQuickPrintAskFirst) {
    test::TempDir home("lumeko-overflow");
    test::TempDir docs("lumeko-overflow-docs");
    test::ScriptedUi ui;
    FakePrinterService printers;
    Session session(home.Path(), ui, printers);
    session.LoadState();
    MainWindow w(session);
    w.show();
    Context& c = session.context;
    const StyleValues laidOut = c.style.work;
    c.style.work.Width = 150;  // about 290 mm of text on a 210 mm sheet
    RebuildStyleFonts(c.device, c.style.work);
    const std::string doc = docs.Write("wide.txt", "one\ntwo\n");
    c.options.DropPrint = 1;

    // Dropped on the open window: the question, then (fit chosen) the print dialog and the job.
    ui.answers = {Answer::No};
    test::OnNextDialog([](QDialog* dialog) { test::ClickControl(dialog, 1); });
    w.DropFile(doc);
    ASSERT_FALSE(ui.asked.empty());
    EXPECT_NE(ui.asked[0].text.find("右に "), std::string::npos) << ui.asked[0].text;
    EXPECT_EQ(ui.askedLabels[0], (std::vector<std::string>{"このまま印刷", "用紙に合わせる", "ｷｬﾝｾﾙ"}));
    EXPECT_EQ(Documents(printers), 1);
    EXPECT_EQ(LayoutOverflow(c).right, 0);  // fitted
    EXPECT_TRUE(StyleChanged(c.style));

    // Quick mode from the toolbar's print button: the question, and Cancel prints nothing.
    c.style.work = laidOut;
    c.style.work.Width = 150;
    RebuildStyleFonts(c.device, c.style.work);
    c.options.DropPrint = 0;
    c.options.QuickMode = 1;
    ui.asked.clear();
    ui.askedLabels.clear();
    ui.answers = {Answer::Cancel};
    w.Command(kCmdPrint);
    ASSERT_EQ(ui.asked.size(), 1u);
    EXPECT_EQ(Documents(printers), 1);
    // ... and go on prints as laid out.
    ui.answers = {Answer::Yes};
    w.Command(kCmdPrint);
    EXPECT_EQ(Documents(printers), 2);
    EXPECT_GT(LayoutOverflow(c).right, 0);
    c.options.QuickMode = 0;
    ui.answers = {Answer::No};  // the exit's question about the changed style: do not save
    w.Command(kCmdExit);
}

}  // namespace
}  // namespace lumeko
