// LUMEKO.INI lookups as GetPrivateProfileStringA and GetPrivateProfileIntA make them.
#include "platform/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/codec.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

// Checks the INI code at two levels. The first tests parse text held in memory and look values up
// through the profile functions, where a missing key shows as the default, "DEF" or 99. The later
// ones put real files, folders and devices at a path and ask an IniSource for them repeatedly,
// counting the messages it sends to the user. This helper copies through a 512-byte buffer, so
// size must not exceed 512.
std::string Get(const IniFile& f, const char* section, const char* key, uint32_t size = 128,
                const char* def = "DEF") {
    char buf[512];
    GetPrivateProfileString(f, section, key, def, buf, size);
    return buf;
}

TEST(Ini, StringLookupFollowsTheProfileRules) {
    // The parser ends a line at either CR or LF, so a CRLF pair yields an extra empty line, which
    // it skips; that lets all three line-end styles mix in one text.
    IniFile f = ParseIni(
        "; comment\r\n"
        "Orphan=before any section\r\n"
        "[STYLE0]\r\n"
        "  StyleName  =   Report  \r\n"
        "Width=100\n"
        "width=200\n"
        "Quoted=\"  spaced  \"\n"
        "Single='x'\n"
        "Unbalanced=\"abc\n"
        "Empty=\n"
        "no equals sign\n"
        "[ style0 ]\n"
        "Length=70\n"
        "[OPTION]\rEditor=vi\r");
    struct Case {
        const char* section;
        const char* key;
        uint32_t size;
        std::string expected;
    } cases[] = {
        {"style0", "STYLENAME", 128, "Report"},  // sections, keys without case; blanks trimmed
        {"STYLE0", "Width", 128, "100"},         // the first entry wins
        {"STYLE0", "Quoted", 128, "  spaced  "},  // enclosing quotes removed, inside kept
        {"STYLE0", "Single", 128, "x"},
        {"STYLE0", "Unbalanced", 128, "\"abc"},
        {"STYLE0", "Empty", 128, ""},
        {"STYLE0", "Length", 128, "DEF"},  // only the first section of a name is searched
        {"STYLE0", "no equals sign", 128, "DEF"},
        {"STYLE0", "StyleName", 4, "Rep"},  // cut to size - 1
        {"OPTION", "Editor", 128, "vi"},    // lone CR line ends
        {"Lumeko", "Orphan", 128, "DEF"},
        {"MISSING", "Width", 3, "DE"},  // the default is cut too
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(f, c.section, c.key, c.size), c.expected) << c.section << "/" << c.key;
}

TEST(Ini, IntegersReadAsTheProfileDoes) {
    // An empty value (f) gives the default 99, but text without digits (d) gives 0. h wraps in 32
    // bits to 0xFFFFFFFF and reads as -1, while i stops at the "x" after its first 0. The quotes
    // around j are gone before the digits are read.
    IniFile f = ParseIni(
        "[S]\na=  42\nb=-7\nc=12abc\nd=abc\ne=0x1F\nf=\ng=+5\nh=4294967295\ni=0x80000000\n"
        "j=\"13\"\n");
    struct Case {
        const char* key;
        int32_t expected;
    } cases[] = {{"a", 42}, {"b", -7},  {"c", 12}, {"d", 0},  {"e", 0},        {"f", 99},
                 {"g", 5},  {"h", -1},  {"i", 0},             {"j", 13},       {"missing", 99}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileInt(f, "s", c.key, 99), c.expected) << c.key;
}

TEST(Ini, Utf8FileWithByteOrderMarkIsReadAsCp932) {
    // "明朝" in UTF-8 after a byte-order mark; the lookup yields CP932 bytes.
    IniFile f = ParseIni("\xEF\xBB\xBF[STYLE0]\nFontFaceName=\xE6\x98\x8E\xE6\x9C\x9D\n");
    EXPECT_EQ(Get(f, "STYLE0", "FontFaceName"), "\x96\xbe\x92\xa9");
    // Without the mark the bytes are CP932 already and stay as they are.
    IniFile raw = ParseIni("[STYLE0]\nFontFaceName=\x96\xbe\x92\xa9\n");
    EXPECT_EQ(Get(raw, "STYLE0", "FontFaceName"), "\x96\xbe\x92\xa9");
    // Native texts (paths) come out as UTF-8 from either file, with nothing lost to CP932.
    IniFile paths = ParseIni("\xEF\xBB\xBF[Lumeko]\nOpenFileDir=/home/\xC3\xA9t\xC3\xA9\n");
    // Here native is a copy of the file's own bytes, while value has been through CP932.
    EXPECT_EQ(FindIniEntry(paths, "lumeko", "openfiledir")->native, "/home/\xC3\xA9t\xC3\xA9");
    // In a file without the mark, native is instead converted from the CP932 bytes.
    EXPECT_EQ(FindIniEntry(raw, "STYLE0", "FontFaceName")->native, "\xE6\x98\x8E\xE6\x9C\x9D");
}

