// The program from a document to paper: the main window opens a document, its layout command
// shows the layout dialog, two columns are chosen and confirmed, the print command prints on
// the built-in PDF printer, and the PDF's text positions show two columns on one sheet.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QStandardPaths>

#include "app/commands.h"
#include "app/main_window.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"
#include "testsupport/two_columns_e2e.h"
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

    window.OpenDocument(docs.Write("columns.txt", HundredNumberedLines("\n")));
    ASSERT_EQ(c.shell.PageCount, 2);

    OnNextDialog(ChooseTwoColumnsOfForty);
    window.Command(400);
    EXPECT_EQ(c.style.work.Dangumi, 1);
    EXPECT_EQ(c.shell.PageCount, 1);  // the command counted again

    // Printing without the print dialog, as the quick mode does.
    c.options.QuickMode = 1;
    window.Command(700);
    const std::string pdf = docs.Path() + "/columns.txt.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    ExpectTwoColumnsOnOneSheet(pdf);
}

}  // namespace
}  // namespace lumeko::test
