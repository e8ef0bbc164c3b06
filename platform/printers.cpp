// The printer service's shared parts: the profile entries over any service, the PDF output
// file naming.
#include "platform/printers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/spooled_input.h"

namespace lumeko {

// Namespace-scope const objects have internal linkage unless first declared extern, so other files
// can link to these only because the header declares them that way and is included here.
const char kPdfPrinterName[] = "PDF";
const char kPdfDevicesEntry[] = "lumeko,PDF";
const char kCupsDriverName[] = "CUPS";
const char kWindowsSection[] = "windows";
const char kDeviceKey[] = "device";
const char kDevicesSection[] = "devices";

const char kSidesOption[] = "sides";
const char kOneSided[] = "one-sided";
const char kTwoSidedLongEdge[] = "two-sided-long-edge";
const char kTwoSidedShortEdge[] = "two-sided-short-edge";

bool IsPdfPrinterName(std::string_view name) { return SameNameIgnoringCase(name, kPdfPrinterName); }

namespace {

// Parsing and formatting share this set: a character that ends an unquoted value when read must be
// one that FormatEntry escapes when writing, or a value would not survive the round trip.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A name the option text can hold: printable, without blanks, '=', quotes or backslashes.
bool ValidOptionName(std::string_view name) {
    if (name.empty()) return false;
    // The unsigned type matters: bytes of 0x80 and above, as in UTF-8 names, would be negative in
    // a signed char and fail the control-character test below.
    for (unsigned char c : name)
        if (c <= ' ' || c == 0x7f || c == '=' || c == '\'' || c == '"' || c == '\\') return false;
    return true;
}

std::string FormatEntry(const PrinterOption& option) {
    std::string entry = option.name + "=";
    for (char c : option.value) {
        if (Blank(c) || c == '\'' || c == '"' || c == '\\') entry += '\\';
        entry += c;
    }
    return entry;
}

}  // namespace

// One pass over the text, each round reading one name and, after '=', its value. Entries go
// through SetPrinterOption, so a repeated name keeps its first position with its last value, and
// `x=` or a bare `x` removes an earlier x.
PrinterOptions ParsePrinterOptions(std::string_view text) {
    PrinterOptions options;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && Blank(text[i])) ++i;
        if (i >= text.size()) break;
        std::string name;
        while (i < text.size() && !Blank(text[i]) && text[i] != '=') name += text[i++];
        std::string value;
        if (i < text.size() && text[i] == '=') {
            ++i;
            // Holds the quote character that is open, or 0. Quotes may begin and end inside a
            // value: `x="a b"c` gives `a bc`, and a quote that is never closed takes the rest of
            // the text.
            char quote = 0;
            while (i < text.size()) {
                char c = text[i];
                if (quote) {
                    if (c == quote) {
                        quote = 0;
                        ++i;
                        continue;
                    }
                } else if (c == '\'' || c == '"') {
                    quote = c;
                    ++i;
                    continue;
                } else if (Blank(c)) {
                    break;
                }
                // A backslash makes the next character literal, inside quotes as well. As the last
                // character of the text it has nothing to escape and is kept as itself.
                if (c == '\\' && i + 1 < text.size()) c = text[++i];
                value += c;
                ++i;
            }
        }
        // The check comes after the value has been consumed, so an entry with a bad name is
        // skipped whole and its value is not mistaken for the next name.
        if (ValidOptionName(name)) SetPrinterOption(options, name, value);
    }
    return options;
}

std::string FormatPrinterOptions(const PrinterOptions& options) {
    // No length can exceed npos, so this means no limit.
    return FormatPrinterOptions(options, std::string::npos);
}

std::string FormatPrinterOptions(const PrinterOptions& options, size_t maxBytes) {
    std::string text;
    for (const PrinterOption& option : options) {
        // An empty value is left out because reading it back would remove the option instead of
        // setting it.
        if (!ValidOptionName(option.name) || option.value.empty()) continue;
        std::string entry = FormatEntry(option);
        // Counts the separating blank, which the first entry lacks. `sides=one-sided` (15 bytes)
        // followed by `number-up=2` (11) needs 15 + 1 + 11 = 27, so a limit of 26 keeps only the
        // first.
        const size_t needed = text.size() + (text.empty() ? 0 : 1) + entry.size();
        // Stops instead of trying later, shorter entries: the result is always a leading part of
        // the valid entries, in their order.
        if (needed > maxBytes) break;
        if (!text.empty()) text += ' ';
        text += entry;
    }
    return text;
}

// The pointer refers into `options`, so adding or removing an option afterwards can leave it
// dangling.
const PrinterOption* FindPrinterOption(const PrinterOptions& options, std::string_view name) {
    for (const PrinterOption& option : options)
        if (SameNameIgnoringCase(option.name, name)) return &option;
    return nullptr;
}

void SetPrinterOption(PrinterOptions& options, std::string_view name, std::string_view value) {
    for (auto it = options.begin(); it != options.end(); ++it) {
        if (!SameNameIgnoringCase(it->name, name)) continue;
        if (value.empty()) {
            options.erase(it);
        } else {
            it->value = std::string(value);
        }
        // Leaving at the first match is also what makes the erase safe, since it invalidates the
        // iterator the loop would advance. It relies on a list holding each name at most once.
        return;
    }
    if (!value.empty()) options.push_back({std::string(name), std::string(value)});
}

// The option's name is matched without case but its value exactly. A record without the option, or
// with any other value, counts as one-sided.
bool PrinterPrintsBothSides(const PrinterSettings& settings) {
    const PrinterOptions options = ParsePrinterOptions(settings.dmPrivate);
    const PrinterOption* sides = FindPrinterOption(options, kSidesOption);
    return sides && (sides->value == kTwoSidedLongEdge || sides->value == kTwoSidedShortEdge);
}

namespace {

// `size` counts the terminating zero of a Windows buffer, so a size of 10 leaves at most 9 bytes
// and a size of 1 leaves none. The test for 0 also keeps size - 1 from wrapping around.
std::string Cut(std::string text, size_t size) {
    if (size > 0 && text.size() > size - 1) text.resize(size - 1);
    return text;
}

}  // namespace

std::string PrinterService::GetProfileString(std::string_view section, std::string_view key,
                                             std::string_view def, size_t size) const {
    if (SameNameIgnoringCase(section, kWindowsSection) && SameNameIgnoringCase(key, kDeviceKey)) {
        std::string entry = DefaultPrinterEntry();
        // Having no default printer gives `def`, just as an unknown key does.
        return Cut(entry.empty() ? std::string(def) : entry, size);
    }
    if (SameNameIgnoringCase(section, kDevicesSection)) {
        // Only a missing entry falls through to `def`; one that is present is returned even if it
        // is empty.
        if (auto entry = DevicesEntry(key)) return Cut(*entry, size);
    }
    return Cut(std::string(def), size);
}

bool PrinterService::WriteProfileString(std::string_view section, std::string_view key,
                                        std::string_view value) {
    if (!SameNameIgnoringCase(section, kWindowsSection) || !SameNameIgnoringCase(key, kDeviceKey))
        return false;
    SetDefaultPrinterEntry(value);
    return true;
}

