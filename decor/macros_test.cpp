// Tests of the header and footer format macros, the page-number text and the path split.
#include "decor/macros.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/codec_chars.h"

namespace lumeko {
namespace {

// The three parts as CP932 text, from a CP932 format.
struct Expanded {
    std::string Left, Centre, Right;
};
// Converts at both ends, so a test can write its format and its expected texts as CP932 bytes
// while ExpandFormat itself works on characters. The braces fill Left, Centre and Right by
// position, so the member order of Expanded must stay as it is.
Expanded Expand(std::string_view format, const MacroFields& f, const ExpansionValues& values) {
    const ExpandedFormat e = ExpandFormat(Cp932ToChars(format), f, values);
    return {CharsToCp932(e.Left), CharsToCp932(e.Centre), CharsToCp932(e.Right)};
}
void Capture(BodyReference& reference, std::string_view cp932) {
    SetCapturedText(reference, Cp932ToChars(cp932));
}
std::string Captured(const BodyReference& reference) { return CharsToCp932(CapturedText(reference)); }

// All tests run in UTC so that a time stamp names one calendar date everywhere.
class MacrosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // PrepareDateFields and PrepareFileFields convert with localtime_r, which need not reread
        // TZ by itself; tzset makes the new zone take effect.
        setenv("TZ", "UTC0", 1);
        tzset();
        // The environment belongs to the whole process, and the UserName test changes and then
        // unsets this variable, so it is set again before each test.
        setenv("USERNAME", "tanaka", 1);
    }

    // The inverse of PrepareDateFields: timegm reads the fields as UTC, and with TZ at UTC0
    // localtime_r gives the same fields back. The weekday is not passed in; it follows from the
    // date.
    static int64_t Stamp(int year, int month, int day, int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        return static_cast<int64_t>(timegm(&t));
    }

    // Starts from new MacroFields on each call, so HeiseiYear holds its initial text unless the
    // given year replaces it. A test of a kept value has to reuse one object instead.
    MacroFields At(int year, int month, int day, int hour, int minute, int second) {
        MacroFields f;
        f.TimeStamp = Stamp(year, month, day, hour, minute, second);
        PrepareDateFields(f);
        return f;
    }

    // The left part of a format without separators.
    std::string Left(std::string_view format, const MacroFields& f) {
        return Expand(format, f, values).Left;
    }

    // Belongs to the fixture, which gtest builds anew for each test, so changes here do not leak
    // into the next one. CurrentFile is a view: the string behind it must live until the last
    // expansion that uses it.
    ExpansionValues values;
};

TEST_F(MacrosTest, DateAndTimeTexts) {
    // Monday 17 February 1997, 09:05:07.
    MacroFields f = At(1997, 2, 17, 9, 5, 7);
    // Month, day and hour carry no leading zero, minute and second do. The era year is 1997 - 1988
    // = 9.
    EXPECT_EQ(Left("%Y %y %g %m %N %d %W %H %h %n %M %S", f), "1997 97 9 2 Feb 17 Mon 9 9 AM 05 07");
    EXPECT_EQ(Left("%w", f), "\x8c\x8e");  // 月

    struct Case { int year, month, day, hour, minute; const char* format; const char* expected; };
    // The edges of each rule: 1990 - 1988 = 2 is the first era year that passes the "> 1" test,
    // while 1989 gives 1 and leaves the text alone. For %h, hour 12 becomes 12 - 12 = 0 and hour
    // 23 becomes 11.
    const Case cases[] = {
        {2005, 6, 1, 8, 0, "%y", "05"},
        {1990, 1, 1, 0, 0, "%g", "2"},
        {2026, 12, 20, 0, 0, "%g", "38"},
        {1989, 6, 1, 0, 0, "%g", "\x8c\xb3"},  // 元: the era year is not counted yet
        {2001, 1, 1, 0, 30, "%h:%M %n %H", "0:30 AM 0"},
        {2001, 1, 1, 12, 30, "%h:%M %n %H", "0:30 PM 12"},
        {2001, 1, 1, 23, 59, "%h %n %H", "11 PM 23"},
        {2026, 12, 20, 0, 0, "%w%W %N", "\x93\xfa" "Sun Dec"},  // 日 on a Sunday
        {2026, 12, 26, 0, 0, "%w%W", "\x93\x79" "Sat"},           // 土: trail byte 0x79
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Left(c.format, At(c.year, c.month, c.day, c.hour, c.minute, 0)), c.expected)
            << c.format << " in " << c.year;
    }
}

