// The command line: option groups, where options end, how the file list is joined and split,
// and the growing of unquoted names with blanks.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "job/passes.h"

namespace lumeko {
namespace {

TEST(CommandLineTest, OptionGroups) {
    struct Case {
        std::vector<std::string> args;
        int quick, drop, clip, icon, select;
        std::optional<int32_t> style;
        int32_t jump;
        std::string files;
    };
    const Case cases[] = {
        {{"/qp"}, 1, 1, -1, -1, -1, std::nullopt, 0, ""},
        {{"-Q-", "/P"}, 0, 1, -1, -1, -1, std::nullopt, 0, ""},
        {{"/p-", "a.txt"}, -1, 0, -1, -1, -1, std::nullopt, 0, "a.txt"},
        {{"/cms"}, -1, -1, 1, 1, 1, std::nullopt, 0, ""},
        {{"/3"}, -1, -1, -1, -1, -1, 3, 0, ""},
        {{"/j120", "a.txt"}, -1, -1, -1, -1, -1, std::nullopt, 120, "a.txt"},
        {{"a.txt", "/j120"}, -1, -1, -1, -1, -1, std::nullopt, 120, "a.txt"},
        {{"/J7q"}, 1, -1, -1, -1, -1, std::nullopt, 7, ""},
        // Letters the program does not know and stray signs are ignored.
        {{"/x-z5"}, -1, -1, -1, -1, -1, 5, 0, ""},
        // A group without digits sets no number.
        {{"/j"}, -1, -1, -1, -1, -1, std::nullopt, 0, ""},
        // "--" ends the options; a lone "-" is a file name.
        {{"--", "/q", "-p"}, -1, -1, -1, -1, -1, std::nullopt, 0, "/q -p"},
        {{"-"}, -1, -1, -1, -1, -1, std::nullopt, 0, "-"},
        // An argument with a further slash is a path, not a group.
        {{"/tmp/x/a.txt"}, -1, -1, -1, -1, -1, std::nullopt, 0, "/tmp/x/a.txt"},
        // Arguments holding a blank are quoted in the file list.
        {{"My Documents/a.txt", "b.txt"}, -1, -1, -1, -1, -1, std::nullopt, 0,
         "\"My Documents/a.txt\" b.txt"},
        {{"/99999999999999999999"}, -1, -1, -1, -1, -1, INT32_MAX, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        CommandLine line = ParseArguments(c.args);
        EXPECT_EQ(line.QuickMode, c.quick);
        EXPECT_EQ(line.DropPrint, c.drop);
        EXPECT_EQ(line.ClipStart, c.clip);
        EXPECT_EQ(line.IconStart, c.icon);
        EXPECT_EQ(line.StyleSelect, c.select);
        EXPECT_EQ(line.Style, c.style);
        EXPECT_EQ(line.JumpLine, c.jump);
        EXPECT_EQ(line.FileList, c.files);
    }
}

TEST(CommandLineTest, HelpVersionAndUnknownLongOptions) {
    for (const char* help : {"--help", "-h", "/?", "-?"}) EXPECT_TRUE(ParseArguments({help}).Help) << help;
    for (const char* version : {"--version", "-V"}) EXPECT_TRUE(ParseArguments({version}).Version) << version;
    EXPECT_FALSE(ParseArguments({"--", "-h"}).Help);
    CommandLine line = ParseArguments({"--frobnicate", "a.txt"});
    ASSERT_EQ(line.Unknown.size(), 1u);
    EXPECT_EQ(line.Unknown[0], "--frobnicate");
    EXPECT_EQ(line.FileList, "a.txt");
}

// The window ignores what in a group is no option; without a display, where only the quick
// mode can run, that and a missing file are usage errors.
TEST(CommandLineTest, WithoutADisplay) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"/q", "a.txt"}, ""},
        {{"a.txt"}, ""},  // the stored quick mode may print it
        {{"/q"}, "no file to print"},
        {{"/qp-", "/3"}, "no file to print"},
        {{}, "no display, and no file to print (lumeko /q FILE...)"},
        {{"/qx", "a.txt"}, "unknown option /qx"},
        {{"-k"}, "unknown option -k"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseArguments(c.args);
        EXPECT_EQ(WithoutDisplayError(line), c.error) << ::testing::PrintToString(c.args);
    }
    // The group's known letters still count.
    const CommandLine line = ParseArguments({"/qx"});
    EXPECT_EQ(line.QuickMode, 1);
    EXPECT_EQ(line.Ignored, std::vector<std::string>{"/qx"});
}

TEST(CommandLineTest, AnArgumentNamingAnExistingPathIsAFile) {
    char dir[] = "/tmp/lumeko-cl-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    std::ofstream("-q").put('x');
    CommandLine line = ParseArguments({"-q"});
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(line.QuickMode, -1);
    EXPECT_EQ(line.FileList, "-q");
}

