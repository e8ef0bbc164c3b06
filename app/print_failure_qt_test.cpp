// The window's print command tells the user when the printer could not take a document, with
// the system's reason: here the PDF printer's file cannot grow (a file size limit standing in
// for a full disk).
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/headless.h"
#include "app/print_job_ui.h"
#include "testsupport/test_dialog_host.h"
#include "job/composer.h"
#include "settings/printer_setup.h"

namespace lumeko {
namespace {

TEST(PrintFailureTest, AFailedDocumentIsNamedWithTheReason) {
    test::TempDir out("lumeko-print-failure");
    test::TestDialogHost host;
    Context& c = host.context();
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + " of a long document\n";
    host.OpenDocument("long.txt", text);
    // The program's own service over the test's printers: "PDF" is the real PDF printer.
    ReportingPrinterService reporting(host.printers);
    c.printers = &reporting;
    c.device.DeviceName = kPdfPrinterName;
    ReplacePrinterContext(c.device, CreatePrinterContext(reporting, c.device.DeviceName, c.printerSettings));
    ASSERT_NE(c.device.PrinterDC, nullptr);

    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(out.Path());
    auto* oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small{8 * 1024, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = RunPrintCommand(host, nullptr, true);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    std::filesystem::current_path(cwd);

    EXPECT_EQ(result, 1);
    ASSERT_FALSE(host.ui.asked.empty());
    const std::string& message = host.ui.asked.back().text;
    EXPECT_EQ(message.rfind("[long.txt] を印刷できませんでした。\n", 0), 0u) << message;
    EXPECT_NE(message.find("long.txt.pdf"), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));  // no partial file
}

}  // namespace
}  // namespace lumeko
