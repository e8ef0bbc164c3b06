// The settings store against a real SQLite file and real INI files in a temporary folder:
// defaults, INI fallback value by value, what a save writes, damaged databases, a save killed
// half-way and two processes writing at once.
#include "settings/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "platform/codec.h"
#include "testsupport/test_support.h"
#include "platform/ui.h"

namespace lumeko {
namespace {

namespace fs = std::filesystem;
using Mode = StoreTransaction::Mode;

// Fourteen characters, fifteen with the NUL. Tests that check the stored printer field build its
// padding from sizeof kPrinter, so the text can change without touching those expectations.
const char kPrinter[] = "PDF,lumeko,PDF";

using test::CountingUi;

// Each test gets its own temporary folder, store, message counter and application state. Tests
// drive the store through its public functions and use Raw and PutRaw to look at, or plant, single
// registry values behind them.
class StoreTest : public ::testing::Test {
protected:
    // The folder handed to the store does not exist yet, because some tests check that reading
    // leaves it absent; WriteIni or a first save creates it. The path check comes first, since an
    // empty temporary path would turn the folder into /Lumeko at the root of the file system.
    void SetUp() override {
        ASSERT_FALSE(tempDir.Path().empty());
        temp = tempDir.Path();
        folder = temp + "/Lumeko";
        store = std::make_unique<SettingsStore>(folder, ui);
        hooks.StartupDefaultPrinter = kPrinter;
    }

    // Replaces the whole file, so keys of an earlier WriteIni are gone afterwards. Binary mode
    // keeps NUL bytes and byte-order marks as given, and the temporary stream closes at the end of
    // the statement, so the text is in the file before the next load. The store may already be
    // open: later loads see the new text.
    void WriteIni(const std::string& text) {
        fs::create_directories(folder);
        std::ofstream(folder + "/LUMEKO.INI", std::ios::binary) << text;
    }
    // Loads through the fixture's store and hooks. As a side effect the style's window values land
    // in app, where they stay for the next load. The check applies to each slot loaded here: right
    // after a load the working and saved copies must agree, even when values were defaulted, cut
    // or corrected.
    Style Load(int n) {
        Style s;
        LoadStyle(*store, n, s, app, hooks);
        EXPECT_FALSE(StyleChanged(s)) << "after loading slot " << n;
        return s;
    }
    // A value as stored, read past the store's own functions.
    std::optional<RegValue> Raw(std::string_view path, std::string_view name) {
        // The transaction stays open until the function returns, and the value is copied into the
        // result before that. Both names are folded before they are compared, so the case of the
        // requested name does not matter.
        StoreTransaction txn(store->registry, Mode::Read);
        for (RegValue& v : RegEnumValues(RegOpenKey(RegRootKey(txn), path)))
            if (FoldRegName(v.name) == FoldRegName(name)) return v;
        return std::nullopt;
    }
    void PutRaw(std::string_view path, std::string_view name, RegType type,
                const std::string& bytes) {
        // Writes the bytes exactly as given, with no padding and no added NUL; a caller that wants
        // a terminator includes it in the string. A failed assertion here ends this helper, not
        // the test that called it.
        SettingsKey key = CreateSettingsKey(*store, path);
        ASSERT_EQ(RegSetValue(key.key, name, type, bytes.data(), bytes.size()), RegStatus::Ok);
        CloseSettingsKey(key);
    }