TEST(CommandLineTest, StyleNumberBounds) {
    struct Case {
        std::vector<std::string> args;
        int32_t stored, max, expected;
        bool fromCommandLine;
    };
    const Case cases[] = {
        {{"/5", "a.txt"}, 0, 5, 0, true},
        {{"/5", "a.txt"}, 0, 6, 5, true},
        {{"a.txt"}, 7, 5, 0, false},  // the stored number is bounded as well
        {{"a.txt"}, 4, 5, 4, false},
        {{"a.txt"}, -1, 5, 0, false},
    };
    for (const Case& c : cases) {
        AppState app;
        ProgramOptions options;
        options.MaxStyleNumber = c.max;
        app.CurrentStyle = c.stored;
        EXPECT_EQ(ApplyCommandLine(ParseArguments(c.args), app, options), c.fromCommandLine);
        EXPECT_EQ(app.CurrentStyle, c.expected);
    }
}

TEST(CommandLineTest, OptionsOverrideTheStoredOnesForTheRun) {
    AppState app;
    ProgramOptions options;
    options.DropPrint = 1;
    options.QuickMode = 0;
    ApplyCommandLine(ParseArguments({"/p-q", "a.txt"}), app, options);
    EXPECT_EQ(options.DropPrint, 0);
    EXPECT_EQ(options.QuickMode, 1);
    EXPECT_EQ(options.ClipStart, 0);  // untouched
}

TEST(CommandLineTest, AbsolutePath) {
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(AbsolutePath("/a//b/./c.txt"), "/a/b/c.txt");
    EXPECT_EQ(AbsolutePath("/x/../y"), "/x/../y");
    EXPECT_EQ(AbsolutePath("a.txt"), (cwd == "/" ? "" : cwd) + "/a.txt");
    EXPECT_EQ(AbsolutePath("/"), "/");
}

// The file list against a set of files that open.
std::vector<FileListItem> Split(std::string_view list, std::set<std::string> existing) {
    return SplitFileList(list, [&](const std::string& path) { return existing.count(path) > 0; });
}

TEST(CommandLineTest, FileListSplitting) {
    struct Case {
        std::string list;
        std::set<std::string> existing;
        std::vector<std::pair<bool, std::string>> expected;
    };
    const Case cases[] = {
        // An unquoted name with a blank grows until it opens.
        {"/d/My Documents/a.txt", {"/d/My Documents/a.txt"}, {{true, "/d/My Documents/a.txt"}}},
        // Quoted, it opens directly; the quotes are dropped.
        {"\"/d/My Documents/a.txt\" /d/b.txt", {"/d/My Documents/a.txt", "/d/b.txt"},
         {{true, "/d/My Documents/a.txt"}, {true, "/d/b.txt"}}},
        // The middle file is missing: it grows to take in b.txt and fails as a whole.
        {"/d/a.txt /d/missing.txt /d/b.txt", {"/d/a.txt", "/d/b.txt"},
         {{true, "/d/a.txt"}, {false, "/d/missing.txt /d/b.txt"}}},
        // Several blanks between names make no empty names.
        {"/d/a.txt   /d/b.txt", {"/d/a.txt", "/d/b.txt"}, {{true, "/d/a.txt"}, {true, "/d/b.txt"}}},
        {"/d/gone.txt", {}, {{false, "/d/gone.txt"}}},
        {"", {}, {}},
        // Standard input is a name of its own; the names around it are still tried.
        {"- /d/a.txt", {"/d/a.txt"}, {{true, "-"}, {true, "/d/a.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<FileListItem> items = Split(c.list, c.existing);
        ASSERT_EQ(items.size(), c.expected.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].opened, c.expected[i].first);
            EXPECT_EQ(items[i].path, c.expected[i].second);
        }
    }
}

TEST(CommandLineTest, ArgumentsWithBlanksRoundTripThroughTheFileList) {
    CommandLine line = ParseArguments({"/d/My Documents/a.txt", "/d/b.txt"});
    std::vector<FileListItem> items = Split(line.FileList, {"/d/My Documents/a.txt", "/d/b.txt"});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, "/d/My Documents/a.txt");
    EXPECT_EQ(items[1].path, "/d/b.txt");
}

TEST(CommandLineTest, CanOpenDocument) {
    char dir[] = "/tmp/lumeko-open-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/a.txt";
    std::ofstream(file) << "x";
    EXPECT_TRUE(CanOpenDocument(file));
    EXPECT_FALSE(CanOpenDocument(dir));
    EXPECT_FALSE(CanOpenDocument(std::string(dir) + "/none.txt"));
    EXPECT_FALSE(CanOpenDocument(""));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumeko
