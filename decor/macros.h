// Header and footer format macros: expansion of a format into its left, centre and right
// texts, the prepared date, time and file texts, the body-reference table, and two helpers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/body_reference.h"
#include "platform/text_char.h"

namespace lumeko {

// ---------------------------------------------------------------------------------------------
// Prepared texts.

// The %g text before any year of the Heisei era has been seen: "元" in CP932.
inline constexpr char kGannenText[] = "\x8c\xb3";

// The date, time and file texts that the macros copy, kept between calls. All CP932.
struct MacroFields {
    // Seconds since the epoch, taken by the composer at a pass start or by the confirmation
    // buttons of the header dialogs; PrepareDateFields only converts it.
    int64_t TimeStamp = 0;

    std::string Year;                  // %Y "%04d"
    std::string ShortYear;             // %y last two characters of Year
    std::string HeiseiYear = kGannenText;  // %g year - 1988 when > 1, else kept
    std::string Month;                 // %m 1..12
    std::string MonthName;             // %N Jan..Dec
    std::string Day;                   // %d 1..31
    std::string JapaneseWeekday;       // %w 日..土 (one double-byte character)
    std::string EnglishWeekday;        // %W Sun..Sat
    std::string Hour24;                // %H 0..23
    std::string Hour12;                // %h 0..11 (noon is 0)
    std::string HalfDay;               // %n AM or PM
    std::string Minute;                // %M "%02d"
    std::string Second;                // %S "%02d"

    std::string FileSize = "0";              // %s
    std::string FileTime = "00/00/00 0:00";  // %t
};

// Converts TimeStamp to local time and fills the thirteen date and time texts.
void PrepareDateFields(MacroFields& fields);

// Looks the document up (size and last-write time) and fills the %s and %t texts; "0" and
// "00/00/00 0:00" when it cannot be found. currentFile is a native (UTF-8) path.
void PrepareFileFields(MacroFields& fields, std::string_view currentFile);

// ---------------------------------------------------------------------------------------------
// Expansion.

// The values read at expansion time rather than prepared.
struct ExpansionValues {
    std::string_view CurrentFile;  // native path of the document; empty when there is none
    int32_t DisplayedPage = 1;     // %p
    int32_t PageTotal = 1;         // %P: logical pages with bag binding, else sheets
    int32_t LogicalPage = 1;       // decides the exchange of left and right
    int32_t EvenPageHeader = 0;    // working copy of the style
    const BodyReferenceTable* References = nullptr;  // none: #A..#Z expand to nothing
};

// The three finished texts, as characters. They grow with what the macros bring in: nothing is cut,
// so a format that expands beyond the 259 bytes a part once held keeps all of its text. They
// are drawn whole and the device clips at the sheet's edges.
struct ExpandedFormat {
    TextString Left;
    TextString Centre;
    TextString Right;
};

// Expands a format (up to its first NUL) into the three parts; left and right are exchanged
// on even logical pages when EvenPageHeader is not 0. The format is taken character by
// character, so no part of a character is taken for "%", "#" or "|".
ExpandedFormat ExpandFormat(TextView format, const MacroFields& fields,
                            const ExpansionValues& values);

// ---------------------------------------------------------------------------------------------
// Helpers.

// The user's name: the environment variable USERNAME when it is set, else the login name.
// Writes it into name and returns true; leaves name unchanged and returns false when neither
// gives one. The name is native (UTF-8).
bool LookUpUserName(std::string& name);

// The value in decimal, cut to its last digits when longer than maximum characters; a
// negative value keeps its "-" as the first character. Writes the text into out and returns
// the number of characters (maximum 4: 12345 gives 2345, -1234 gives -234).
int FormatNumber(std::string& out, int32_t value, int maximum);

// The file-name part of a native path: what follows the last "/" (a trailing "/" is not part
// of it, so "/home/doc/" gives "doc"). With name given, writes the name into it and leaves
// path as it is; without it, cuts path in place to its folder: the path up to its last "/",
// except that the root keeps its "/" ("/a.txt" gives "/", "a.txt" gives "").
void SplitFileName(std::string& path, std::string* name);

// The same as values: the name part, and the folder part, of a native path.
std::string FileNamePart(std::string_view path);
std::string FolderPart(std::string_view path);

}  // namespace lumeko