TEST_F(MacrosTest, EraYearKeepsItsLastValueBefore1990) {
    // 2026 stores 2026 - 1988 = 38. The second call on the same object computes 1, which is not
    // stored, while Year is still rewritten.
    MacroFields f = At(2026, 1, 1, 0, 0, 0);
    f.TimeStamp = Stamp(1989, 1, 1, 0, 0, 0);
    PrepareDateFields(f);
    EXPECT_EQ(f.HeiseiYear, "38");
    EXPECT_EQ(f.Year, "1989");
}

TEST_F(MacrosTest, LastSecondTheClockCanName) {
    // 31 December of the year 2147485547, 23:59:59 UTC: tm_year is the largest int, the
    // calendar year lies above it.
    MacroFields f;
    // tm_year is 2147483647 here; adding 1900 gives 2147485547, which would overflow a 32-bit int.
    // The era year is that sum less 1988, 2147483559.
    f.TimeStamp = 67768036191676799;
    PrepareDateFields(f);
    EXPECT_EQ(Left("%Y %y %g %m %d %H:%M:%S", f), "2147485547 47 2147483559 12 31 23:59:59");
}

TEST_F(MacrosTest, ThreePartsWithPagesAndFileName) {
    MacroFields f = At(2001, 3, 5, 10, 0, 0);  // a Monday
    values.CurrentFile = "/txt/A.TXT";
    values.DisplayedPage = 3;
    values.PageTotal = 12;
    Expanded e = Expand("%Y/%m/%d (%w)|%f|%p/%P", f, values);
    EXPECT_EQ(e.Left, "2001/3/5 (\x8c\x8e)");
    EXPECT_EQ(e.Centre, "A.TXT");
    EXPECT_EQ(e.Right, "3/12");

    // One separator: the page number stands in the middle; no separator: all left.
    e = Expand("x|%p", f, values);
    EXPECT_EQ(e.Centre, "3");
    EXPECT_EQ(e.Right, "");
    // The third "|" ends the loop, so "d" is dropped rather than joined to the right part.
    e = Expand("a|b|c|d", f, values);
    EXPECT_EQ(e.Left + "," + e.Centre + "," + e.Right, "a,b,c");
}

TEST_F(MacrosTest, PageNumbersAreCutToFourCharacters) {
    MacroFields f;
    struct Case { int32_t page; const char* expected; };
    // The sign counts towards the four characters: -1234 needs five, is cut to the digits 1234,
    // and then "-" replaces the first of them, giving -234.
    const Case cases[] = {{7, "7"}, {123, "123"}, {12345, "2345"}, {0, "0"}, {-5, "-5"},
                          {-1234, "-234"}};  // pages shown from a base below 1
    for (const Case& c : cases) {
        values.DisplayedPage = c.page;
        values.PageTotal = c.page;
        EXPECT_EQ(Left("%p", f), c.expected);
        EXPECT_EQ(Left("%P", f), c.expected);
    }
}

