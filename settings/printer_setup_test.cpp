// The printer setup on the in-memory printer service: style printer selection and its failure,
// the printer setup result, paper snapping, copies, the start-up printer, print position.
#include "settings/printer_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/context.h"
#include "platform/codec.h"
#include "settings/store.h"
#include "testsupport/fake_printers.h"
#include "testsupport/test_support.h"
#include <stdlib.h>
#include <filesystem>

namespace lumeko {
namespace {

using RecordingUi = test::RecordingUi;

// The two resolutions differ, and 1234 and 567 match no length a style sets in these tests, so a
// swapped axis or an overwritten paper length shows up. The printable 200 x 287 mm is 10 mm short
// of A4 each way and therefore snaps to 210 x 297.
FakePrinterService::Printer Laser() {
    FakePrinterService::Printer p;
    p.name = "Laser";
    p.driver = "fakedrv";
    p.port = "LPT1:";
    p.dpiX = 600;
    p.dpiY = 1200;
    p.horzMM = 200;
    p.vertMM = 287;
    p.maxCopies = 99;
    p.defaults.dmPaperLength = 1234;
    p.defaults.dmPaperWidth = 567;
    p.defaults.dmCopies = 1;
    return p;
}

// Members are destroyed in reverse order, so context, which holds pointers to printers and ui and
// may own a device context, goes before them. Keep printers and ui declared ahead of context and
// state.
struct Fixture {
    FakePrinterService printers;
    RecordingUi ui;
    Context context;
    PrinterSetupState state;

    Fixture() {
        printers.AddPrinter(Laser());
        context.printers = &printers;
        context.ui = &ui;
        context.style.work = DefaultStyleValues(0, "");
        // Both copies start equal because StyleChanged compares them; any difference a test finds
        // later then comes from the operation it called.
        context.style.saved = context.style.work;
    }
    // Names the printer in both copies, so the name by itself does not make StyleChanged true. The
    // text is the whole "name,driver,port" entry, of which the part before the first comma ends up
    // as DeviceName.
    void SetPrinterName(std::string_view name) {
        SetFixedText(context.style.work.PrinterName, name);
        SetFixedText(context.style.saved.PrinterName, name);
    }
    // The record from which the fake last made a device context. The list must not be empty, so
    // call this only after a context has been made.
    const PrinterSettings& LastCreated() { return printers.CreatedWith().back(); }
};

// Each row pairs a printable size with the size expected after snapping. Neither side may exceed
// the standard one and both may fall at most 25 mm short: 340 x 240 is 24 and 17 mm under B4
// landscape and snaps, while 0 x 0 is far below every size and stays.
TEST(SnapPaperSize, StandardSizesInEitherOrientation) {
    struct Case {
        int w, h, wantW, wantH;
    } cases[] = {
        {200, 287, 210, 297},  // A4 printable area
        {287, 200, 297, 210},  // the same, landscape
        {150, 200, 150, 200},  // 150 is more than A5's 148: no row matches
        {148, 210, 148, 210},  // exactly A5
        {123, 185, 148, 210},  // 25 mm short of A5 in both directions
        {122, 185, 122, 185},  // 26 mm short: nothing
        {190, 280, 210, 297},  // too wide for B5, within A4
        {340, 240, 364, 257},  // B4 landscape
        {400, 290, 420, 297},  // A3 landscape
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t w = c.w, h = c.h;
        SnapPaperSize(w, h);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
    }
}

TEST(SelectStylePrinter, EmptyPrinterNameUsesTheDefaultPrinterWithoutWritingIt) {
    Fixture f;
    ASSERT_EQ(f.printers.DefaultPrinterEntry(), "PDF,lumeko,PDF");
    EXPECT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    // With no printer named, the default is looked up but not set again, so the count of writes to
    // the `device` entry stays at 0.
    EXPECT_EQ(f.printers.DeviceWrites(), 0);
    ASSERT_NE(f.context.device.PrinterDC, nullptr);
    EXPECT_EQ(f.context.device.DeviceName, "PDF");
    EXPECT_EQ(f.context.device.PrinterDpiX, 600);
    EXPECT_EQ(f.context.device.PaperWidthMM, 210);
    EXPECT_EQ(f.context.device.PaperHeightMM, 297);
    EXPECT_EQ(f.context.printerSettings.dmDeviceName, "PDF");
    EXPECT_TRUE(f.ui.shown.empty());
}

TEST(SelectStylePrinter, NamedPrinterBecomesDefaultWithTheStylesPaper) {
    Fixture f;
    f.SetPrinterName("Laser,fakedrv,LPT1:");
    f.context.style.work.PaperOrient = 2;
    f.context.style.work.PaperSize = 13;  // B5
    f.context.style.work.PaperBin = 4;
    f.context.style.work.PaperLength = 2000;  // not used: PaperSize is not 256
    EXPECT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);

