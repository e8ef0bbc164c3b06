// The dialog tests' host itself: a fresh context with its style loaded on the fake printer.
#include "testsupport/test_dialog_host.h"

namespace lumeko::test {
namespace {

TEST(TestDialogHost, StartsWithSlotZeroLoadedOnThePdfPrinter) {
    TestDialogHost host;
    Context& c = host.context();
    EXPECT_EQ(FixedText(c.style.work.StyleName), "STYLE0");
    EXPECT_FALSE(StyleChanged(c.style));
    ASSERT_NE(c.device.PrinterDC, nullptr);
    EXPECT_EQ(c.device.DeviceName, "PDF");
    EXPECT_EQ(c.device.PaperWidthMM, 210);
    EXPECT_EQ(host.StoredName(3), "STYLE3");
    host.StoreStyle(3, "三番");
    EXPECT_EQ(host.StoredName(3), "三番");
    EXPECT_EQ(FixedText(c.style.work.StyleName), "STYLE0");
}

}  // namespace
}  // namespace lumeko::test
