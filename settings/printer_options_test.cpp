// The printer's own choices: their option text, how a style keeps them (PrinterOptions) and
// hands them to its printer's settings record, and what a printer without them gets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "job/context.h"
#include "platform/printers.h"
#include "settings/printer_setup.h"
#include "settings/store.h"
#include "testsupport/fake_printers.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

TEST(PrinterOptionText, ReadAndWritten) {
    struct Case {
        const char* text;
        PrinterOptions options;
        const char* written;
    };
    const Case cases[] = {
        {"sides=two-sided-long-edge number-up=2",
         {{"sides", "two-sided-long-edge"}, {"number-up", "2"}},
         "sides=two-sided-long-edge number-up=2"},
        // Blanks between entries, quoted values, a backslash before a blank or a quote.
        {"  Toner='Save More'\tjob-name=\"a b\"  x=it\\'s\\ mine ",
         {{"Toner", "Save More"}, {"job-name", "a b"}, {"x", "it's mine"}},
         "Toner=Save\\ More job-name=a\\ b x=it\\'s\\ mine"},
        // A later entry of a name (compared without case) replaces the earlier where it stood.
        {"Sides=one-sided number-up=4 sides=two-sided-short-edge",
         {{"Sides", "two-sided-short-edge"}, {"number-up", "4"}},
         "Sides=two-sided-short-edge number-up=4"},
        // Entries without a usable name, and empty values, are no options.
        {"=x a\"b=1 ok=1 empty= novalue", {{"ok", "1"}}, "ok=1"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PrinterOptions read = ParsePrinterOptions(c.text);
        EXPECT_EQ(read, c.options);
        EXPECT_EQ(FormatPrinterOptions(read), c.written);
        EXPECT_EQ(ParsePrinterOptions(FormatPrinterOptions(read)), c.options);
    }
}

TEST(PrinterOptionText, CutOnlyAtTheEndOfAWholeEntry) {
    const PrinterOptions options = {{"sides", "two-sided-long-edge"}, {"number-up", "2"}, {"Toner", "Saving"}};
    const std::string all = FormatPrinterOptions(options);
    ASSERT_EQ(all, "sides=two-sided-long-edge number-up=2 Toner=Saving");
    EXPECT_EQ(FormatPrinterOptions(options, all.size()), all);
    EXPECT_EQ(FormatPrinterOptions(options, all.size() - 1), "sides=two-sided-long-edge number-up=2");
    EXPECT_EQ(FormatPrinterOptions(options, 37), "sides=two-sided-long-edge number-up=2");
    EXPECT_EQ(FormatPrinterOptions(options, 36), "sides=two-sided-long-edge");
    EXPECT_EQ(FormatPrinterOptions(options, 10), "");
}

TEST(PrinterOptionText, BothSidesOnlyForTheTwoSidedValues) {
    for (const auto& [text, both] : std::vector<std::pair<const char*, bool>>{
             {"sides=two-sided-long-edge", true},
             {"SIDES=two-sided-short-edge", true},
             {"sides=one-sided", false},
             {"Duplex=DuplexNoTumble", false},
             {"", false}}) {
        PrinterSettings s;
        s.dmPrivate = text;
        EXPECT_EQ(PrinterPrintsBothSides(s), both) << text;
    }
}

FakePrinterService::Printer Printer(const char* name, bool duplex) {
    FakePrinterService::Printer p;
    p.name = name;
    p.driver = "fakedrv";
    p.port = "LPT1:";
    p.duplex = duplex;
    return p;
}

struct Fixture {
    FakePrinterService printers;
    test::RecordingUi ui;
    Context context;

    Fixture() {
        printers.AddPrinter(Printer("Duplex", true));
        printers.AddPrinter(Printer("Simplex", false));
        context.printers = &printers;
        context.ui = &ui;
        context.style.work = DefaultStyleValues(0, "");
        context.style.saved = context.style.work;
    }
    void Use(const char* printerName, const char* options) {
        SetFixedText(context.style.work.PrinterName, printerName);
        SetFixedText(context.style.work.PrinterOptions, options);
        context.style.saved = context.style.work;
    }
};

// A loaded style hands its options to its printer's record; the printer's duplex only where the
// printer has one, and nothing to the PDF printer.
TEST(StylePrinterOptions, ReachTheRecordWhereThePrinterCanHonourThem) {
    struct Case {
        const char* printer;
        const char* record;
    };
    const char* options = "sides=two-sided-long-edge print-color-mode=monochrome number-up=2";
    const Case cases[] = {
        {"Duplex,fakedrv,LPT1:", "sides=two-sided-long-edge print-color-mode=monochrome number-up=2"},
        {"Simplex,fakedrv,LPT1:", "print-color-mode=monochrome number-up=2"},
        {"PDF,lumeko,PDF", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        Fixture f;
        f.Use(c.printer, options);
        ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);
        EXPECT_EQ(f.context.printerSettings.dmPrivate, c.record);
        EXPECT_EQ(f.printers.CreatedWith().back().dmPrivate, c.record);
        // The style keeps what it stored.
        EXPECT_EQ(FixedText(f.context.style.work.PrinterOptions), options);
    }
}

TEST(StylePrinterOptions, ThePrinterSetupsChoicesBecomeTheStyles) {
    Fixture f;
    f.Use("Simplex,fakedrv,LPT1:", "");
    ASSERT_EQ(SelectStylePrinter(f.context, nullptr, "STYLE0"), 0);

    // The duplex printer chosen with its duplex, colour and a long queue option: the record
    // keeps them all, the style what fits its field, whole options only.
    PrinterSetupResult result;
    result.settings.dmDeviceName = "Duplex";
    result.settings.dmPaperSize = 9;
    const std::string longValue(100, 'v');
    result.settings.dmPrivate = "sides=two-sided-short-edge print-color-mode=monochrome Long=" + longValue;
    ASSERT_EQ(PrinterSetup(f.context, std::move(result)), 0);
    EXPECT_EQ(f.context.printerSettings.dmPrivate,
              "sides=two-sided-short-edge print-color-mode=monochrome Long=" + longValue);
    EXPECT_EQ(FixedText(f.context.style.work.PrinterOptions), "sides=two-sided-short-edge print-color-mode=monochrome");
    EXPECT_TRUE(StyleChanged(f.context.style));

    // Back on the printer without duplex, the duplex is not asked for.
    PrinterSetupResult simplex;
    simplex.settings.dmDeviceName = "Simplex";
    simplex.settings.dmPaperSize = 9;
    simplex.settings.dmPrivate = "sides=two-sided-long-edge number-up=4";
    ASSERT_EQ(PrinterSetup(f.context, std::move(simplex)), 0);
    EXPECT_EQ(f.context.printerSettings.dmPrivate, "number-up=4");
    EXPECT_EQ(FixedText(f.context.style.work.PrinterOptions), "number-up=4");
}

// Stored with the style under Printer\PrinterOptions; a style stored without it has none, and a
// printer that is gone takes its options with it.
TEST(StylePrinterOptions, StoredWithTheStyle) {
    test::TempDir folder("lumeko-printer-options");
    Fixture f;
    SettingsStore store(folder.Path(), f.ui);
    AppState& app = f.context.app;
    StyleLoadHooks plain{"PDF,lumeko,PDF", {}, {}, {}};

    f.Use("Duplex,fakedrv,LPT1:", "sides=two-sided-long-edge Toner=Saving");
    ASSERT_EQ(SaveStyle(store, 1, f.context.style, app, plain), 0);
    f.Use("Gone,fakedrv,LPT2:", "number-up=2");
    ASSERT_EQ(SaveStyle(store, 2, f.context.style, app, plain), 0);

    Style probe;
    LoadStyle(store, 1, probe, app, plain);
    EXPECT_EQ(FixedText(probe.work.PrinterOptions), "sides=two-sided-long-edge Toner=Saving");
    Style fresh;
    LoadStyle(store, 3, fresh, app, plain);
    EXPECT_EQ(FixedText(fresh.work.PrinterOptions), "");

    StyleLoadHooks hooks = plain;
    hooks.SelectStylePrinter = [&](const std::string& key) { SelectStylePrinter(f.context, &store, key); };
    LoadStyle(store, 2, f.context.style, app, hooks);
    EXPECT_EQ(FixedText(f.context.style.work.PrinterOptions), "");
    Style gone;
    LoadStyle(store, 2, gone, app, plain);
    EXPECT_EQ(FixedText(gone.work.PrinterName), "");
    EXPECT_EQ(FixedText(gone.work.PrinterOptions), "");
}

}  // namespace
}  // namespace lumeko