    EXPECT_EQ(f.printers.GetProfileString("windows", "device", ""), "Laser,fakedrv,LPT1:");
    const PrinterSettings& s = f.LastCreated();
    EXPECT_EQ(s.dmDeviceName, "Laser");
    EXPECT_EQ(s.dmOrientation, 2);
    EXPECT_EQ(s.dmPaperSize, 13);
    EXPECT_EQ(s.dmDefaultSource, 4);
    EXPECT_EQ(s.dmPaperLength, 1234);  // as the printer returned it
    EXPECT_EQ(s.dmPaperWidth, 567);
    // The record kept in the context equals the one the device context was made from.
    // PrepareCopies starts from the kept one, so a difference here would lose the style's paper at
    // print time.
    EXPECT_EQ(f.context.printerSettings, s);
    EXPECT_EQ(f.context.device.DeviceName, "Laser");
    EXPECT_EQ(f.context.device.PrinterDpiX, 600);
    EXPECT_EQ(f.context.device.PrinterDpiY, 1200);
    // The fake turns the printable area with the orientation: 287 x 200 snaps to A4 landscape.
    EXPECT_EQ(f.context.device.PaperWidthMM, 297);
    EXPECT_EQ(f.context.device.PaperHeightMM, 210);
}

TEST(SelectStylePrinter, UserPaperSizeIsWritten) {
    Fixture f;
    f.SetPrinterName("Laser,fakedrv,LPT1:");
    // 256 is the paper size under which PaperLength and PaperWidth reach the record. In the test
    // above, with size 13, the printer's own 1234 and 567 stayed in place.
    f.context.style.work.PaperSize = 256;
    f.context.style.work.PaperLength = 2000;
    f.context.style.work.PaperWidth = 1000;
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    EXPECT_EQ(f.LastCreated().dmPaperSize, 256);
    EXPECT_EQ(f.LastCreated().dmPaperLength, 2000);
    EXPECT_EQ(f.LastCreated().dmPaperWidth, 1000);
}

TEST(SelectStylePrinter, MissingPrinterIsReportedAndForgotten) {
    Fixture f;
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);  // the PDF printer
    // The pointer is only compared later, to show that the very same object is still held. The
    // record is copied instead, because a selection that works changes f.context.printerSettings
    // in place.
    DeviceContext* before = f.context.device.PrinterDC.get();
    PrinterSettings recordBefore = f.context.printerSettings;

    f.SetPrinterName("Gone,fakedrv,LPT2:");
    EXPECT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 1);

    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_EQ(f.ui.shown[0].text, kPrinterSetupFailedMessage);
    EXPECT_EQ(Cp932ToUtf8(f.ui.shown[0].text),
              "プリンタの設定が読み込めません。\nLumekoを再起動してプリンタ設定を行って下さい。");
    EXPECT_EQ(f.ui.shown[0].caption, kErrorCaption);
    EXPECT_EQ(f.ui.shown[0].icon, MessageIcon::Warning);
    ASSERT_EQ(f.ui.beeps.size(), 1u);
    EXPECT_EQ(f.ui.beeps[0], Sound::Warning);

    EXPECT_EQ(FixedText(f.context.style.work.PrinterName), "");
    EXPECT_EQ(FixedText(f.context.style.saved.PrinterName), "");
    // Both copies were cleared together, so a printer that has vanished does not leave the style
    // with an unsaved change.
    EXPECT_FALSE(StyleChanged(f.context.style));
    // Device context, metrics and record stay those of the printer that worked.
    EXPECT_EQ(f.context.device.PrinterDC.get(), before);
    EXPECT_EQ(f.context.device.DeviceName, "PDF");
    EXPECT_EQ(f.context.device.PaperWidthMM, 210);
    EXPECT_EQ(f.context.printerSettings, recordBefore);
    // The printer that is gone does not stay the default: the next load works.
    EXPECT_EQ(f.printers.DefaultPrinterEntry(), "PDF,lumeko,PDF");
    // PrinterName is empty by now, so this call goes through the default printer.
    EXPECT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
}