    test::TempDir tempDir{"lumeko-store"};  // goes last, after the store has closed its files
    std::string temp, folder;
    // Declared before the store, and so destroyed after it, because the store reports its messages
    // to this object. Tests that provoke messages while preparing their data set the counter back
    // to 0 before the part they measure.
    CountingUi ui;
    std::unique_ptr<SettingsStore> store;
    StyleLoadHooks hooks;
    // Shared by all loads of a test. A loaded style overwrites the window values it has stored and
    // leaves the others as they were, so the order of loads matters to what a test finds here.
    AppState app;
};

TEST_F(StoreTest, WithNeitherDatabaseNorIniEveryValueHasItsDefault) {
    ProgramOptions options;
    options.MaxStyleNumber = 7;  // replaced by the load
    LoadAppState(*store, app, options);
    EXPECT_EQ(app.MainX, 0);
    EXPECT_EQ(app.MainW, kCwUseDefault);
    EXPECT_EQ(app.ScaleNumber, 2);
    EXPECT_EQ(app.StyleNumber, 0);
    EXPECT_EQ(app.CurrentStyle, 0);
    EXPECT_EQ(app.OpenFileDir, "");
    EXPECT_EQ(options.Editor, "xdg-open");
    EXPECT_EQ(options.MaxStyleNumber, 20);
    EXPECT_EQ(options.AutoResize, 1);
    EXPECT_EQ(options.QuickMode, 0);
    const ToolBarFlags& t = options.ToolBar;
    // Compared as one list so that a failure prints all fifteen flags together. The ones on by
    // default are FileOpen, StyleLoad, StyleSave, Layout, Print, Zoom and Page.
    EXPECT_EQ((std::vector<int>{t.FileOpen, t.ClipBoard, t.ClipBoardAdd, t.StyleLoad, t.StyleSave,
                                t.Layout, t.Font, t.Header, t.Filter, t.Setup, t.Edit, t.Print,
                                t.Help, t.Zoom, t.Page}),
              (std::vector<int>{1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1}));
    // Index 25 is the last macro, the one stored under the suffix #Z, so this also shows that the
    // defaults reach the end of the array.
    EXPECT_EQ(options.HeaderMacro[25].PosKey, 1);
    EXPECT_EQ(options.HeaderMacro[25].LenRef, 0);

    // MaxStyleNumber is 20 after the load, so this covers slots 0 to 19. An unsaved slot is named
    // after its number, for example STYLE7, and has no file patterns.
    for (int n = 0; n < options.MaxStyleNumber; ++n) {
        char name[kStyleTextSize], patterns[kStyleTextSize];
        ReadStyleSummary(*store, n, name, patterns);
        EXPECT_EQ(std::string(name), "STYLE" + std::to_string(n));
        EXPECT_EQ(std::string(patterns), "");
    }
    Style s = Load(19);
    // Pairs the expected defaults with the loaded values as the two copies of one Style, so
    // StyleChanged compares them field by field. The default printer has to be passed in here
    // because the load got it from the hooks.
    Style expected{DefaultStyleValues(19, kPrinter), s.work};
    EXPECT_FALSE(StyleChanged(expected));
    EXPECT_EQ(s.work.PaperLength, 999);
    EXPECT_FALSE(fs::exists(folder)) << "reading must not make the folder";
}

// Leaves many keys out on purpose, so that tests can see defaults mixed with given values. MainX
// stands in the application's section and MainY in the style's, which separates the two sources of
// window values. The suffix #B addresses macro index 1. PaperSize 256 is user paper, which makes
// the paper lengths count.
const char kIni[] =
    "[Lumeko]\n"
    "MainX=40\nMainW=800\nStyleNumber=3\nScaleNumber=5\nOpenFileDir=/srv/texts\n"
    "RecentFile1=/srv/texts/a.txt\n"
    "[OPTION]\nEditor=vi -R\nMaxStyleNumber=30\nQuickMode=1\n"
    "[TOOLBAR]\nFont=1\nPrint=0\n"
    "[MACRO]\nKeyword#B=Title:\nPosKey#B=3\nLSflag#B=1\n"
    "[STYLE3]\n"
    "StyleName=\"Report\"\nExtension=*.log\nMainY=25\n"
    "Width=100\nLength=50\nDangumi=1\n"
    "HeaderForm=%f\nKinsoku=1\n"
    "PaperSize=256\nPaperLength=2000\nPaperWidth=1500\nPaperBin=7\n"
    "FontHeight=-15\nHeaderFontHeight=-20\nFooterFontFaceName=IPAGothic\nHeaderFontItalic=1\n";

TEST_F(StoreTest, WithOnlyTheIniFileEveryValueComesFromIt) {
    WriteIni(kIni);
    ProgramOptions options;
    LoadAppState(*store, app, options);
    EXPECT_EQ(app.MainX, 40);
    // MainY is missing from the application's section and gets its default, although STYLE3 has
    // one: the style's value arrives with LoadStyle further down, where MainY becomes 25.
    EXPECT_EQ(app.MainY, 0);
    EXPECT_EQ(app.MainW, 800);
    EXPECT_EQ(app.MainH, kCwUseDefault);
    EXPECT_EQ(app.CurrentStyle, 3);
    EXPECT_EQ(app.ScaleNumber, 5);
    EXPECT_EQ(app.OpenFileDir, "/srv/texts");
    EXPECT_EQ(app.RecentFile[0], "/srv/texts/a.txt");
    EXPECT_EQ(options.Editor, "vi -R");
    EXPECT_EQ(options.MaxStyleNumber, 30);
    EXPECT_EQ(options.QuickMode, 1);
    EXPECT_EQ(options.ToolBar.Font, 1);
    EXPECT_EQ(options.ToolBar.Print, 0);
    EXPECT_EQ(options.ToolBar.FileOpen, 1);
    EXPECT_STREQ(options.HeaderMacro[1].Keyword, "Title:");
    EXPECT_EQ(options.HeaderMacro[1].PosKey, 3);
    // PosRef#B is not in the file, so it gets its default of 1 while its neighbours PosKey and
    // LSflag come from the file. The fallback works on single values, not on whole macros.
    EXPECT_EQ(options.HeaderMacro[1].PosRef, 1);
    EXPECT_EQ(options.HeaderMacro[1].LSflag, 1);

    Style s = Load(3);
    // The file has the name in double quotes; they are stripped when the value is read.
    EXPECT_EQ(FixedText(s.work.StyleName), "Report");
    EXPECT_EQ(FixedText(s.work.Extension), "*.log");
    EXPECT_EQ(app.MainY, 25);   // the style's window value
    EXPECT_EQ(app.MainX, 40);   // not in the style: the current value stays
    EXPECT_EQ(s.work.Width, 100);
    EXPECT_EQ(s.work.Length, 50);
    EXPECT_EQ(s.work.Dangumi, 1);
    EXPECT_EQ(FixedText(s.work.HeaderForm), "%f");
    EXPECT_EQ(s.work.Kinsoku, 1);
    EXPECT_EQ(s.work.PaperSize, 256);
    EXPECT_EQ(s.work.PaperLength, 2000);
    EXPECT_EQ(s.work.PaperWidth, 1500);
    EXPECT_EQ(s.work.PaperBin, 7);
    EXPECT_EQ(FixedText(s.work.PrinterName), kPrinter);
    // Font keys carry the font's prefix in the INI file.
    EXPECT_EQ(s.work.TextFont.lfHeight, -15);
    EXPECT_EQ(s.work.HeaderFont.lfHeight, -20);
    EXPECT_EQ(s.work.HeaderFont.lfItalic, 1);
    EXPECT_EQ(s.work.TextFont.lfItalic, 0);
    // The file names a face for the footer font but no height, so the height is the default -13.
    // The text font shows the reverse: its height is given and its face is the default.
    EXPECT_EQ(s.work.FooterFont.lfHeight, -13);
    EXPECT_STREQ(s.work.FooterFont.lfFaceName, "IPAGothic");
    EXPECT_STREQ(s.work.TextFont.lfFaceName, kDefaultFaceName);
    // Loading from the INI file alone must not create the database; that is left to the first
    // save.
    EXPECT_FALSE(fs::exists(folder + "/registry.db"));
    EXPECT_EQ(ui.messages, 0);
}

TEST_F(StoreTest, AfterTheFirstSaveTheRegistryWinsOverTheIniFile) {
    WriteIni(kIni);
    Style s = Load(3);
    // One value is changed before the save, so the reload can tell the saved style (120) from both
    // the old INI file (100) and the new one (1).
    s.work.Width = 120;
    ASSERT_EQ(SaveStyle(*store, 3, s, app, hooks), 0);
    EXPECT_FALSE(StyleChanged(s));
    // Each key here contradicts a value that the save has just stored. Any of them showing up in
    // the next load would mean that the INI file was asked although the registry had an answer.
    WriteIni("[STYLE3]\nWidth=1\nLength=2\nStyleName=Other\nHeaderFontHeight=-99\n");
    Style again = Load(3);
    EXPECT_EQ(again.work.Width, 120);
    EXPECT_EQ(again.work.Length, 50);  // came from the old INI file and was saved with the style
    EXPECT_EQ(FixedText(again.work.StyleName), "Report");
    EXPECT_EQ(again.work.HeaderFont.lfHeight, -20);
    // The header font's height is FontHeight in subkey HeaderFont, not HeaderFontHeight.
    std::optional<RegValue> height = Raw("STYLE3\\HeaderFont", "FontHeight");
    ASSERT_TRUE(height);
    // Minus 20 as a 32-bit little-endian number: 0xFFFFFFEC, stored as ec ff ff ff. The explicit
    // length is the habit for stored numbers in these tests, since most contain NUL bytes.
    EXPECT_EQ(height->data, std::string("\xec\xff\xff\xff", 4));
    EXPECT_FALSE(Raw("STYLE3\\HeaderFont", "HeaderFontHeight"));
    EXPECT_FALSE(Raw("STYLE3", "HeaderFontHeight"));
}

TEST_F(StoreTest, AValueMissingFromTheRegistryComesFromTheIniFileOrItsDefault) {
    // Hex 64 is 100. Width is the only value planted for the style, so Length has to come from
    // elsewhere: the default 60 while there is no INI file, then 70 once one exists. The INI
    // file's Width=10 must lose to the stored 100.
    PutRaw("STYLE2\\Layout", "Width", RegType::Dword, std::string("\x64\x00\x00\x00", 4));
    EXPECT_EQ(Load(2).work.Length, 60);
    WriteIni("[STYLE2]\nWidth=10\nLength=70\n");
    Style s = Load(2);
    EXPECT_EQ(s.work.Width, 100);
    EXPECT_EQ(s.work.Length, 70);
}

// A style saved before the encoding could be chosen: detection when nothing says otherwise,
// the filters as before when its JIS/EUC filter is on; a stored choice always wins.
// A default printer that takes asking the print system is asked for only by a style that
// stores no printer of its own, in the INI file or in the registry.
TEST_F(StoreTest, TheDefaultPrinterIsAskedForOnlyByAStyleWithoutOne) {
    int asks = 0;
    // The ready-made default has to be empty for the callback to be consulted; with a text here
    // the counter would show nothing. The callback captures the local counter by reference, so it
    // is valid only within this test.
    hooks.StartupDefaultPrinter.clear();
    hooks.StartupDefaultPrinterWhenWanted = [&asks] {
        ++asks;
        return std::string("Laser,fakedrv,LPT1:");
    };
    WriteIni("[STYLE1]\nPrinterName=PDF,lumeko,PDF\n[STYLE2]\nWidth=10\n");
    EXPECT_EQ(FixedText(Load(1).work.PrinterName), "PDF,lumeko,PDF");
    EXPECT_EQ(asks, 0);
    Style stored = Load(2);
    EXPECT_EQ(FixedText(stored.work.PrinterName), "Laser,fakedrv,LPT1:");
    EXPECT_EQ(asks, 1);
    SetFixedText(stored.work.PrinterName, "PDF,lumeko,PDF");
    // A save loads the style again afterwards. Empty hooks keep that reload from reaching the
    // counting callback, so the count below reflects the explicit loads alone.
    ASSERT_EQ(SaveStyle(*store, 2, stored, app, StyleLoadHooks{}), 0);  // now in the registry
    EXPECT_EQ(FixedText(Load(2).work.PrinterName), "PDF,lumeko,PDF");
    EXPECT_EQ(asks, 1);
}

TEST_F(StoreTest, TheEncodingChoiceOfOlderStylesKeepsTheirJisEucFilter) {
    const std::string on("\x01\0\0\0", 4);
    // The same four bytes as the filter's on value, but read as an InputEncoding code, where 1 is
    // kInputEncodingUtf8.
    const std::string utf8("\x01\0\0\0", 4);
    PutRaw("STYLE2\\Header", "KanjiTransform", RegType::Dword, on);
    PutRaw("STYLE3\\Header", "KanjiTransform", RegType::Dword, on);
    PutRaw("STYLE3\\Header", "InputEncoding", RegType::Dword, utf8);
    WriteIni("[STYLE4]\nKanjiTransform=1\n[STYLE5]\nKanjiTransform=0\n");
    struct Case {
        int slot;
        int32_t encoding;
    };
    // Slots 2 and 3 differ only in the stored choice, and slots 4 and 5 only in the INI file's
    // filter value, so each pair isolates one rule. Slot 1 has neither source and shows the plain
    // default.
    const Case cases[] = {
        {1, kInputEncodingDetect},   // never saved
        {2, kInputEncodingFilters},  // JIS/EUC on, no choice stored
        {3, kInputEncodingUtf8},     // the stored choice
        {4, kInputEncodingFilters},  // JIS/EUC on in the INI file
        {5, kInputEncodingDetect},
    };
    for (const Case& c : cases) {
        Style s = Load(c.slot);
        EXPECT_EQ(s.work.InputEncoding, c.encoding) << "slot " << c.slot;
        EXPECT_EQ(s.work.LineBreakRules, kLineBreakTable) << "slot " << c.slot;
    }
    // Once saved, the choice is stored and no longer follows the filter.
    Style s = Load(2);
    // With the filter off, a style without a stored choice would load as kInputEncodingDetect, as
    // slot 5 does. Getting kInputEncodingFilters back therefore shows that the first save wrote
    // the choice derived at load time.
    s.work.KanjiTransform = 0;
    ASSERT_EQ(SaveStyle(*store, 2, s, app, hooks), 0);
    EXPECT_EQ(Load(2).work.InputEncoding, kInputEncodingFilters);
}

TEST_F(StoreTest, SaveWritesEveryValueWithItsTypeAndLength) {
    Style s = Load(4);
    SetFixedText(s.work.StyleName, "Memo");
    s.work.PaperSize = 256;
    s.work.PaperLength = 2000;
    s.work.HeaderFont.lfItalic = 1;
    s.work.HeaderFont.lfUnderline = 1;  // not part of the style: never stored
    ASSERT_EQ(SaveStyle(*store, 4, s, app, hooks), 0);
    app.OpenFileDir = "/home/u/docs";
    ASSERT_EQ(SaveStyleWindowState(*store, 4, app), 0);

    // Fixed text fields are stored at full width, padded with NULs: Memo takes 4 + 124 = 128 bytes
    // and a face name 32. OpenFileDir is not a fixed field, so it takes its 12 characters plus one
    // NUL. Numbers are little-endian: 0x50 is a width of 80, 90 01 is a weight of 400, and d0 07
    // as a two-byte binary is a length of 2000.
    struct Case {
        const char* key;
        const char* name;
        RegType type;
        std::string data;
    } cases[] = {
        {"STYLE4", "StyleName", RegType::Sz, "Memo" + std::string(124, '\0')},
        {"STYLE4", "Extension", RegType::Sz, std::string(128, '\0')},
        {"STYLE4", "OpenFileDir", RegType::Sz, std::string("/home/u/docs\0", 13)},
        {"STYLE4", "ScaleNumber", RegType::Dword, std::string("\x02\0\0\0", 4)},
        {"STYLE4\\Layout", "Width", RegType::Dword, std::string("\x50\0\0\0", 4)},
        {"STYLE4\\Header", "FormFeedString", RegType::Sz, std::string(128, '\0')},
        {"STYLE4\\Printer", "PrinterName", RegType::Sz,
         kPrinter + std::string(128 - sizeof kPrinter + 1, '\0')},
        {"STYLE4\\Printer", "PaperSize", RegType::Binary, std::string("\x00\x01", 2)},
        {"STYLE4\\Printer", "PaperLength", RegType::Binary, std::string("\xd0\x07", 2)},
        {"STYLE4\\HeaderFont", "FontWeight", RegType::Dword, std::string("\x90\x01\0\0", 4)},
        {"STYLE4\\HeaderFont", "FontItalic", RegType::Binary, "\x01"},
        {"STYLE4\\HeaderFont", "FontCharSet", RegType::Binary, "\x80"},
        {"STYLE4\\TextFont", "FontFaceName", RegType::Sz,
         kDefaultFaceName + std::string(32 - strlen(kDefaultFaceName), '\0')},
    };
    // The value must exist before its type and data are looked at, hence the assertion that ends
    // the test; the later checks dereference the optional.
    for (const Case& c : cases) {
        std::optional<RegValue> v = Raw(c.key, c.name);
        ASSERT_TRUE(v) << c.key << "\\" << c.name;
        EXPECT_EQ(v->type, c.type) << c.name;
        EXPECT_EQ(v->data, c.data) << c.name;
    }
    StoreTransaction txn(store->registry, Mode::Read);
    RegKey root = RegRootKey(txn);
    // Exact counts catch a value written by mistake, which the list of cases above cannot. A new
    // value in one of these subkeys needs its count raised here.
    EXPECT_EQ(RegEnumValues(RegOpenKey(root, "STYLE4\\Layout")).size(), 14u);
    // The twenty-six header and filter values, then InputEncoding and LineBreakRules.
    EXPECT_EQ(RegEnumValues(RegOpenKey(root, "STYLE4\\Header")).size(), 28u);
    EXPECT_EQ(RegEnumValues(RegOpenKey(root, "STYLE4\\FooterFont")).size(), 7u);
}

TEST_F(StoreTest, SavingWithoutUserPaperLeavesTheStoredLengthsAlone) {
    Style s = Load(1);
    s.work.PaperSize = 256;
    s.work.PaperLength = 2000;
    s.work.PaperWidth = 1000;
    ASSERT_EQ(SaveStyle(*store, 1, s, app, hooks), 0);
    // Size 9 is not user paper, so this save must leave out the lengths. Had it written them, the
    // 1234 set here would replace the stored 2000 (bytes d0 07); the width stays 1000 (e8 03).
    s.work.PaperSize = 9;
    s.work.PaperLength = 1234;
    ASSERT_EQ(SaveStyle(*store, 1, s, app, hooks), 0);
    EXPECT_EQ(Raw("STYLE1\\Printer", "PaperLength")->data, std::string("\xd0\x07", 2));
    EXPECT_EQ(Raw("STYLE1\\Printer", "PaperWidth")->data, std::string("\xe8\x03", 2));
    // The reload keeps each copy's earlier lengths, since PaperSize is not user paper.
    EXPECT_EQ(s.work.PaperLength, 1234);
    EXPECT_EQ(s.saved.PaperLength, 2000);
    // The copies hold 1234 and 2000 and still count as unchanged, because StyleChanged leaves the
    // paper lengths out of the comparison while the size is not user paper.
    EXPECT_FALSE(StyleChanged(s));
    // Once the stored paper is user paper again, the stored lengths load.
    PutRaw("STYLE1\\Printer", "PaperSize", RegType::Binary, std::string("\x00\x01", 2));
    Style again = Load(1);
    EXPECT_EQ(again.work.PaperLength, 2000);
    EXPECT_EQ(again.saved.PaperWidth, 1000);
}

TEST_F(StoreTest, StoredTextsLongerThanTheirFieldAreCut) {
    // Two different limits are at work. 200 bytes fit the query buffer and are then cut to the
    // field, 127 characters and a NUL. The header form's 302 bytes exceed the buffer, so that
    // value counts as absent. The face name's 40 are cut to 31 and a NUL.
    PutRaw("STYLE0", "StyleName", RegType::Sz, std::string(200, 'N'));
    PutRaw("STYLE0\\Header", "HeaderForm", RegType::Binary, "%p" + std::string(300, 'x'));
    PutRaw("STYLE0\\TextFont", "FontFaceName", RegType::Sz, std::string(40, 'F'));
    WriteIni("[STYLE0]\nHeaderForm=from ini\n");
    Style s = Load(0);
    EXPECT_EQ(FixedText(s.work.StyleName), std::string(127, 'N'));
    EXPECT_EQ(FixedText(s.work.TextFont.lfFaceName), std::string(31, 'F'));
    // Data beyond the 256-byte query buffer is not delivered: the INI file stands in.
    EXPECT_EQ(FixedText(s.work.HeaderForm), "from ini");
    char name[kStyleTextSize], patterns[kStyleTextSize];
    // The summary is read by a separate function into a caller's array, so its cut is checked
    // separately from LoadStyle's.
    ReadStyleSummary(*store, 0, name, patterns);
    EXPECT_EQ(strlen(name), 127u);
}

TEST_F(StoreTest, CodesOutOfRangeLoadAsTheirDefaultsInBothCopies) {
    // The same number 5 is planted for two fields: it is no valid Dangumi and falls back to 0, but
    // is a fine TabStop and stays. The range belongs to the field. Load also confirms that the
    // correction does not make the style look edited.
    PutRaw("STYLE5\\Layout", "Dangumi", RegType::Dword, std::string("\x05\0\0\0", 4));
    PutRaw("STYLE5\\Layout", "TabStop", RegType::Dword, std::string("\x05\0\0\0", 4));
    PutRaw("STYLE5\\Printer", "PaperOrient", RegType::Binary, std::string("\x07\x00", 2));
    Style s = Load(5);
    EXPECT_EQ(s.work.Dangumi, 0);
    EXPECT_EQ(s.saved.Dangumi, 0);
    EXPECT_EQ(s.work.PaperOrient, 1);
    EXPECT_EQ(s.work.TabStop, 5);
}

TEST_F(StoreTest, WindowValuesTravelWithTheStyleAndNeverChangeIt) {
    app.MainX = 11;
    app.ScaleNumber = 6;
    app.OpenFileDir = "/tmp/a";
    app.PdfFileDir = "/tmp/pdf-a";
    // Stores the first set of window values with style 1. The second set assigned next is what the
    // program currently uses; loading the unsaved style 2 must keep it, and loading style 1 must
    // bring the first set back.
    ASSERT_EQ(SaveStyleWindowState(*store, 1, app), 0);
    app.MainX = 99;
    app.ScaleNumber = 3;
    app.OpenFileDir = "/tmp/b";
    app.PdfFileDir = "/tmp/pdf-b";
    Load(2);  // never saved: the current values stay
    EXPECT_EQ(app.MainX, 99);
    EXPECT_EQ(app.OpenFileDir, "/tmp/b");
    EXPECT_EQ(app.PdfFileDir, "/tmp/pdf-b");
    Load(1);
    EXPECT_EQ(app.MainX, 11);
    EXPECT_EQ(app.ScaleNumber, 6);
    EXPECT_EQ(app.OpenFileDir, "/tmp/a");
    EXPECT_EQ(app.PdfFileDir, "/tmp/pdf-a");
}

// Walks over the styles visit only the slots the store holds, in either source; the style
// count is read as at most the bound, however large the stored number.
TEST_F(StoreTest, StoredSlotsAreListedAndTheStyleCountIsBounded) {
    // Section names match without regard to case, so style12 counts as slot 12. STYLE05 is not
    // slot 5, since a number with a leading zero is not accepted, and STYLEx and a bare STYLE have
    // no number at all.
    WriteIni("[STYLE4]\nWidth=1\n[style12]\nWidth=2\n[STYLE05]\nWidth=3\n[STYLEx]\n[STYLE]\n");
    Style scratch = Load(0);
    ASSERT_EQ(SaveStyle(*store, 9, scratch, app, hooks), 0);
    ASSERT_EQ(SaveStyle(*store, 2000, scratch, app, hooks), 0);
    // Slots 4 and 12 come from the INI file and 9 from the registry, merged in ascending order.
    // The huge bound further down finishes quickly only if the walk follows what is stored instead
    // of counting up to the bound.
    EXPECT_EQ(StoredStyleSlots(*store, 20), (std::vector<int>{4, 9, 12}));
    EXPECT_EQ(StoredStyleSlots(*store, 10), (std::vector<int>{4, 9}));
    EXPECT_EQ(StoredStyleSlots(*store, 2147483647), (std::vector<int>{4, 9, 12, 2000}));
    EXPECT_TRUE(StoredStyleSlots(*store, 0).empty());

    // Covers a number far above the bound, one just above it, the bound itself and one below. The
    // first three must come back as kMaxStyleCount, and 7 must come back as 7.
    for (const int32_t stored : {2000000000, kMaxStyleCount + 1, kMaxStyleCount, 7}) {
        ProgramOptions options;
        options.MaxStyleNumber = stored;
        ASSERT_EQ(SaveOptions(*store, options), 0);
        ProgramOptions loaded;
        LoadOptions(*store, loaded);
        EXPECT_EQ(loaded.MaxStyleNumber, std::min(stored, kMaxStyleCount)) << stored;
    }
}

// A keyword CP932 cannot hold keeps its CP932 field and the full text beside it, as style
// texts do.
// LUMEKO.INI in UTF-8 (with its byte-order mark): the texts keep the characters CP932 lacks.
TEST_F(StoreTest, TextsFromAUtf8IniFileKeepEveryCharacter) {
    // The byte-order mark stands directly before the first section name. If it were taken as text,
    // the STYLE1 line would no longer begin with its bracket and the section's values would be
    // lost.
    WriteIni("\xEF\xBB\xBF[STYLE1]\nStyleName=Café ©\nHeaderForm=%f — € %p\nFooterForm=頁 %p\n"
             "[MACRO]\nKeyword#A=Référence:\n");
    Style s = Load(1);
    EXPECT_EQ(FullText(s.work, &StyleValues::StyleName), "Café ©");
    EXPECT_EQ(FullText(s.work, &StyleValues::HeaderForm), "%f — € %p");
    // CP932 can hold this text, unlike the two before it, so it checks the ordinary conversion of
    // a UTF-8 file next to the texts that need their full form.
    EXPECT_EQ(FullText(s.work, &StyleValues::FooterForm), "頁 %p");
    EXPECT_EQ(ReadStyleSummaryText(*store, 1).name, "Café ©");
    ProgramOptions options;
    LoadOptions(*store, options);
    EXPECT_EQ(FullKeyword(options.HeaderMacro[0]), "Référence:");
}

// A value of LUMEKO.INI ends at its first NUL byte, as a registry value does: the field and
// the full text beside it agree, so that such a style saves and reads back.
TEST_F(StoreTest, AnIniValueEndsAtItsFirstNul) {
    // The length 43 is spelled out because a string built from a plain literal would end at the
    // first NUL: 9 bytes for the section line, 14 for the name line and 20 for the folder line. It
    // has to follow any change to the text.
    WriteIni(std::string("[STYLE3]\nStyleName=g\0e\nOpenFileDir=/tmp\0/x\n", 43));
    Style s = Load(3);
    EXPECT_STREQ(s.work.StyleName, "g");
    EXPECT_EQ(FullText(s.work, &StyleValues::StyleName), "g");
    EXPECT_EQ(app.OpenFileDir, "/tmp");
    // A save compares what it reads back, so a full text of more than the one letter g in the
    // field would make it fail with a message.
    EXPECT_EQ(SaveStyle(*store, 3, s, app, hooks), 0);
    EXPECT_EQ(ui.messages, 0);
    EXPECT_EQ(Load(3).work.StyleName, std::string("g"));
}

TEST_F(StoreTest, KeywordsKeepEveryCharacter) {
    ProgramOptions options;
    SetFullKeyword(options.HeaderMacro[1], "Référence №");
    SetFullKeyword(options.HeaderMacro[2], "件名：");
    ASSERT_EQ(SaveOptions(*store, options), 0);
    // Fifteen bytes of UTF-8 and a NUL: each é takes two bytes and № three. The keyword under #C
    // fits CP932 completely, so no full text is stored beside it.
    EXPECT_EQ(Raw("Option\\HeaderMacro", "Keyword#BUtf8")->data, std::string("Référence №\0", 16));
    EXPECT_FALSE(Raw("Option\\HeaderMacro", "Keyword#CUtf8"));
    ProgramOptions loaded;
    LoadOptions(*store, loaded);
    EXPECT_EQ(FullKeyword(loaded.HeaderMacro[1]), "Référence №");
    // The CP932 field puts a question mark for each é but keeps №, which CP932 has. This is what a
    // reader that knows nothing of the full text would see.
    EXPECT_EQ(Cp932ToUtf8(loaded.HeaderMacro[1].Keyword), "R?f?rence №");
    EXPECT_EQ(FullKeyword(loaded.HeaderMacro[2]), "件名：");
    // A peer that rewrote the CP932 keyword alone is read as it wrote it.
    PutRaw("Option\\HeaderMacro", "Keyword#B", RegType::Sz, std::string("Ref\0", 4));
    LoadOptions(*store, loaded);
    // The full text from the save is still in the store, but it no longer belongs to the keyword
    // now stored, so it must be passed over.
    EXPECT_EQ(FullKeyword(loaded.HeaderMacro[1]), "Ref");
}

TEST_F(StoreTest, OptionsAndApplicationStateRoundTrip) {
    ProgramOptions options;
    options.Editor = "gedit --new-window";
    options.DropPrint = 1;
    options.ToolBar.Help = 1;
    SetFixedText(options.HeaderMacro[0].Keyword, "Subject:");
    options.HeaderMacro[0].LenRef = 12;
    options.HeaderMacro[25].PosRef = 9;
    ASSERT_EQ(SaveOptions(*store, options), 0);
    app.StyleNumber = 4;
    app.MainH = 600;
    // The path has 306 characters, more than the 256 bytes at which a style text is no longer
    // delivered, so it shows that paths take another way through the store.
    app.RecentFile[4] = "/very/" + std::string(300, 'p');  // native paths are not cut
    ASSERT_EQ(SaveAppState(*store, app), 0);

    // Fresh objects, so that anything matching below must have come from the store and not from
    // values left in memory.
    AppState loadedApp;
    ProgramOptions loaded;
    LoadAppState(*store, loadedApp, loaded);
    EXPECT_EQ(loadedApp.StyleNumber, 4);
    EXPECT_EQ(loadedApp.CurrentStyle, 4);
    EXPECT_EQ(loadedApp.MainH, 600);
    EXPECT_EQ(loadedApp.RecentFile[4], app.RecentFile[4]);
    EXPECT_EQ(loaded.Editor, "gedit --new-window");
    EXPECT_EQ(loaded.DropPrint, 1);
    EXPECT_EQ(loaded.ToolBar.Help, 1);
    EXPECT_STREQ(loaded.HeaderMacro[0].Keyword, "Subject:");
    EXPECT_EQ(loaded.HeaderMacro[0].LenRef, 12);
    EXPECT_EQ(loaded.HeaderMacro[25].PosRef, 9);
    EXPECT_EQ(Raw("Option\\HeaderMacro", "Keyword#A")->data.size(), 80u);
    EXPECT_EQ(Raw("Option\\HeaderMacro", "LSflag#Z")->type, RegType::Dword);
    // An empty text is stored as a single NUL, not left out.
    EXPECT_EQ(Raw("Default", "RecentFile1")->data, std::string(1, '\0'));
}

// A typed text CP932 cannot hold keeps its CP932 field for peers and the full text beside it,
// read back first; a text CP932 holds writes nothing beside it.
TEST_F(StoreTest, TypedTextsKeepEveryCharacterBesideTheirCp932Field) {
    Style s = Load(2);
    SetFullText(s.work, &StyleValues::StyleName, "Café ©");
    SetFullText(s.work, &StyleValues::HeaderForm, "%f — € %p");
    // The character between the brackets lies outside the 16-bit Unicode range and takes four
    // bytes in UTF-8, so the full text has to carry such characters too.
    SetFullText(s.work, &StyleValues::FormFeedString, "<<𩸽>>");
    SetFullText(s.work, &StyleValues::FooterForm, "- %p -");
    ASSERT_EQ(SaveStyle(*store, 2, s, app, hooks), 0);
    // The two characters CP932 lacks become question marks, giving six bytes, and 122 NULs fill
    // the field to 128. The full text beside it is not padded: eight bytes and a NUL for the name,
    // thirteen and a NUL for the header.
    EXPECT_EQ(Raw("STYLE2", "StyleName")->data, "Caf? ?" + std::string(122, '\0'));
    EXPECT_EQ(Raw("STYLE2", "StyleNameUtf8")->data, std::string("Café ©\0", 9));
    EXPECT_EQ(Raw("STYLE2\\Header", "HeaderFormUtf8")->data, std::string("%f — € %p\0", 14));
    EXPECT_EQ(Raw("STYLE2\\Header", "FormFeedStringUtf8")->type, RegType::Sz);
    EXPECT_FALSE(Raw("STYLE2\\Header", "FooterFormUtf8"));
    EXPECT_FALSE(Raw("STYLE2", "ExtensionUtf8"));

    Style again = Load(2);
    EXPECT_EQ(FullText(again.work, &StyleValues::StyleName), "Café ©");
    EXPECT_EQ(FullText(again.work, &StyleValues::HeaderForm), "%f — € %p");
    EXPECT_EQ(FullText(again.saved, &StyleValues::FormFeedString), "<<𩸽>>");
    EXPECT_EQ(FullText(again.work, &StyleValues::FooterForm), "- %p -");

    // A peer that rewrites the CP932 field alone: its text wins over the full text left behind.
    PutRaw("STYLE2\\Header", "HeaderForm", RegType::Sz, std::string("%p\0", 3));
    EXPECT_EQ(FullText(Load(2).work, &StyleValues::HeaderForm), "%p");

    // Typed again in CP932, the full text stored before is emptied.
    SetFullText(again.work, &StyleValues::StyleName, "Memo");
    ASSERT_EQ(SaveStyle(*store, 2, again, app, hooks), 0);
    // The value remains in the key as one NUL instead of being deleted, and such an empty full
    // text gives way to the CP932 field on the next load.
    EXPECT_EQ(Raw("STYLE2", "StyleNameUtf8")->data, std::string("\0", 1));
    EXPECT_EQ(FullText(Load(2).work, &StyleValues::StyleName), "Memo");
}

TEST_F(StoreTest, ReadStyleFormReadsTheHeaderSubkey) {
    Style s = Load(6);
    SetFixedText(s.work.FooterForm, "- %p -");
    ASSERT_EQ(SaveStyle(*store, 6, s, app, hooks), 0);
    // Slot 6 is read from the registry's Header subkey and slot 7 from the INI file, where the
    // same key stands directly in the style's section with no subkey.
    WriteIni("[STYLE7]\nHeaderForm=%F\n");
    char form[kStyleTextSize];
    ReadStyleForm(*store, 6, "FooterForm", form);
    EXPECT_STREQ(form, "- %p -");
    ReadStyleForm(*store, 7, "HeaderForm", form);
    EXPECT_STREQ(form, "%F");
}

TEST_F(StoreTest, LoadHooksRunLastAndMayWriteToTheStore) {
    std::vector<std::string> calls;
    // The hook writes to the very store that is being loaded, and the write has to succeed.
    // LoadStyle must therefore have finished its own reading, with nothing held that would block a
    // write, by the time it calls the hooks.
    hooks.SelectStylePrinter = [&](const std::string& keyName) {
        calls.push_back("select " + keyName);
        // As the printer selection does when the printer cannot be set up.
        SettingsKey key = CreateSettingsKey(*store, keyName + "\\Printer");
        char empty[kStyleTextSize] = {};
        EXPECT_EQ(WriteSettingSz(key, "PrinterName", empty, sizeof empty), 0);
        CloseSettingsKey(key);
    };
    hooks.RebuildStyleFonts = [&] { calls.push_back("fonts"); };
    Load(8);
    // The printer is selected before the fonts are rebuilt, and each hook runs once per load.
    EXPECT_EQ(calls, (std::vector<std::string>{"select STYLE8", "fonts"}));
    EXPECT_EQ(Raw("STYLE8\\Printer", "PrinterName")->data, std::string(128, '\0'));
}

// ---- Damage, interruption and concurrency ----------------------------------------------------

TEST_F(StoreTest, ADamagedDatabaseIsMovedAsideOnceAndTheNextSaveStartsAfresh) {
    // Each case is a plain function applied to the closed database file. The first leaves nothing
    // of the SQLite format; the second keeps the first page intact, so the file still looks like a
    // database until its tables are checked.
    struct Damage {
        const char* what;
        void (*apply)(const std::string& db);
    } damages[] = {
        {"not a database",
         [](const std::string& db) { std::ofstream(db, std::ios::binary) << std::string(5000, 'z'); }},
        {"damaged pages",
         [](const std::string& db) {
             // Opened for both input and output so that the rest of the file survives; output
             // alone would empty it. The overwritten bytes run from 4106 to 7105, within the
             // second page for a page size of 4096.
             std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(4096 + 10);  // inside the second page: the tables' own pages
             f << std::string(3000, '\xA5');
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        fs::remove_all(folder);
        {
            // A store with real content first.
            SettingsStore first(folder, ui);
            Style s;
            LoadStyle(first, 0, s, app, hooks);
            // Twenty styles with different header texts give the database enough real content for
            // the damage to fall on pages in use.
            for (int n = 0; n < 20; ++n) {
                SetFixedText(s.work.HeaderForm, std::string(100, static_cast<char>('a' + n)));
                ASSERT_EQ(SaveStyle(first, n, s, app, hooks), 0);
            }
        }
        const std::string db = folder + "/registry.db";
        d.apply(db);
        ui.messages = 0;
        // A new store stands for the next start of the program, and the damage is noticed when it
        // first opens the file. Several loads follow, yet one message is expected in total,
        // because after the first discovery the file is gone from its place.
        store = std::make_unique<SettingsStore>(folder, ui);
        WriteIni("[STYLE0]\nWidth=90\n");

        ProgramOptions options;
        LoadAppState(*store, app, options);
        Style s = Load(0);
        Load(1);
        EXPECT_EQ(ui.messages, 1);
        EXPECT_EQ(s.work.Width, 90);  // from the INI file
        EXPECT_EQ(options.MaxStyleNumber, 20);
        // Moving the file aside is all a load may do: no new database appears until the save
        // below.
        EXPECT_FALSE(fs::exists(db));
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("registry.db.damaged-", 0) == 0) ++aside;
        EXPECT_EQ(aside, 1);

        s.work.Width = 70;
        ASSERT_EQ(SaveStyle(*store, 0, s, app, hooks), 0);
        EXPECT_EQ(Load(0).work.Width, 70);
        EXPECT_EQ(ui.messages, 1);
    }
}

TEST_F(StoreTest, SomethingThatIsNoDatabaseFileIsMovedAsideToo) {
    // A folder with something in it cannot be opened as a database, nor removed as a file. Moving
    // it aside by name still works, and the next save can then create the real file.
    fs::create_directories(folder + "/registry.db/inner");
    Style s = Load(0);
    EXPECT_EQ(ui.messages, 1);
    EXPECT_FALSE(fs::exists(folder + "/registry.db"));
    s.work.Width = 33;
    ASSERT_EQ(SaveStyle(*store, 0, s, app, hooks), 0);
    EXPECT_EQ(Load(0).work.Width, 33);
    EXPECT_EQ(ui.messages, 1);
}

TEST_F(StoreTest, ASaveThatCannotBeWrittenKeepsTheWorkingCopyAndSaysSo) {
    Style s = Load(0);
    ASSERT_EQ(SaveStyle(*store, 0, s, app, hooks), 0);
    // Another process holds the write lock for longer than this store waits.
    CountingUi otherUi;
    // A second connection to the same folder stands in for the other process; SQLite keeps the two
    // apart by their locks just the same. The active check makes sure that the write lock is
    // really held before the failing saves are tried.
    Registry other(folder, otherUi);
    StoreTransaction holder(other, Mode::Write);
    ASSERT_TRUE(holder.Active());
    // Shortens the wait for the lock, so that each refused save fails after about 50 milliseconds.
    store->registry.busyTimeoutMs = 50;
    s.work.Width = 99;
    EXPECT_EQ(SaveStyle(*store, 0, s, app, hooks), 1);
    EXPECT_EQ(s.work.Width, 99);
    EXPECT_TRUE(StyleChanged(s));
    EXPECT_EQ(ui.messages, 1);
    ProgramOptions options;
    // Each refused save gives its own message, unlike a damaged database, which is reported once.
    // The count therefore rises to 2.
    EXPECT_EQ(SaveOptions(*store, options), 1);
    EXPECT_EQ(ui.messages, 2);
    // Releases the lock. The save that follows uses the same working copy, which still holds 99,
    // and now goes through without the user entering anything again.
    holder.Commit();
    EXPECT_EQ(SaveStyle(*store, 0, s, app, hooks), 0);
    EXPECT_EQ(Load(0).work.Width, 99);
}

// Gives the raw bytes, for comparing or patching a database file. A file that cannot be opened
// yields an empty string, not an error.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts the names that begin with the prefix given to moved files; rfind at position 0 acts as a
// starts-with test. The folder must exist, since the directory iterator throws otherwise.
int FilesAside(const std::string& folder) {
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("registry.db.damaged-", 0) == 0) ++aside;
    return aside;
}

// Messages reach the user interface in CP932, so the UTF-8 part is converted before the search.
// Comparing the two encodings directly would miss Japanese text.
bool Contains(const std::string& cp932Text, const std::string& utf8Part) {
    return cp932Text.find(Utf8ToCp932(utf8Part)) != std::string::npos;
}

TEST_F(StoreTest, ADatabaseTheUserMayNotReadIsLeftWhereItIsAndNeverWrittenOver) {
    const test::Unprivileged user = test::UnprivilegedUser();
    // File permissions do not stop root, so under root the test needs another user to run as and
    // is skipped when there is none.
    if (!user.available) GTEST_SKIP() << "root without a user \"nobody\" to run the test as";
    {
        Style s = Load(0);
        s.work.Width = 77;
        ASSERT_EQ(SaveStyle(*store, 0, s, app, hooks), 0);
    }
    // Closes the database before its bytes are read, so that the copy kept for the comparison is
    // complete and nothing changes the file behind it.
    store.reset();
    WriteIni("[STYLE0]\nWidth=90\n");
    const std::string db = folder + "/registry.db";
    const std::string before = FileBytes(db);
    // The folder belongs to the user, who could move the file aside; the file is not theirs
    // to read.
    ASSERT_EQ(chmod(temp.c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), user.uid, user.gid), 0);
    // Mode 0 shuts out the file's owner as well, so the test also works when it is not run by root
    // and the user owns the file.
    ASSERT_EQ(chmod(db.c_str(), 0), 0);

