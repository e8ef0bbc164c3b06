// A job context for the tests of the document's passes: the default style on the in-memory
// printers' PDF printer (A4 at 600 dpi), a fixed clock, and a temporary folder for the file.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "engine/geometry.h"
#include "job/context.h"
#include "model/composer_state.h"
#include "model/style.h"
#include "platform/printers.h"
#include "testsupport/fake_printers.h"
#include "testsupport/test_support.h"

namespace lumeko::test {

// Lets every pass run to its end.
class RunToTheEnd final : public ProgressListener {
public:
    void OnProgressCommand(Context&, int) override {}
};

class PdfJobTest : public ::testing::Test {
protected:
    explicit PdfJobTest(std::string_view folderPrefix) : dir{folderPrefix} {}

    void SetUp() override {
        c.style.work = DefaultStyleValues(0, kPdfPrinterName);
        c.printers = &service;
        c.ui = &ui;
        c.printerSettings = *service.DefaultPrinterSettings();
        c.device.DeviceName = kPdfPrinterName;
        c.device.PrinterDpiX = c.device.PrinterDpiY = 600;
        c.device.PaperWidthMM = 210;
        c.device.PaperHeightMM = 297;
        // Headers that print the date stay the same from run to run.
        c.UseFixedTime = true;
        c.FixedTime = 983750400;
    }
    // A printer context made anew, with the text font of the style as it now stands.
    void NewPrinter() {
        ReplacePrinterContext(c.device, CreatePrinterContext(service, kPdfPrinterName, c.printerSettings));
        SelectPrinterTextFont(c.device, c.style.work);
    }

    TempDir dir;
    FakePrinterService service;
    CountingUi ui;
    Context c;
};

}  // namespace lumeko::test
