// lumeko-inspect store: the dump of a real store and the style that --home, --style and --set
// make, run through the built tool.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/test_support.h"
#include "platform/ui.h"
#include "settings/store.h"

namespace lumeko {
namespace {

namespace fs = std::filesystem;

using ToolRun = test::CommandRun;

ToolRun Inspect(const std::string& args) { return test::RunCommand(std::string(LUMEKO_INSPECT) + " " + args); }

// Each test works on its own temporary folder, which serves as the configuration folder. A test
// fills it in this process through SettingsStore, a LUMEKO.INI or raw SQL, then runs the built
// tool on it and checks what it prints.
class InspectStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running. With an empty path the tests
        // would write "/LUMEKO.INI" at the file system's root, and "--home " would be left without
        // its folder.
        ASSERT_FALSE(tempDir.Path().empty());
        home = tempDir.Path();
    }
    test::TempDir tempDir{"lumeko-inspect-store"};
    std::string home;
    StderrUi ui;
};

TEST_F(InspectStoreTest, DumpPrintsEveryKeyAndValueInNameOrder) {
    SettingsStore store(home, ui);
    {
        // The inner block ends the write operation and closes the store before the tool, a
        // separate process, reads the same folder.
        StoreOperation op(store, StoreTransaction::Mode::Write);
        SettingsKey option = CreateSettingsKey(store, "Option");
        // A dword is dumped as its stored bytes, low byte first: 30 is 0x1e and prints as
        // 1e000000, 80 below is 0x50 and prints as 50000000.
        WriteSettingDword(option, "MaxStyleNumber", 30);
        // The size 3 counts the terminating zero, so the dump shows 76 69 00.
        WriteSettingSz(option, "Editor", "vi", 3);
        SettingsKey toolBar = CreateSettingsSubkey(option, "ToolBar");  // a key without values
        SettingsKey layout = CreateSettingsKey(store, "STYLE0\\Layout");
        WriteSettingDword(layout, "Width", 80);
        SettingsKey printer = CreateSettingsKey(store, "STYLE0\\Printer");
        const unsigned char a4[] = {9, 0};
        WriteSettingBinary(printer, "PaperSize", a4, 2);
        // Created last but listed first: names are compared without regard to case, whereas plain
        // byte order would put "Option" and "STYLE0" before "a". Its empty value leaves a blank at
        // the end of the line.
        SettingsKey a = CreateSettingsKey(store, "a");
        WriteSettingBinary(a, "B", nullptr, 0);
    }
    ToolRun r = Inspect("store dump --home " + home);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "[a]\n"
              "B binary \n"
              "[Option]\n"
              "Editor sz 766900\n"
              "MaxStyleNumber dword 1e000000\n"
              "[Option\\ToolBar]\n"
              "[STYLE0]\n"
              "[STYLE0\\Layout]\n"
              "Width dword 50000000\n"
              "[STYLE0\\Printer]\n"
              "PaperSize binary 0900\n");
    // Without a database the tree is empty, and nothing is made.
    ToolRun empty = Inspect("store dump --home " + home + "/none");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_FALSE(fs::exists(home + "/none"));
}

TEST_F(InspectStoreTest, StyleComesFromTheStoreBeforeTheSetOptions) {
    {
        SettingsStore store(home, ui);
        Style s;
        AppState app;
        // Loading first fills the whole style, so the save below differs from what was loaded only
        // in the two fields set here.
        LoadStyle(store, 3, s, app, {});
        s.work.Width = 50;
        SetFixedText(s.work.HeaderForm, "%f");
        ASSERT_EQ(SaveStyle(store, 3, s, app, {}), 0);
    }
    // Slot 4 is never saved to the store, so its values can only come from this file.
    std::ofstream(home + "/LUMEKO.INI") << "[STYLE4]\nTabStop=4\nHeaderFontHeight=-20\n";
    // The line feeds on both sides make this match whole lines, so "Width 50" does not match
    // "Width 500". The first line of the output has none before it, which is why StyleName is
    // checked with rfind at position 0.
    auto has = [](const ToolRun& r, const std::string& line) {
        return r.out.find("\n" + line + "\n") != std::string::npos;
    };
    ToolRun three = Inspect("store style --home " + home + " --style 3 --set Length=20");
    EXPECT_EQ(three.status, 0);
    EXPECT_TRUE(has(three, "Width 50")) << three.out;
    EXPECT_TRUE(has(three, "Length 20"));
    EXPECT_TRUE(has(three, "HeaderForm \"%f\""));
    EXPECT_EQ(three.out.rfind("StyleName \"STYLE3\"\n", 0), 0u);

    ToolRun four = Inspect("store style --home " + home + " --style 4");
    EXPECT_TRUE(has(four, "TabStop 4"));
    EXPECT_TRUE(has(four, "HeaderFont.FontHeight -20"));
    EXPECT_TRUE(has(four, "TextFont.FontHeight -13"));

    // Neither --home nor --style: the defaults, whatever the user's own store holds.
    ToolRun plain = Inspect("store style");
    EXPECT_TRUE(has(plain, "Width 80"));
    EXPECT_EQ(Inspect("store frobnicate").status, 2);
}