// Always gives one part more than there are commas, so `a,,b` has an empty middle part and `a,`
// ends with an empty one.
std::vector<std::string> SplitCommas(std::string_view text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

std::string_view CutAtComma(std::string_view text) {
    // Without a comma, find gives npos and substr takes the whole text. The result is a view into
    // the caller's text and must not outlive it.
    return text.substr(0, text.find(','));
}

std::string_view LastPathComponent(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (size_t slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return path;
}

// Creates the file under the first free name and hands its open descriptor to the caller, who must
// close it. On failure the result is empty, *fd stays -1 and the reason goes to `error` if one was
// given.
std::string ReservePdfOutputFile(const std::string& folder, std::string_view documentName, int* fd,
                                 std::string* error) {
    *fd = -1;
    // Only the last path component names the file: a document name must never lead the
    // output out of its folder.
    std::string stem(LastPathComponent(documentName));
    // This must follow the path cut, since `a/..` only becomes `..` there.
    if (stem.empty() || stem == "." || stem == "..") stem = "document";
    // A byte sequence that is not a file name on this system (NUL) cannot reach open().
    std::replace(stem.begin(), stem.end(), '\0', '_');
    // Keep room for the suffixes under the usual 255-byte name limit.
    if (stem.size() > 240) stem.resize(240);

    std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    // For the stem `report` the names tried are `report.pdf`, `report (2).pdf`, `report (3).pdf`
    // and so on up to 9999. With a stem of 240 bytes the longest is 240 + 7 + 4 = 251 bytes.
    for (int n = 1; n < 10000; ++n) {
        std::string name = stem;
        if (n > 1) name += " (" + std::to_string(n) + ")";
        name += ".pdf";
        std::filesystem::path path = dir / name;
        // O_EXCL makes testing and creating one step, so two jobs that start together cannot be
        // given the same file, and an existing file is never opened or truncated.
        int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (made >= 0) {
            *fd = made;
            return path.string();
        }
        // Only a taken name is worth another number; a missing folder or a refused permission
        // would fail the same way for each one.
        if (errno != EEXIST) {
            if (error) *error = path.string() + ": " + std::strerror(errno);
            return "";
        }
    }
    if (error) *error = (dir / (stem + ".pdf")).string() + ": too many files of that name";
    return "";
}

namespace {

constexpr char kJobSpoolPrefix[] = "lumeko-job-";
constexpr char kJobSpoolSuffix[] = ".prn";

bool IsJobSpoolName(std::string_view name) {
    const std::string_view prefix = kJobSpoolPrefix, suffix = kJobSpoolSuffix;
    // The exact length (11 + 6 + 4 = 21) is checked first, so the substr calls below stay within
    // the name and prefix and suffix cannot overlap.
    if (name.size() != prefix.size() + 6 + suffix.size()) return false;
    if (name.substr(0, prefix.size()) != prefix || name.substr(name.size() - suffix.size()) != suffix)
        return false;
    for (char c : name.substr(prefix.size(), 6))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The files some process of ours has open, by device and inode, among `wanted`.
std::set<std::pair<dev_t, ino_t>> OpenAmong(const std::set<std::pair<dev_t, ino_t>>& wanted) {
    std::set<std::pair<dev_t, ino_t>> open;
    DIR* proc = ::opendir("/proc");
    if (!proc) return wanted;  // cannot tell: take them all as open
    while (dirent* process = ::readdir(proc)) {
        // Processes are the entries of /proc whose names begin with a digit.
        if (process->d_name[0] < '0' || process->d_name[0] > '9') continue;
        const std::string fds = std::string("/proc/") + process->d_name + "/fd";
        DIR* dir = ::opendir(fds.c_str());
        // A process may have ended since it was listed, in which case its folder is passed over.
        if (!dir) continue;
        while (dirent* fd = ::readdir(dir)) {
            if (fd->d_name[0] == '.') continue;
            struct stat st {};
            // The entries are links to the open files; stat follows them, so the result identifies
            // the file itself whatever path it was opened by.
            if (::stat((fds + "/" + fd->d_name).c_str(), &st) != 0) continue;
            auto id = std::make_pair(st.st_dev, st.st_ino);
            if (wanted.count(id)) open.insert(id);
        }
        ::closedir(dir);
    }
    ::closedir(proc);
    return open;
}

}  // namespace

int OpenJobSpool(std::string* error) {
    const std::string folder = TemporaryFolder();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // Saved at once, because the string building and calls that follow may change errno.
    int why = errno;
    // Not every file system makes files without a name; one that does not gets a name that
    // goes at once (and a leftover of a run killed in between goes at the next start).
    if (why == EOPNOTSUPP || why == EISDIR || why == EINVAL) {
        std::string pattern = folder + "/" + kJobSpoolPrefix + "XXXXXX" + kJobSpoolSuffix;
        // The call writes the chosen characters over the X's in `pattern`, so the unlink below
        // removes the real name. The suffix length leaves out the terminating zero: 5 - 1 = 4.
        fd = ::mkostemps(pattern.data(), static_cast<int>(sizeof kJobSpoolSuffix - 1), O_CLOEXEC);
        if (fd >= 0) {
            ::unlink(pattern.c_str());
            return fd;
        }
        why = errno;
    }
    if (error) *error = folder + ": " + std::strerror(why);
    return -1;
}

// Works in two passes: candidates are first collected by name, type and owner, then those not open
// anywhere are removed.
int RemoveJobSpoolLeftovers() {
    std::vector<std::string> folders = {TemporaryFolder()};
    const char* tmpdir = std::getenv("TMPDIR");
    // Folders are compared as text, so one spelled two ways is scanned twice; that does no harm,
    // as a file already removed fails the second lstat and is not counted again.
    for (std::string folder : {std::string(tmpdir && *tmpdir ? tmpdir : "/tmp"), std::string("/tmp")})
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);

    std::vector<std::pair<std::string, std::pair<dev_t, ino_t>>> candidates;
    for (const std::string& folder : folders) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) continue;
        while (dirent* entry = ::readdir(dir)) {
            if (!IsJobSpoolName(entry->d_name)) continue;
            const std::string path = folder + "/" + entry->d_name;
            struct stat st {};
            // lstat does not follow links, so a symbolic link with a matching name is not a
            // regular file here and is left alone.
            if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
                continue;
            candidates.push_back({path, {st.st_dev, st.st_ino}});
        }
        ::closedir(dir);
    }
    // Saves walking /proc in the usual case that nothing was left behind.
    if (candidates.empty()) return 0;
    std::set<std::pair<dev_t, ino_t>> wanted;
    for (const auto& c : candidates) wanted.insert(c.second);
    // A file that a process still has open is a job being written (by an older run that
    // named its files): it is not a leftover.
    const std::set<std::pair<dev_t, ino_t>> open = OpenAmong(wanted);
    int removed = 0;
    for (const auto& [path, id] : candidates) {
        if (open.count(id)) continue;
        struct stat st {};
        // The name may have passed to another file while /proc was read, so it is removed only if
        // it still leads to the same device and inode.
        if (::lstat(path.c_str(), &st) == 0 && st.st_dev == id.first && st.st_ino == id.second &&
            ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace lumeko
