// The program from a document to paper: the main window opens a document, its layout command
// shows the layout dialog, two columns are chosen and confirmed, the print command prints on
// the built-in PDF printer, and the PDF's text positions show two columns on one sheet.
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

#include "app/commands.h"
#include "app/main_window.h"
#include "dialogs/modal_script.h"
#include "dialogs/pdf_words.h"
#include "dialogs/test_dialog_host.h"
#include "platform/qt/printer_service.h"

namespace lumeko::test {
namespace {

TEST(LayoutEndToEndInTheProgram, TwoColumnsChosenInTheLayoutDialogPrintTwoColumns) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
    TempDir home{"lumeko-e2e-home"};
    TempDir docs{"lumeko-e2e-docs"};
    ScriptedUi ui;
    QtPrinterService printers;
    printers.SetPdfOutputFolder(docs.Path());
    printers.SetDefaultPrinterEntry("PDF," + printers.DevicesEntry("PDF").value_or(""));
    Session session(home.Path(), ui, printers);
    session.LoadState();
    MainWindow window(session);
    Context& c = session.context;
    ASSERT_EQ(c.device.DeviceName, "PDF");

    // 100 lines: a column of 60 lines holds the first 60, the next column the rest.
    std::string text;
    char line[32];
    for (int i = 1; i <= 100; ++i) {
        std::snprintf(line, sizeof line, "L%03d text\n", i);
        text += line;
    }
    window.OpenDocument(docs.Write("columns.txt", text));
    ASSERT_EQ(c.shell.PageCount, 2);

    OnNextDialog([](QDialog* d) {
        d->findChild<QAbstractButton*>("c416")->click();  // 2段
        QLineEdit* width = d->findChild<QLineEdit*>("c401");
        width->selectAll();
        QTest::keyClicks(width, "40");
        d->findChild<QAbstractButton*>("c1")->click();
    });
    window.Command(400);
    EXPECT_EQ(c.style.work.Dangumi, 1);
    EXPECT_EQ(c.shell.PageCount, 1);  // the command counted again

    // Printing without the print dialog, as the quick mode does.
    c.options.QuickMode = 1;
    window.Command(700);
    const std::string pdf = docs.Path() + "/columns.txt.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::map<std::string, Word> words = WordsOf(pdf);
    for (const char* w : {"L001", "L060", "L061", "L100"}) ASSERT_TRUE(words.count(w)) << w;
    const Word& first = words.at("L001");
    const Word& lastLeft = words.at("L060");
    const Word& firstRight = words.at("L061");
    const Word& last = words.at("L100");
    for (const Word* w : {&first, &lastLeft, &firstRight, &last}) EXPECT_EQ(w->page, 1);
    EXPECT_NEAR(firstRight.yMin, first.yMin, 1.0);
    EXPECT_NEAR(lastLeft.xMin, first.xMin, 1.0);
    EXPECT_NEAR(last.xMin, firstRight.xMin, 1.0);
    // About 200 points of 40 half-width cells, then the gap, on a sheet 595 points wide.
    EXPECT_GT(firstRight.xMin - first.xMin, 150.0);
    EXPECT_LT(firstRight.xMin, 595.0);
    EXPECT_GT(lastLeft.yMin, first.yMin + 400.0);
}

}  // namespace
}  // namespace lumeko::test