TEST_F(MacrosTest, FormatNumberCountsWhatItWrites) {
    std::string out = "old";
    EXPECT_EQ(FormatNumber(out, 12345, 4), 4);
    EXPECT_EQ(out, "2345");
    // The lowest int32_t, written as a subtraction because 2147483648 does not fit an int literal.
    // Its magnitude is formed in 64 bits; ten digits and the sign make exactly 11.
    EXPECT_EQ(FormatNumber(out, -2147483647 - 1, 11), 11);
    EXPECT_EQ(out, "-2147483648");
    // With room for one character the digit 7 is written first and then overwritten by the sign.
    EXPECT_EQ(FormatNumber(out, -7, 1), 1);
    EXPECT_EQ(out, "-");
    EXPECT_EQ(FormatNumber(out, 42, 0), 0);
    EXPECT_EQ(out, "");
}

TEST_F(MacrosTest, SignsAndUnknownMacros) {
    MacroFields f = At(2001, 3, 5, 0, 0, 0);
    BodyReferenceTable refs;
    // Index 0 is the entry for #A, since the expansion indexes the table by letter - 'A'.
    Capture(refs[0], "Smith");
    values.References = &refs;

    struct Case { const char* format; const char* left; const char* centre; };
    // A sign uses up the next one-cell character: in "%%d" the second "%" is output and "d" is
    // plain text again, and in "#|x" the bar is output instead of starting the centre part. A sign
    // left pending at the end of the format, as in "100%", leaves nothing behind.
    const Case cases[] = {
        {"%%d", "%d", ""},      {"a%|b", "a|b", ""},  {"%x", "", ""},      {"100%", "100", ""},
        {"%#A", "#A", ""},      {"#A", "Smith", ""},  {"#a", "a", ""},     {"#1", "1", ""},
        {"##", "#", ""},        {"#|x", "|x", ""},    {"#B.", ".", ""},    {"50#", "50", ""},
        {"x|#A", "x", "Smith"},
    };
    for (const Case& c : cases) {
        Expanded e = Expand(c.format, f, values);
        EXPECT_EQ(e.Left, c.left) << c.format;
        EXPECT_EQ(e.Centre, c.centre) << c.format;
    }

    values.References = nullptr;  // before any counting pass
    EXPECT_EQ(Left("[#A]", f), "[]");
}

TEST_F(MacrosTest, DoubleByteCharactersStayWhole) {
    MacroFields f = At(2001, 3, 5, 0, 0, 0);
    BodyReferenceTable refs;
    Capture(refs[0], "Smith");
    values.References = &refs;

    struct Case { std::string format, left, centre; };
    // The literals are split before "d" and "A" because both are hexadecimal digits, and a \x
    // escape would otherwise take them in as part of its number.
    const Case cases[] = {
        // A pending "%" or "#" waits over a double-byte character: %漢d gives 漢5.
        {"%\x8a\xbf" "d", "\x8a\xbf" "5", ""},
        {"#\x8a\xbf" "A", "\x8a\xbf" "Smith", ""},
        // Second bytes that equal "%", "#" or "|" are part of their character.
        {"\x81\x25" "d", "\x81\x25" "d", ""},
        {"\x81\x23" "A", "\x81\x23" "A", ""},
        {"\x83\x7c|x", "\x83\x7c", "x"},         // ポ ends in 0x7C
        {"\x95\x5c|\x95\x5c", "\x95\x5c", "\x95\x5c"},  // 表 ends in a backslash
        // A lead byte as the last byte goes over alone.
        {"ab\x81", "ab\x81", ""},
    };
    for (const Case& c : cases) {
        Expanded e = Expand(c.format, f, values);
        EXPECT_EQ(e.Left, c.left);
        EXPECT_EQ(e.Centre, c.centre);
    }
}

TEST_F(MacrosTest, FormatEndsAtItsNul) {
    // The view covers all eight bytes, so the NUL at index 1 is inside it and the expansion itself
    // has to stop there; the "|" and "b" after it must have no effect.
    const char field[8] = {'a', '\0', '|', 'b'};
    Expanded e = Expand(std::string_view(field, sizeof field), MacroFields{}, values);
    EXPECT_EQ(e.Left, "a");
    EXPECT_EQ(e.Centre, "");
}