TEST(Ini, SourceRereadsTheFileWhenItChanges) {
    // The process id in the name keeps test runs going on at the same time from sharing a file.
    std::string path = std::filesystem::temp_directory_path() /
                       ("lumeko-ini-" + std::to_string(::getpid()) + ".ini");
    IniSource source(path);
    EXPECT_TRUE(source.File().sections.empty());  // a missing file is an empty one
    { std::ofstream(path) << "[A]\nk=1\n"; }
    // The temporary stream closes at the end of its statement, so the text is in the file before
    // File() calls stat.
    EXPECT_EQ(GetPrivateProfileInt(source.File(), "A", "k", 0), 1);
    { std::ofstream(path) << "[A]\nk=22\n"; }
    // The new text is one byte longer (9 against 8), so the size gives the change away even if
    // both writes get the same modification time.
    EXPECT_EQ(GetPrivateProfileInt(source.File(), "A", "k", 0), 22);
    std::remove(path.c_str());
}

// What stands at the INI file's path decides whether it is read: only a regular file within
// the bound. Everything else is an empty file, told once, and never waited on.
TEST(Ini, OnlyARegularFileWithinTheBoundIsReadAndASkippedOneIsToldOnce) {
    test::TempDir dir("lumeko-ini");
    ASSERT_FALSE(dir.Path().empty());
    const std::string entry = "[A]\nk=7\n";
    struct Case {
        const char* what;
        bool read;  // the file's values are used
        // Lambdas without captures convert to this pointer type, and the void return is what
        // ASSERT_ macros need in order to leave a function early.
        void (*make)(const std::string& path, const std::string& entry);
    } cases[] = {
        {"a FIFO without a writer", false,
         [](const std::string& path, const std::string&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a link to an endless device", false,
         [](const std::string& path, const std::string&) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
        {"a folder", false,
         [](const std::string& path, const std::string&) { std::filesystem::create_directory(path); }},
        {"a regular file past the bound", false,
         [](const std::string& path, const std::string& entry) {
             // The entry comes first, so a reader that merely cut the file at the bound would
             // still find k. With its 8 bytes the file is kIniSizeLimit + 8 bytes long.
             std::ofstream(path, std::ios::binary) << entry << std::string(kIniSizeLimit, ';');
         }},
        {"a large regular file within the bound", true,
         [](const std::string& path, const std::string& entry) {
             // This comes to kIniSizeLimit - 92 bytes. The padding forms one long comment line, so
             // k still reads as 7.
             std::ofstream(path, std::ios::binary) << entry << std::string(kIniSizeLimit - 100, ';');
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Path() + "/LUMEKO" + std::to_string(n++) + ".INI";
        c.make(path, entry);
        // Findings are collected in a string and handed back from the child; an empty one means
        // the case passed.
        std::string failures = test::RunInChild([&]() -> std::string {
            test::CountingUi ui;
            // Each case gets a new source, as the reason last reported is remembered per object.
            IniSource source(path, &ui);
            std::string why;
            // A skipped path is never marked as loaded, so all three calls examine it again and
            // reach Skip; only the remembered reason holds the count at one message. The file that
            // is read comes from the cache after the first call.
            for (int i = 0; i < 3; ++i) {
                int k = GetPrivateProfileInt(source.File(), "A", "k", -1);
                if (k != (c.read ? 7 : -1)) why += "k is " + std::to_string(k) + "; ";
            }
            if (ui.messages != (c.read ? 0 : 1)) why += std::to_string(ui.messages) + " messages; ";
            // ASCII text is the same in CP932, so an ASCII path can be searched for in the message
            // without converting it.
            if (!c.read && ui.last.find(path) == std::string::npos) why += "the message names no file; ";
            return why;
        });
        EXPECT_EQ(failures, "");
    }
}

TEST(Ini, AnUnreadableFileIsToldOnceInsteadOfIgnored) {
    // Root may read a file whatever its mode bits say, so the refusal can only be seen as an
    // ordinary user.
    const test::Unprivileged user = test::UnprivilegedUser();
    if (!user.available) GTEST_SKIP() << "root without a user \"nobody\" to run the test as";
    test::TempDir dir("lumeko-ini");
    ASSERT_FALSE(dir.Path().empty());
    // Other users need search permission on the folder to stat the file inside it; otherwise the
    // failure would come from stat and not from opening the file.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const std::string path = dir.Write("LUMEKO.INI", "[A]\nk=7\n");
    // Mode 0 still lets stat succeed, so the source gets past its type and size checks and fails
    // at open with EACCES.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    std::string failures = test::RunUnprivileged(user, [&]() -> std::string {
        test::CountingUi ui;
        IniSource source(path, &ui);
        std::string why;
        for (int i = 0; i < 3; ++i)
            if (GetPrivateProfileInt(source.File(), "A", "k", -1) != -1) why += "read anyway; ";
        if (ui.messages != 1) why += std::to_string(ui.messages) + " messages; ";
        // Skip converts the whole message to CP932, so the expected reason is converted likewise
        // before the search.
        if (ui.last.find(Utf8ToCp932(std::strerror(EACCES))) == std::string::npos)
            why += "the message gives no reason: " + Cp932ToUtf8(ui.last);
        return why;
    });
    EXPECT_EQ(failures, "");
}

}  // namespace
}  // namespace lumeko