    // The checks gather their complaints in a string that is handed back, and an empty string
    // means that all of them held. The width tells the sources apart: 90 is the INI file's, 77 the
    // unreadable database's.
    std::string failures = test::RunUnprivileged(user, [&] {
        std::string why;
        CountingUi childUi;
        SettingsStore childStore(folder, childUi);
        AppState childApp;
        ProgramOptions options;
        LoadAppState(childStore, childApp, options);
        Style s;
        LoadStyle(childStore, 0, s, childApp, hooks);
        if (s.work.Width != 90) why += "Width " + std::to_string(s.work.Width) + " is not the INI's; ";
        if (childUi.messages != 1) why += std::to_string(childUi.messages) + " messages; ";
        if (!Contains(childUi.last, std::strerror(EACCES)) || !Contains(childUi.last, db))
            why += "the message names neither file nor reason: " + Cp932ToUtf8(childUi.last) + "; ";
        s.work.Width = 55;
        if (SaveStyle(childStore, 0, s, childApp, hooks) != 1) why += "a save reported success; ";
        if (s.work.Width != 55) why += "the working copy was replaced; ";
        return why;
    });
    EXPECT_EQ(failures, "");
    // Makes the file readable again, which the byte comparison and the last load need. That load
    // gives 77 and not the INI file's 90, so the stored style is intact and in charge once more.
    ASSERT_EQ(chmod(db.c_str(), 0600), 0);
    EXPECT_EQ(FilesAside(folder), 0);
    EXPECT_EQ(FileBytes(db), before);
    store = std::make_unique<SettingsStore>(folder, ui);
    EXPECT_EQ(Load(0).work.Width, 77);
}

TEST_F(StoreTest, ALoadLostToALockSaysSoAndItsDefaultsAreNotSavedUnasked) {
    Style s = Load(0);
    s.work.Width = 77;
    ASSERT_EQ(SaveStyle(*store, 0, s, app, hooks), 0);
    app.MainX = 123;
    ASSERT_EQ(SaveStyleWindowState(*store, 0, app), 0);
    app.RecentFile[0] = "/doc/a.txt";
    ASSERT_EQ(SaveAppState(*store, app), 0);

    // The next run starts while another process holds the database locked.
    store = std::make_unique<SettingsStore>(folder, ui);
    store->registry.busyTimeoutMs = 50;
    ui.messages = 0;
    sqlite3* other = nullptr;
    // An exclusive transaction is used because the loads themselves must fail here; a lock that
    // only held off other writers would still let them read.
    ASSERT_EQ(sqlite3_open((folder + "/registry.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    AppState runApp;
    ProgramOptions options;
    LoadAppState(*store, runApp, options);
    Style t;
    LoadStyle(*store, 0, t, runApp, hooks);
    // Two loads fail and one message appears, so the lock is reported once for the run and not for
    // each value or each load.
    EXPECT_EQ(ui.messages, 1);
    EXPECT_TRUE(Contains(ui.last, "使用中")) << Cp932ToUtf8(ui.last);
    EXPECT_EQ(runApp.RecentFile[0], "");
    EXPECT_EQ(t.work.Width, StyleValues().Width);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // What the program writes on its own leaves the stored values alone.
    runApp.MainX = 5;
    // The lock is already released, so it cannot be the cause of the refusal. The failed loads
    // have marked the style's window values and the application state as not really read, and both
    // automatic saves are turned away without a message.
    EXPECT_EQ(SaveStyleWindowState(*store, 0, runApp), 1);
    EXPECT_EQ(SaveAppState(*store, runApp), 1);
    // Hex 7b is 123, the value from before the lock; the 5 set above has not reached the store.
    EXPECT_EQ(Raw("STYLE0", "MainX")->data, std::string("\x7b\0\0\0", 4));
    EXPECT_EQ(Raw("Default", "RecentFile1")->data, std::string("/doc/a.txt\0", 11));
    EXPECT_EQ(ui.messages, 1);

    // A save the user asks for writes; afterwards the style's values are its own again.
    t.work.Width = 44;
    EXPECT_EQ(SaveStyle(*store, 0, t, runApp, hooks), 0);
    EXPECT_EQ(runApp.MainX, 123);  // the save's load made the stored window values current
    // Set again because the save's reload has just replaced the window values in runApp. From here
    // on the automatic save is accepted and 5 is stored.
    runApp.MainX = 5;
    EXPECT_EQ(SaveStyleWindowState(*store, 0, runApp), 0);
    EXPECT_EQ(Raw("STYLE0", "MainX")->data, std::string("\x05\0\0\0", 4));
    // A load that reads cleanly lifts the mark on the application state.
    LoadAppState(*store, runApp, options);
    EXPECT_EQ(runApp.RecentFile[0], "/doc/a.txt");
    EXPECT_EQ(SaveAppState(*store, runApp), 0);
    EXPECT_EQ(ui.messages, 1);
}

TEST_F(StoreTest, AnIndexThatDisagreesWithItsTableIsFoundWhenTheStoreIsFirstOpened) {
    Style s = Load(0);
    s.work.Width = 77;
    ASSERT_EQ(SaveStyle(*store, 0, s, app, hooks), 0);
    store.reset();
    // The index entry of STYLE0 names another key: the pages are sound (a quick check passes)
    // but looking STYLE0 up finds nothing.
    const std::string db = folder + "/registry.db";
    // The root page number is taken from SQLite's own catalogue, so the patch below does not
    // depend on where the index happens to lie in the file.
    int root = 0;
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_master WHERE tbl_name = 'reg_key' "
                                "AND type = 'index'", -1, &q, nullptr);
        if (sqlite3_step(q) == SQLITE_ROW) root = sqlite3_column_int(q, 0);
        sqlite3_finalize(q);
        sqlite3_close(raw);
    }
    ASSERT_GT(root, 0);
    std::string bytes = FileBytes(db);
    // SQLite keeps the page size in bytes 16 and 17 of the file, high byte first: 10 00 gives 256
    // * 16 + 0 = 4096.
    const size_t pageSize = 256 * static_cast<unsigned char>(bytes[16]) + static_cast<unsigned char>(bytes[17]);
    // Pages are numbered from 1, so page N starts at (N - 1) * pageSize. Key names are stored
    // folded to lower case. The assertion requires the match to lie before the end of this page,
    // and it also catches a failed search, whose result is larger than any offset.
    const size_t at = bytes.find("style0", (root - 1) * pageSize);
    ASSERT_LT(at, root * pageSize);
    // Turns style0 into style1 in the index alone. The length stays the same, so the page's
    // structure remains valid and only a comparison of index and table can reveal it.
    bytes[at + 5] = '1';
    std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes;

    ui.messages = 0;
    store = std::make_unique<SettingsStore>(folder, ui);
    WriteIni("[STYLE0]\nWidth=90\n");
    // Without that comparison the style would merely seem absent and the INI file would fill in
    // unnoticed. The message and the file set aside show that the mismatch itself was recognised.
    EXPECT_EQ(Load(0).work.Width, 90);
    EXPECT_EQ(ui.messages, 1);
    EXPECT_EQ(FilesAside(folder), 1);
    s.work.Width = 66;
    ASSERT_EQ(SaveStyle(*store, 0, s, app, hooks), 0);
    EXPECT_EQ(Load(0).work.Width, 66);
}

TEST_F(StoreTest, ASaveThatDoesNotReadBackKeepsTheWorkingCopyAndSaysSo) {
    Style s = Load(0);
    // The first save creates the rows. The trigger below reacts to updates, so it takes effect
    // when the next save writes over them.
    ASSERT_EQ(SaveStyle(*store, 0, s, app, hooks), 0);
    // A store that accepts every write but keeps no Width: each save reports success to SQLite.
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open((folder + "/registry.db").c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "CREATE TRIGGER forget AFTER UPDATE ON reg_value "
                               "WHEN new.fold = CAST('width' AS BLOB) BEGIN "
                               "DELETE FROM reg_value WHERE key = new.key AND fold = new.fold; END;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    ui.messages = 0;
    s.work.Width = 44;
    SetFixedText(s.work.HeaderForm, "kept");
    // SQLite reports no error for this save, so the failure can only be noticed by reading the
    // style back. Both edited fields stay in the working copy, and the style still counts as
    // changed.
    EXPECT_EQ(SaveStyle(*store, 0, s, app, hooks), 1);
    EXPECT_EQ(s.work.Width, 44);
    EXPECT_STREQ(s.work.HeaderForm, "kept");
    EXPECT_TRUE(StyleChanged(s));
    EXPECT_EQ(ui.messages, 1);
}

// Two styles that differ in every group, so that a mix of them shows.
StyleValues Variant(int which) {
    // Both variants start from the same defaults, so they differ only in the fields set here. User
    // paper is needed for PaperWidth to take part: with another size it would be neither stored
    // nor compared.
    StyleValues v = DefaultStyleValues(0, kPrinter);
    SetFixedText(v.StyleName, which ? "Second" : "First");
    v.Width = which ? 132 : 64;
    v.KeisenThickWidth = which ? 9 : 4;
    SetFixedText(v.FormFeedString, which ? "^L" : "<<FF>>");
    v.PaperSize = kPaperUser;
    v.PaperWidth = which ? 1111 : 2222;
    v.FooterFont.lfHeight = which ? -30 : -11;
    SetFixedText(v.FooterFont.lfFaceName, which ? "IPAGothic" : "IPAMincho");
    return v;
}

bool SameStyle(const StyleValues& a, const StyleValues& b) {
    // Uses the two styles as the working and saved copies of one, so equality here means exactly
    // what StyleChanged means by unchanged.
    Style s{a, b};
    return !StyleChanged(s);
}

TEST_F(StoreTest, ASaveKilledHalfWayLeavesTheOldStyleOrTheNewNeverAMix) {
    Style s;
    s.work = Variant(0);
    // Stores the first variant up front, so a child killed before its first commit still leaves a
    // complete style to find.
    ASSERT_EQ(SaveStyle(*store, 0, s, app, hooks), 0);
    // The fixed seed repeats the same delays on each run, although the point a child has reached
    // when it is killed still depends on the machine.
    std::mt19937 random(12345);
    int sawFirst = 0, sawSecond = 0;
    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two variants in turn until it is killed.
            CountingUi childUi;
            // The child opens its own store, because an SQLite connection must not be carried
            // across a fork.
            SettingsStore childStore(folder, childUi);
            AppState childApp;
            Style cs;
            for (int i = 0;; ++i) {
                cs.work = Variant(i % 2);
                SaveStyle(childStore, 0, cs, childApp, StyleLoadHooks{});
            }
        }
        // Waits between 2 and just under 32 milliseconds, so that the kill falls at different
        // moments of the child's loop from round to round.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 30000));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone, and its file locks with it, before the database is opened again.
        // The new store then has to deal with whatever an unfinished write left behind.
        waitpid(child, &status, 0);
        store = std::make_unique<SettingsStore>(folder, ui);
        Style loaded = Load(0);
        bool first = SameStyle(loaded.work, Variant(0));
        bool second = SameStyle(loaded.work, Variant(1));
        EXPECT_TRUE(first || second) << "round " << round << ": a mixed style was stored";
        sawFirst += first;
        sawSecond += second;
    }
    // An interrupted save must not pass for damage: no round may move the database aside or report
    // anything.
    EXPECT_EQ(ui.messages, 0);
    EXPECT_GT(sawFirst + sawSecond, 0);
}

TEST_F(StoreTest, TwoProcessesSavingAtOnceLoseNothing) {
    // The pipe is a starting gate. Nothing is ever written to it; each child waits in read until
    // the last write end is closed.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            // Each child has to close its own copy of the write end. Otherwise its read would
            // never see end of file and the test would hang.
            close(go[1]);
            char c;
            (void)!read(go[0], &c, 1);  // start together
            CountingUi childUi;
            SettingsStore childStore(folder, childUi);
            AppState childApp;
            int failures = 0;
            for (int i = 0; i < 10; ++i) {
                // The first child takes slots 0 to 9 and the second 10 to 19, so the processes
                // compete for the database but not for the same values, and any missing value is a
                // lost write.
                int slot = k * 10 + i;
                Style cs;
                cs.work = DefaultStyleValues(slot, kPrinter);
                cs.work.Width = 100 + slot;
                failures += SaveStyle(childStore, slot, cs, childApp, StyleLoadHooks{});
                // Set after the style is saved, since that save's reload may replace the window
                // values with stored ones.
                childApp.MainX = slot;
                failures += SaveStyleWindowState(childStore, slot, childApp);
            }
            // Leaves without running the test framework's or the parent's cleanup in the child.
            // The failures number at most 20, two for each of ten slots, which fits in an exit
            // status.
            _exit(failures);
        }
    }
    close(go[0]);
    close(go[1]);  // both children see end of file and start
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a child's save failed";
    }
    for (int slot = 0; slot < 20; ++slot) {
        EXPECT_EQ(Load(slot).work.Width, 100 + slot) << slot;
        // The load has just put the slot's own window values into app, so this checks the second
        // kind of save made by the children.
        EXPECT_EQ(app.MainX, slot);
    }
}

}  // namespace
}  // namespace lumeko
