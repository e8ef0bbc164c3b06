// The options a job on a CUPS queue carries, from its settings record and its sheet.
#include <gtest/gtest.h>

#include <string>

#include "platform/printers.h"
#include "platform/qt/printer_service.h"

namespace lumeko {
namespace {

TEST(CupsJobOptions, FromTheRecordAndTheSheet) {
    struct Case {
        const char* what;
        const char* record;  // dmPrivate
        int copies;          // dmCopies
        bool landscape;
        const char* options;
    };
    const Case cases[] = {
        {"printer defaults: one side", "", 1, false, "media=iso_a4_210x297mm orientation-requested=3 sides=one-sided"},
        {"the printer's duplex", "sides=two-sided-long-edge", 1, true,
         "sides=two-sided-long-edge media=iso_a4_210x297mm orientation-requested=4"},
        {"copies the printer makes, uncollated", "number-up=2", 3, false,
         "number-up=2 media=iso_a4_210x297mm orientation-requested=3 sides=one-sided copies=3 collate=false"},
        // The record's own page choices give way to the sheet and the copies of the job.
        {"the sheet and copies are the job's", "media=na_letter_8.5x11in copies=9 collate=true orientation-requested=4",
         1, false, "media=iso_a4_210x297mm orientation-requested=3 sides=one-sided"},
        {"a two-sided value only asks for both sides", "sides=bogus ColorModel=Gray", 1, false,
         "sides=one-sided ColorModel=Gray media=iso_a4_210x297mm orientation-requested=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrinterSettings s;
        s.dmDeviceName = "Queue";
        s.dmPrivate = c.record;
        s.dmCopies = static_cast<int16_t>(c.copies);
        EXPECT_EQ(FormatPrinterOptions(CupsJobOptions(s, "iso_a4_210x297mm", c.landscape)), c.options);
    }
}

}  // namespace
}  // namespace lumeko