TEST_F(MacrosTest, EvenPageHeaderExchangesLeftAndRight) {
    MacroFields f;
    struct Case { int32_t even, page; const char* left; const char* right; };
    // The exchange needs both a non-zero EvenPageHeader and an even LogicalPage; the last case has
    // the even page without the setting.
    const Case cases[] = {{1, 2, "R", "L"}, {1, 3, "L", "R"}, {1, 1, "L", "R"}, {0, 2, "L", "R"}};
    for (const Case& c : cases) {
        values.EvenPageHeader = c.even;
        values.LogicalPage = c.page;
        Expanded e = Expand("L|C|R", f, values);
        EXPECT_EQ(e.Left, c.left);
        EXPECT_EQ(e.Centre, "C");
        EXPECT_EQ(e.Right, c.right);
    }
}

TEST_F(MacrosTest, FileMacrosShowTheNativePathInCp932) {
    MacroFields f;
    EXPECT_EQ(Left("%f %F", f), "FILENAME C:\\DIRNAME\\FILENAME");

    values.CurrentFile = "/tmp/\xe8\xa1\xa8/a.txt";  // /tmp/表/a.txt in UTF-8
    EXPECT_EQ(Left("%f", f), "a.txt");
    EXPECT_EQ(Left("%F", f), "/tmp/\x95\x5c/a.txt");
    // The name is split off the UTF-8 path before conversion, so the 0x5C byte that the character
    // has in CP932 cannot act as a separator.
    values.CurrentFile = "/tmp/\xe8\xa1\xa8.txt";
    EXPECT_EQ(Left("%f|x", f), "\x95\x5c.txt");
}

TEST_F(MacrosTest, UserName) {
    // No prepared fields are needed, since %u is looked up during the expansion.
    MacroFields f;
    EXPECT_EQ(Left("by %u.", f), "by tanaka.");
    setenv("USERNAME", "\xe7\x94\xb0\xe4\xb8\xad", 1);  // 田中
    EXPECT_EQ(Left("%u", f), "\x93\x63\x92\x86");

    // Without USERNAME the login name stands in.
    unsetenv("USERNAME");
    std::string name = "untouched";
    // Whether a login name exists depends on the account running the test, so both outcomes are
    // accepted; on failure name must keep its old value.
    bool found = LookUpUserName(name);
    if (found) {
        EXPECT_FALSE(name.empty());
        EXPECT_NE(name, "untouched");
    } else {
        EXPECT_EQ(name, "untouched");
    }
}

TEST_F(MacrosTest, OverlongPartsGrowWithoutLoss) {
    MacroFields f;
    std::string path = "/";
    path.append(120, 'p').append("/").append(60, 'n');
    values.CurrentFile = path;
    std::string format;
    for (int k = 0; k < 40; ++k) format += "%F";  // 80 bytes of format
    format += "|end";
    Expanded e = Expand(format, f, values);
    // The path has 1 + 120 + 1 + 60 = 182 bytes, so the left part reaches 40 * 182 = 7280.
    EXPECT_EQ(e.Left.size(), 40 * path.size());
    EXPECT_EQ(e.Left.substr(e.Left.size() - path.size()), path);
    EXPECT_EQ(e.Centre, "end");

    // 63 references of 255 bytes from a 126-byte format.
    BodyReferenceTable refs;
    // Index 25 is #Z. The 300 characters are cut to 255 when captured, so the loss happens there
    // and not in the expansion, which yields 63 * 255 = 16065.
    Capture(refs[25], std::string(300, 'z'));
    values.References = &refs;
    std::string hashes;
    for (int k = 0; k < 63; ++k) hashes += "#Z";
    EXPECT_EQ(Left(hashes, f), std::string(63 * 255, 'z'));
}

