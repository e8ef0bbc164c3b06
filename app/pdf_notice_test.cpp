// Where the PDF went, as the main window says it: the status bar's line with the path and the
// buttons that open the file or its folder, and the button that puts the line away.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QToolButton>

#include "app/main_window.h"
#include "app/pdf_notice.h"
#include "testsupport/test_dialog_host.h"

namespace lumeko {
namespace {

TEST(PdfNoticeTest, StatusBarSaysWhereThePdfWentAndOpensItOrItsFolder) {
    test::TempDir home("lumeko-notice");
    test::ScriptedUi ui;
    FakePrinterService printers;
    Session session(home.Path(), ui, printers);
    session.LoadState();
    MainWindow w(session);
    w.show();
    PdfNotice* notice = w.PdfWrittenNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(w.statusBar()->isVisible());

    std::vector<std::string> opened;
    notice->SetOpener([&](const std::string& path) { opened.push_back(path); });
    const std::string pdf = "/home/u/書類/memo.txt.pdf";
    w.ShowPdfWritten(pdf);
    EXPECT_TRUE(w.statusBar()->isVisible());
    EXPECT_EQ(notice->Text(), QString::fromUtf8("PDF を保存しました: /home/u/書類/memo.txt.pdf"));
    w.grab().save(QString::fromStdString(test::ArtefactPath("pdf-notice.png")));  // for a look
    notice->findChild<QToolButton*>("pdfOpen")->click();
    notice->findChild<QToolButton*>("pdfOpenFolder")->click();
    EXPECT_EQ(opened, (std::vector<std::string>{pdf, "/home/u/書類"}));
    notice->findChild<QToolButton*>("pdfNoticeClose")->click();
    EXPECT_FALSE(w.statusBar()->isVisible());
    w.Command(kCmdExit);
}

}  // namespace
}  // namespace lumeko
