// Header and footer format macros: expansion, prepared date/time/file texts, the user name,
// page-number text and the split of a native path into name and folder.
#include "decor/macros.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/codec_chars.h"

#include "platform/codec.h"

namespace lumeko {

namespace {


std::string Printf(const char* format, long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// What the macros show for a document that has no path yet.
constexpr char kNoFileName[] = "FILENAME";
constexpr char kNoFilePath[] = "C:\\DIRNAME\\FILENAME";

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kEnglishWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// 日 月 火 水 木 金 土 in CP932.
const char* const kJapaneseWeekdays[7] = {"\x93\xfa", "\x8c\x8e", "\x89\xce", "\x90\x85",
                                          "\x96\xd8", "\x8b\xe0", "\x93\x79"};

// The [begin, end) range of a native path that the name/folder split scans: trailing "/"
// are not part of it, except a lone root "/".
size_t ScanEnd(std::string_view path) {
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    return end;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void PrepareDateFields(MacroFields& fields) {
    std::time_t stamp = static_cast<std::time_t>(fields.TimeStamp);
    std::tm local{};
    if (localtime_r(&stamp, &local) == nullptr) return;  // keep the previous texts

    // The year in 64 bits: a clock far in the future gives a tm_year near the top of int.
    long long year = static_cast<long long>(local.tm_year) + 1900;
    fields.Year = Printf("%04lld", year);
    fields.ShortYear = fields.Year.size() >= 2 ? fields.Year.substr(fields.Year.size() - 2)
                                               : fields.Year;
    // Before 1990 the era year is not counted: the text keeps its last value ("元" at start).
    if (year - 1988 > 1) fields.HeiseiYear = Printf("%lld", year - 1988);
    fields.Month = Printf("%lld", local.tm_mon + 1);
    fields.MonthName = kMonthNames[local.tm_mon % 12];
    fields.Day = Printf("%lld", local.tm_mday);
    fields.JapaneseWeekday = kJapaneseWeekdays[local.tm_wday % 7];
    fields.EnglishWeekday = kEnglishWeekdays[local.tm_wday % 7];
    fields.Hour24 = Printf("%lld", local.tm_hour);
    fields.Hour12 = Printf("%lld", local.tm_hour < 12 ? local.tm_hour : local.tm_hour - 12);
    fields.HalfDay = local.tm_hour < 12 ? "AM" : "PM";
    fields.Minute = Printf("%02lld", local.tm_min);
    fields.Second = Printf("%02lld", local.tm_sec);
}

void PrepareFileFields(MacroFields& fields, std::string_view currentFile) {
    // assign(1, '0') rather than = "0": GCC 12 warns falsely (-Wrestrict) about the copy of a
    // one-character literal here.
    fields.FileSize.assign(1, '0');
    fields.FileTime = "00/00/00 0:00";
    if (currentFile.empty()) return;

    struct stat info{};
    if (::stat(std::string(currentFile).c_str(), &info) != 0) return;
    std::tm local{};
    std::time_t written = info.st_mtime;
    if (localtime_r(&written, &local) == nullptr) return;

    fields.FileSize = Printf("%lld", static_cast<long long>(info.st_size));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%02d %d:%02d",
                  static_cast<int>((static_cast<long long>(local.tm_year) + 1900) % 100),
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    fields.FileTime = buffer;
}

// ---------------------------------------------------------------------------------------------

ExpandedFormat ExpandFormat(TextView format, const MacroFields& fields,
                            const ExpansionValues& values) {
    enum class State { Plain, Percent, Hash };
    TextString parts[3];
    int current = 0;
    State state = State::Plain;

    // The prepared texts are CP932; the paths and the user's name native (UTF-8).
    auto append = [&](const std::string& cp932) { parts[current] += Cp932ToChars(cp932); };
    auto appendNative = [&](std::string_view utf8) { parts[current] += Utf8ToChars(utf8); };

    const size_t size = std::min(format.size(), format.find(U'\0'));
    for (size_t i = 0; i < size; ++i) {
        const TextChar c = format[i];
        const char32_t v = CharValue(c);

        // A character of two cells (a double-byte character of CP932) goes over whole, whatever
        // state is pending; a pending "%" or "#" applies to the next character of one cell.
        if (CharCells(c) == 2) {
            parts[current].push_back(c);
            continue;
        }

        if (state == State::Percent) {
            state = State::Plain;
            std::string number;
            switch (v) {
                case '%': case '#': case '|': parts[current].push_back(c); break;
                case 'Y': append(fields.Year); break;
                case 'y': append(fields.ShortYear); break;
                case 'g': append(fields.HeiseiYear); break;
                case 'm': append(fields.Month); break;
                case 'N': append(fields.MonthName); break;
                case 'd': append(fields.Day); break;
                case 'w': append(fields.JapaneseWeekday); break;
                case 'W': append(fields.EnglishWeekday); break;
                case 'H': append(fields.Hour24); break;
                case 'h': append(fields.Hour12); break;
                case 'n': append(fields.HalfDay); break;
                case 'M': append(fields.Minute); break;
                case 'S': append(fields.Second); break;
                case 's': append(fields.FileSize); break;
                case 't': append(fields.FileTime); break;
                case 'f':
                    if (values.CurrentFile.empty()) append(kNoFileName);
                    else appendNative(FileNamePart(values.CurrentFile));
                    break;
                case 'F':
                    if (values.CurrentFile.empty()) append(kNoFilePath);
                    else appendNative(values.CurrentFile);
                    break;
                case 'u': {
                    std::string name;
                    if (LookUpUserName(name)) appendNative(name);
                    break;
                }
                case 'p': FormatNumber(number, values.DisplayedPage, 4); append(number); break;
                case 'P': FormatNumber(number, values.PageTotal, 4); append(number); break;
                default: break;  // an unknown macro disappears with its "%"
            }
            continue;
        }

        if (state == State::Hash) {
            state = State::Plain;
            if (v >= 'A' && v <= 'Z') {
                if (values.References != nullptr)
                    parts[current] += CapturedText((*values.References)[v - 'A']);
            } else {
                parts[current].push_back(c);
            }
            continue;
        }

        if (v == '%') {
            state = State::Percent;
        } else if (v == '#') {
            state = State::Hash;
        } else if (v == '|') {
            if (current == 2) break;  // text after a third separator is not shown
            ++current;
        } else {
            parts[current].push_back(c);
        }
    }

    ExpandedFormat result;
    bool exchange = values.EvenPageHeader != 0 && values.LogicalPage % 2 == 0;
    result.Left = std::move(parts[exchange ? 2 : 0]);
    result.Centre = std::move(parts[1]);
    result.Right = std::move(parts[exchange ? 0 : 2]);
    return result;
}

// ---------------------------------------------------------------------------------------------

bool LookUpUserName(std::string& name) {
    if (const char* fromEnvironment = std::getenv("USERNAME");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        name = fromEnvironment;
        return true;
    }
    // The login name stands for the network logon entry of the original platform.
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
    struct passwd entry{};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0') {
        name = found->pw_name;
        return true;
    }
    if (const char* login = ::getlogin(); login != nullptr && *login != '\0') {
        name = login;
        return true;
    }
    return false;
}

int FormatNumber(std::string& out, int32_t value, int maximum) {
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    std::string digits = std::to_string(magnitude);
    int n = static_cast<int>(digits.size()) + (value < 0 ? 1 : 0);
    if (n > maximum) n = maximum;
    if (n <= 0) {
        out.clear();
        return 0;
    }
    // The n lowest digits, right-aligned; a negative value then shows "-" in front.
    out.assign(static_cast<size_t>(n), '0');
    for (int k = 0; k < n && k < static_cast<int>(digits.size()); ++k)
        out[static_cast<size_t>(n - 1 - k)] = digits[digits.size() - 1 - static_cast<size_t>(k)];
    if (value < 0) out[0] = '-';
    return n;
}

void SplitFileName(std::string& path, std::string* name) {
    size_t end = ScanEnd(path);
    size_t slash = std::string_view(path).substr(0, end).rfind('/');
    if (name != nullptr) {
        *name = slash == std::string::npos ? path.substr(0, end) : path.substr(slash + 1, end - slash - 1);
        return;
    }
    if (slash == std::string::npos) {
        path.clear();
        return;
    }
    // Doubled separators before the name do not stay on the folder; the root keeps its "/".
    while (slash > 0 && path[slash - 1] == '/') --slash;
    path.resize(slash == 0 ? 1 : slash);
}

std::string FileNamePart(std::string_view path) {
    std::string copy(path);
    std::string name;
    SplitFileName(copy, &name);
    return name;
}

std::string FolderPart(std::string_view path) {
    std::string copy(path);
    SplitFileName(copy, nullptr);
    return copy;
}

}  // namespace lumeko