TEST(SelectStylePrinter, MissingPrinterIsClearedInTheStore) {
    // mkdtemp replaces the six X characters in the string itself, so from the next line on pattern
    // is the path of the new folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "lumeko-printer-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Fixture f;
    {
        // The store lives in a block of its own so that it is closed before remove_all deletes the
        // folder under it.
        SettingsStore store(pattern, f.ui);
        AppState& app = f.context.app;
        StyleLoadHooks plain{"PDF,lumeko,PDF", {}, {}, {}};
        f.SetPrinterName("Gone,fakedrv,LPT2:");
        // SaveStyle reloads what it wrote and runs the hooks it is given. The plain ones have no
        // printer hook, so the missing printer is stored without a message and the single message
        // counted below comes from LoadStyle.
        ASSERT_EQ(SaveStyle(store, 2, f.context.style, app, plain), 0);

        StyleLoadHooks hooks = plain;
        // Passes the key name that LoadStyle hands over on to SelectStylePrinter, which needs it
        // to find the Printer key whose values it clears in the store.
        hooks.SelectStylePrinter = [&](const std::string& key) {
            SelectStylePrinter(f.context, &store, key);
        };
        LoadStyle(store, 2, f.context.style, app, hooks);
        EXPECT_EQ(f.ui.shown.size(), 1u);
        EXPECT_EQ(FixedText(f.context.style.work.PrinterName), "");

        Style probe;
        // The plain hooks offer "PDF,lumeko,PDF" as the default for a PrinterName that is not
        // stored. Reading back an empty name therefore shows that an empty value was written, not
        // that the value was removed.
        LoadStyle(store, 2, probe, app, plain);
        EXPECT_EQ(FixedText(probe.work.PrinterName), "");  // stored empty, not the default
    }
    std::filesystem::remove_all(pattern);
}

TEST(SelectStylePrinter, FailureAtStartUpLeavesTheInitialMetrics) {
    Fixture f;
    f.printers.SetFailDefault(true);
    // No printer is named and the default one fails, so no device context is made. The 300 dpi and
    // 0 mm checked next are what DeviceState holds before any printer has worked.
    EXPECT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 1);
    EXPECT_EQ(f.context.device.PrinterDC, nullptr);
    EXPECT_EQ(f.context.device.PrinterDpiX, 300);
    EXPECT_EQ(f.context.device.PaperWidthMM, 0);
    // Printing without a record keeps what there is (nothing) instead of failing harder.
    EXPECT_EQ(PrepareCopies(f.context, 3, false), nullptr);
}

TEST(PrinterSetup, CancelChangesNothing) {
    Fixture f;
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    DeviceContext* before = f.context.device.PrinterDC.get();
    EXPECT_EQ(PrinterSetup(f.context, std::nullopt), 1);
    EXPECT_EQ(f.context.device.PrinterDC.get(), before);
    EXPECT_FALSE(StyleChanged(f.context.style));
}

TEST(PrinterSetup, AnotherPrinterBecomesTheStylesPrinterWithoutChangingTheDefault) {
    Fixture f;
    f.SetPrinterName("PDF,lumeko,PDF");
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    // Counted after the style's own selection, which may write the default printer itself; only
    // writes made by PrinterSetup can raise the number from here.
    int writes = f.printers.DeviceWrites();

    // The result's dc stays null, so the device context has to be made from the record. Laser's
    // 1200 dpi and the snapped 210 mm checked below show that it was.
    PrinterSetupResult result;
    result.settings.dmDeviceName = "Laser";
    result.settings.dmOrientation = 1;
    result.settings.dmPaperSize = 9;
    result.settings.dmDefaultSource = 7;
    result.settings.dmPaperLength = 3000;  // ignored: not a user size
    EXPECT_EQ(PrinterSetup(f.context, std::move(result)), 0);

    EXPECT_EQ(FixedText(f.context.style.work.PrinterName), "Laser,fakedrv,LPT1:");
    EXPECT_EQ(f.context.style.work.PaperBin, 7);
    // This test never sets the length: 999 is what the working copy held before, and the dialog's
    // 3000 was not taken because size 9 is not the user size.
    EXPECT_EQ(f.context.style.work.PaperLength, 999);
    EXPECT_TRUE(StyleChanged(f.context.style));
    EXPECT_EQ(f.printers.DeviceWrites(), writes);
    EXPECT_EQ(f.printers.DefaultPrinterEntry(), "PDF,lumeko,PDF");
    EXPECT_EQ(f.context.device.DeviceName, "Laser");
    EXPECT_EQ(f.context.device.PrinterDpiY, 1200);
    EXPECT_EQ(f.context.device.PaperWidthMM, 210);
    EXPECT_EQ(f.context.printerSettings.dmDeviceName, "Laser");
}