TEST_F(MacrosTest, CapturedTextsStayInTheirBuffers) {
    BodyReferenceTable refs;
    Capture(refs[0], std::string(400, 'q'));
    EXPECT_EQ(Captured(refs[0]), std::string(255, 'q'));
    // An empty view (no data pointer) clears what was captured before.
    Capture(refs[0], std::string_view());
    EXPECT_EQ(Captured(refs[0]), "");
    Capture(refs[0], std::string(400, 'q'));
    // Whole characters within the 255 cells: a double-byte character that would take the
    // 255th and 256th cell stays out.
    std::string wide = std::string(254, 'r') + "\x8a\xbf";
    Capture(refs[1], wide);
    EXPECT_EQ(Captured(refs[1]), std::string(254, 'r'));

    // Only entry 2 gets a keyword, and after the reset it is pending while entry 3, without one,
    // is not.
    std::strcpy(refs[2].Keyword, "Title:");
    ResetCapturedTexts(refs);
    EXPECT_EQ(Captured(refs[0]), "");
    EXPECT_EQ(Captured(refs[1]), "");
    EXPECT_TRUE(refs[2].Pending);
    EXPECT_FALSE(refs[3].Pending);
    // Compares addresses: the lookup by letter must return the table's own entry, not a copy.
    EXPECT_EQ(&BodyReferenceFor(refs, 'C'), &refs[2]);
}

TEST_F(MacrosTest, FileSizeAndTime) {
    std::string file = ::testing::TempDir() + "/lumeko_macros_file.txt";
    {
        // The inner block closes the stream before utime runs. A later flush would write to the
        // file again and replace the time set below.
        std::ofstream out(file, std::ios::binary);
        out << std::string(12345, 'x');
    }
    struct utimbuf times{};
    // The 59 seconds do not show in %t, which ends at the minutes without rounding.
    times.actime = times.modtime = static_cast<time_t>(Stamp(1997, 2, 17, 9, 5, 59));
    ASSERT_EQ(utime(file.c_str(), &times), 0);

    MacroFields f;
    PrepareFileFields(f, file);
    EXPECT_EQ(Left("%s|", f), "12345");
    EXPECT_EQ(Left("%t", f), "97/02/17 9:05");

    // A file that cannot be found resets the texts.
    std::remove(file.c_str());
    // f still holds the size and time of the deleted file, so this shows that the defaults are put
    // back before the lookup fails.
    PrepareFileFields(f, file);
    EXPECT_EQ(f.FileSize, "0");
    EXPECT_EQ(f.FileTime, "00/00/00 0:00");
    PrepareFileFields(f, "");
    EXPECT_EQ(f.FileSize, "0");
}

TEST(SplitFileNameTest, NameAndFolderOfNativePaths) {
    struct Case { const char* path; const char* name; const char* folder; };
    // "/home/doc/" is scanned without its last "/": the slash found is at index 5, giving "doc"
    // and "/home". For "a//b" the slash at index 2 moves back to 1, so the folder is "a". A lone
    // "/" stays in the scan and keeps its folder.
    const Case cases[] = {
        {"/home/doc/memo.txt", "memo.txt", "/home/doc"},
        {"/memo.txt", "memo.txt", "/"},
        {"memo.txt", "memo.txt", ""},
        {"doc/memo.txt", "memo.txt", "doc"},
        {"/home/doc/", "doc", "/home"},
        {"/", "", "/"},
        {"", "", ""},
        {"a//b", "b", "a"},
        {"/tmp/\xe8\xa1\xa8/a.txt", "a.txt", "/tmp/\xe8\xa1\xa8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
        EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;

        std::string path = c.path, name;
        // Name mode has to come first, because folder mode then cuts the same string in place.
        SplitFileName(path, &name);
        EXPECT_EQ(path, c.path);  // name mode leaves the path alone
        EXPECT_EQ(name, c.name);
        SplitFileName(path, nullptr);
        EXPECT_EQ(path, c.folder);
    }
}

}  // namespace
}  // namespace lumeko
