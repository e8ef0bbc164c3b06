// From the layout dialog to paper: a document is opened, the layout dialog is set to two
// columns and confirmed, the document is printed on the built-in PDF printer, and the PDF's
// text positions (read back with poppler's pdftotext) show the lines in two columns.
#include <filesystem>
#include <string>

#include <QStandardPaths>

#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"
#include "testsupport/two_columns_e2e.h"
#include "job/composer.h"
#include "job/passes.h"
#include "job/context.h"
#include "engine/geometry.h"
#include "platform/qt/printer_service.h"
#include "testsupport/pdf_job_fixture.h"
#include "testsupport/test_support.h"
#include "settings/printer_setup.h"
#include "settings/store.h"

namespace lumeko::test {
namespace {

// The shell's side of the layout command over a context on the desktop's printer service,
// with the PDF printer as the style's printer and its documents written into a folder.
class PrintingHost final : public DialogHost {
public:
    PrintingHost() : store_(dir_.Path(), ui_) {
        printers_.SetPdfOutputFolder(dir_.Path());
        printers_.SetDefaultPrinterEntry("PDF," + printers_.DevicesEntry("PDF").value_or(""));
        context_.printers = &printers_;
        context_.ui = &ui_;
        context_.device.ScreenDpiY = 96;
        LoadAppState(store_, context_.app, context_.options);
        ReadStartupDefaultPrinter(printerState_, printers_);
        hooks_.StartupDefaultPrinter = printerState_.StartupDefaultPrinter;
        hooks_.SelectStylePrinter = [this](const std::string& key) {
            SelectStylePrinter(context_, &store_, key);
        };
        hooks_.RebuildStyleFonts = [this] {
            if (!context_.device.PrinterDC) return;
            SelectPrinterTextFont(context_.device, context_.style.work);
            MeasureHeaderFooterFont(*context_.device.PrinterDC, context_.style.work, context_.device, 0);
            MeasureHeaderFooterFont(*context_.device.PrinterDC, context_.style.work, context_.device, 1);
        };
        LoadStyle(store_, context_.app.CurrentStyle, context_.style, context_.app, hooks_);
    }

    Context& context() override { return context_; }
    SettingsStore& store() override { return store_; }
    const StyleLoadHooks& loadHooks() override { return hooks_; }
    QWidget* window() override { return nullptr; }
    void RefreshPreview() override {}
    void Recount() override { CountDocument(context_); }
    void UpdateTitle() override {}
    void ShowHelp(int) override {}
    int NotBuilt(std::string_view) override { return 0; }

    std::string Open(const std::string& name, std::string_view bytes) {
        context_.shell.CurrentFile = dir_.Write(name, bytes);
        Recount();
        return context_.shell.CurrentFile;
    }

    // The print job without its dialog: one copy of every sheet.
    int Print() {
        RunToTheEnd listener;  // no progress window to show
        return RunPrintJob(context_, listener);
    }

    const std::string& Folder() const { return dir_.Path(); }

private:
    TempDir dir_{"lumeko-layout-e2e"};
    StderrUi ui_;
    SettingsStore store_;
    QtPrinterService printers_;
    PrinterSetupState printerState_;
    StyleLoadHooks hooks_;
    Context context_;
};

TEST(LayoutEndToEnd, TwoColumnsChosenInTheDialogPrintTwoColumnsOnThePdfPrinter) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
    PrintingHost host;
    ASSERT_NE(host.context().device.PrinterDC, nullptr);
    ASSERT_EQ(host.context().device.DeviceName, "PDF");

    host.Open("columns.txt", HundredNumberedLines("\r\n"));
    ASSERT_EQ(host.context().shell.PageCount, 2);

    OnNextDialog(ChooseTwoColumnsOfForty);
    ASSERT_EQ(RunLayoutDialog(host), 1);
    EXPECT_EQ(host.context().style.work.Dangumi, 1);
    host.Recount();
    EXPECT_EQ(host.context().shell.PageCount, 1);

    ASSERT_EQ(host.Print(), 0);
    const std::string pdf = host.Folder() + "/columns.txt.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // Kept for a look at the sheet.
    std::filesystem::copy_file(pdf, ArtefactPath("layout-two-columns.pdf"),
                               std::filesystem::copy_options::overwrite_existing);
    ExpectTwoColumnsOnOneSheet(pdf);
}

}  // namespace
}  // namespace lumeko::test