TEST(PrinterSetup, UserSizeAndEmptyDeviceNameFallBackToThePrinterName) {
    Fixture f;
    // The dialog result below leaves dmDeviceName empty, so the device is taken from this name,
    // "Laser" being the part before the first comma.
    f.SetPrinterName("Laser,fakedrv,LPT1:");
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    PrinterSetupResult result;
    result.settings.dmPaperSize = 256;
    result.settings.dmPaperLength = 2500;
    result.settings.dmPaperWidth = 1500;
    EXPECT_EQ(PrinterSetup(f.context, std::move(result)), 0);
    EXPECT_EQ(f.context.style.work.PaperSize, 256);
    EXPECT_EQ(f.context.style.work.PaperLength, 2500);
    EXPECT_EQ(f.context.style.work.PaperWidth, 1500);
    EXPECT_EQ(f.context.device.DeviceName, "Laser");
    EXPECT_EQ(FixedText(f.context.style.work.PrinterName), "Laser,fakedrv,LPT1:");
}

TEST(PrepareCopies, CollatedJobsAskForOneCopy) {
    Fixture f;
    f.SetPrinterName("Laser,fakedrv,LPT1:");
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    // The returned pointer belongs to device.PrinterDC. The next PrepareCopies call replaces that
    // context, so dc must not be used after it.
    DeviceContext* dc = PrepareCopies(f.context, 5, true);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc, f.context.device.PrinterDC.get());
    // Five collated copies still give dmCopies 1, since the program prints each copy itself;
    // without collating the 5 goes to the printer.
    EXPECT_EQ(f.LastCreated().dmCopies, 1);
    EXPECT_EQ(f.LastCreated().dmDeviceName, "Laser");
    PrepareCopies(f.context, 5, false);
    EXPECT_EQ(f.LastCreated().dmCopies, 5);
    EXPECT_EQ(f.context.printerSettings.dmCopies, 5);
    // 100000 is cut to 32767, the largest copy count that PrepareCopies passes on.
    PrepareCopies(f.context, 100000, false);
    EXPECT_EQ(f.LastCreated().dmCopies, 32767);
}

TEST(DriverCopies, WhatThePrinterTells) {
    Fixture f;
    EXPECT_EQ(DriverCopies(f.printers, "Laser"), 99);
    EXPECT_EQ(DriverCopies(f.printers, "PDF"), 0);
    EXPECT_EQ(DriverCopies(f.printers, "Gone"), 0);  // -1 from the service
}