// Turning the JIS/EUC filter on from the command line reads the text as the filters say, unless
// an encoding is chosen there too or the style stores one.
TEST_F(InspectStoreTest, TheJisEucFilterSetHereChoosesTheFiltersUnlessAnEncodingIsStoredOrSet) {
    {
        SettingsStore store(home, ui);
        Style s;
        AppState app;
        LoadStyle(store, 2, s, app, {});
        // Detection is also what results when nothing is stored and the filter is off. Saving it
        // shows that a stored value counts by being there, not by differing from the default.
        s.work.InputEncoding = kInputEncodingDetect;
        ASSERT_EQ(SaveStyle(store, 2, s, app, {}), 0);
    }
    std::ofstream(home + "/LUMEKO.INI") << "[STYLE5]\nKanjiTransform=1\n[STYLE6]\nInputEncoding=1\n";
    // The second case also shows that names given to --set ignore case and that the last setting
    // wins: the filter ends up off, so detection stays.
    struct Case {
        std::string args;
        int encoding;
    } cases[] = {
        {"--set KanjiTransform=1", kInputEncodingFilters},
        {"--set kanjitransform=1 --set KanjiTransform=0", kInputEncodingDetect},
        {"--set KanjiTransform=1 --set InputEncoding=1", kInputEncodingUtf8},
        {"--set KanjiTransform=1 --encoding detect", kInputEncodingDetect},
        {"--home " + home + " --style 1 --set KanjiTransform=1", kInputEncodingFilters},
        {"--home " + home + " --style 2 --set KanjiTransform=1", kInputEncodingDetect},  // stored
        {"--home " + home + " --style 5", kInputEncodingFilters},
        {"--home " + home + " --style 6 --set KanjiTransform=1", kInputEncodingUtf8},
    };
    for (const Case& c : cases) {
        ToolRun r = Inspect("store style " + c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_NE(r.out.find("\nInputEncoding " + std::to_string(c.encoding) + "\n"), std::string::npos)
            << c.args << "\n" << r.out;
    }
}

// Rows no path can reach (an empty name, a backslash in a name, a key that is its own parent
// or claims the application key's id) are not listed, and the dump ends.
TEST_F(InspectStoreTest, DumpEndsWhateverKeyRowsTheDatabaseHolds) {
    {
        // Writing one ordinary key through the store creates the database and its tables, which
        // the raw inserts below need.
        SettingsStore store(home, ui);
        SettingsKey key = CreateSettingsKey(store, "Good\\Inner");
        WriteSettingDword(key, "N", 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home + "/registry.db").c_str(), &db), SQLITE_OK);
    // Parent 0 places a row directly under the application key. DumpKey has no depth limit, so
    // following a key that is its own parent would never end, and a name holding a backslash would
    // print like the path of a nested key.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO reg_key(id, parent, name, fold) VALUES"
                           " (100, 0, x'', x''), (101, 1, x'', x''),"
                           " (102, 0, CAST('a\\b' AS BLOB), CAST('a\\b' AS BLOB)),"
                           " (0, 0, CAST('Self' AS BLOB), CAST('self' AS BLOB)),"
                           " (103, 103, CAST('Loop' AS BLOB), CAST('loop' AS BLOB))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ToolRun r = Inspect("store dump --home " + home);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[Good]\n[Good\\Inner]\nN dword 01000000\n");
}

}  // namespace
}  // namespace lumeko