// On the desktop the default printer is the print system's, which takes asking it: a style
// that names its printer (the PDF printer) never asks, from its load to the close; a style
// without one asks once; a style printer that fails leaves the print system's default.
TEST(StartupDefaultPrinter, ThePrintSystemIsAskedOnlyWhenItsDefaultIsWanted) {
    Fixture f;
    f.printers.SetDefaultPrinterEntry("Laser,fakedrv,LPT1:");
    f.printers.SetDefaultFromSystem(true);
    f.printers.UseSystemDefault();
    ReadStartupDefaultPrinter(f.state, f.printers);
    f.SetPrinterName("PDF,lumeko,PDF");
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    EXPECT_EQ(f.context.device.DeviceName, "PDF");
    // Selecting the PDF printer changed the default, so there is something to give back although
    // the start-up entry was never read. The service returns to the print system's default without
    // asking what that is.
    EXPECT_TRUE(RestoreStartupPrinter(f.state, f.context.style.work, f.printers));
    EXPECT_TRUE(f.printers.DefaultFromSystem());
    EXPECT_EQ(f.printers.SystemAsks(), 0);

    // A style printer that fails: the default stays the print system's, still unasked.
    ReadStartupDefaultPrinter(f.state, f.printers);
    f.SetPrinterName("Gone,fakedrv,LPT2:");
    EXPECT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 1);
    EXPECT_TRUE(f.printers.DefaultFromSystem());
    EXPECT_EQ(f.printers.SystemAsks(), 0);

    // A style without a printer takes the print system's default, asked for now.
    f.SetPrinterName("");
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    EXPECT_EQ(f.context.device.DeviceName, "Laser");
    // The state was left unread by the second ReadStartupDefaultPrinter call, so the entry is
    // fetched at this point.
    EXPECT_EQ(StartupDefaultPrinter(f.state), "Laser,fakedrv,LPT1:");
    EXPECT_GT(f.printers.SystemAsks(), 0);
}

TEST(RestoreStartupPrinter, WritesOnlyWhenTheStylesPrinterDiffers) {
    Fixture f;
    ReadStartupDefaultPrinter(f.state, f.printers);
    EXPECT_EQ(f.state.StartupDefaultPrinter, "PDF,lumeko,PDF");

    f.SetPrinterName("PDF,lumeko,PDF");
    // The decision rests on the names alone: the working PrinterName equals the start-up entry, so
    // nothing is written.
    EXPECT_FALSE(RestoreStartupPrinter(f.state, f.context.style.work, f.printers));
    EXPECT_EQ(f.printers.DeviceWrites(), 0);

    f.SetPrinterName("Laser,fakedrv,LPT1:");
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
    EXPECT_TRUE(RestoreStartupPrinter(f.state, f.context.style.work, f.printers));
    EXPECT_EQ(f.printers.DefaultPrinterEntry(), "PDF,lumeko,PDF");
}

TEST(PrintPosition, ShowsAndReadsSignedMillimetres) {
    StyleValues work = DefaultStyleValues(0, "");
    work.HoseiTopMargin = -4;
    work.HoseiLeftMargin = 7;
    DeviceState device;
    device.PaperWidthMM = 210;
    device.PaperHeightMM = 297;
    PrintPositionFields fields = OpenPrintPosition(work, device);
    EXPECT_EQ(fields.HoseiTop, "-4");
    EXPECT_EQ(fields.HoseiLeft, "7");
    EXPECT_EQ(fields.PaperWidth, "210");
    EXPECT_EQ(fields.PaperHeight, "297");

    fields.HoseiTop = "-3";
    fields.HoseiLeft = "";
    // Only the two corrections go back into the style; the empty left field reads as 0 and
    // replaces the 7.
    AcceptPrintPosition(work, fields);
    EXPECT_EQ(work.HoseiTopMargin, -3);
    EXPECT_EQ(work.HoseiLeftMargin, 0);
}

// Both ends of the 32-bit range are accepted, and one step past the upper end gives 0 instead of
// being cut to the limit.
TEST(PrintPosition, FieldTextThatIsNotAWholeNumberIsZero) {
    struct Case {
        const char* text;
        int32_t want;
    } cases[] = {
        {"12", 12},       {" 12 ", 12},    {"+5", 5},          {"-0", 0},
        {"abc", 0},       {"1.5", 0},      {"3mm", 0},         {"-", 0},
        {"2147483647", 2147483647},        {"-2147483648", INT32_MIN},
        {"2147483648", 0},                 {"99999999999999999999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSignedField(c.text), c.want) << c.text;
}

// What counts is the value, not the number of digits: thirteen characters that come to 2 are
// accepted, while 2147483648 is refused. A sign, allowed in the signed field, makes the text
// invalid here.
TEST(PrintPosition, UnsignedFieldTakesDigitsOnly) {
    struct Case {
        const char* text;
        int32_t want;
    } cases[] = {
        {"12", 12},   {"\t12 ", 12},  {"", 0},        {"  ", 0},     {"+5", 0},
        {"-1", 0},    {"1 2", 0},     {"0000000000002", 2},          {"2147483647", 2147483647},
        {"2147483648", 0},            {"99999999999999999999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseUnsignedField(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace lumeko
