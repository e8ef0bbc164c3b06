// The printer service's shared parts: the profile entries over any service, the PDF output
// file naming.
#include "platform/printers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/spooled_input.h"
#include <random>

#include "platform/termination_cleanup.h"

namespace lumeko {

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

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A name the option text can hold: printable, without blanks, '=', quotes or backslashes.
bool ValidOptionName(std::string_view name) {
    if (name.empty()) return false;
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
                if (c == '\\' && i + 1 < text.size()) c = text[++i];
                value += c;
                ++i;
            }
        }
        if (ValidOptionName(name)) SetPrinterOption(options, name, value);
    }
    return options;
}

std::string FormatPrinterOptions(const PrinterOptions& options) {
    return FormatPrinterOptions(options, std::string::npos);
}

std::string FormatPrinterOptions(const PrinterOptions& options, size_t maxBytes) {
    std::string text;
    for (const PrinterOption& option : options) {
        if (!ValidOptionName(option.name) || option.value.empty()) continue;
        std::string entry = FormatEntry(option);
        const size_t needed = text.size() + (text.empty() ? 0 : 1) + entry.size();
        if (needed > maxBytes) break;
        if (!text.empty()) text += ' ';
        text += entry;
    }
    return text;
}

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
        return;
    }
    if (!value.empty()) options.push_back({std::string(name), std::string(value)});
}

bool PrinterPrintsBothSides(const PrinterSettings& settings) {
    const PrinterOptions options = ParsePrinterOptions(settings.dmPrivate);
    const PrinterOption* sides = FindPrinterOption(options, kSidesOption);
    return sides && (sides->value == kTwoSidedLongEdge || sides->value == kTwoSidedShortEdge);
}

namespace {

std::string Cut(std::string text, size_t size) {
    if (size > 0 && text.size() > size - 1) text.resize(size - 1);
    return text;
}

}  // namespace

std::string PrinterService::GetProfileString(std::string_view section, std::string_view key,
                                             std::string_view def, size_t size) const {
    if (SameNameIgnoringCase(section, kWindowsSection) && SameNameIgnoringCase(key, kDeviceKey)) {
        std::string entry = DefaultPrinterEntry();
        return Cut(entry.empty() ? std::string(def) : entry, size);
    }
    if (SameNameIgnoringCase(section, kDevicesSection)) {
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
    return text.substr(0, text.find(','));
}

std::string_view LastPathComponent(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (size_t slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return path;
}

namespace {

// A name's first `limit` bytes, not ending inside a UTF-8 sequence.
std::string CutName(std::string_view name, size_t limit) {
    if (name.size() <= limit) return std::string(name);
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut));
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

// Makes the hidden temporary file beside the PDF's place: ".NAME.XXXXXX.part", mode 0644 less
// the umask, as the PDF itself will be.
PdfReservation MakeTemporary(PdfReservation r, std::string* error) {
    std::random_device random;
    const std::string hidden = "." + CutName(r.name, 200) + ".";
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tag;
        for (int i = 0; i < 6; ++i) tag += kLetters[random() % (sizeof kLetters - 1)];
        const std::string path = JoinPath(r.folder, hidden + tag + ".part");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            RemoveOnTermination(path);
            r.fd = fd;
            r.temporary = path;
            return r;
        }
        if (errno != EEXIST) {
            if (error) *error = JoinPath(r.folder, r.name) + ": " + std::strerror(errno);
            return PdfReservation{};
        }
    }
    if (error) *error = JoinPath(r.folder, r.name) + ": no temporary name is free";
    return PdfReservation{};
}

// Gives the complete file the name `target` unless a file has it: 0, or the errno.
int RenameNoReplace(const std::string& from, const std::string& target) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // A file system without the exclusive rename: a hard link never replaces a file either.
    if (::link(from.c_str(), target.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EXDEV) return errno;
    // Nor links (FAT): the name is claimed empty, then the file renamed over the claim.
    const int claim = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (claim < 0) return errno;
    ::close(claim);
    if (::rename(from.c_str(), target.c_str()) != 0) {
        const int why = errno;
        ::unlink(target.c_str());
        return why;
    }
    return 0;
}

}  // namespace

PdfReservation ReservePdfOutputFile(const std::string& folder, std::string_view documentName,
                                    std::string* error) {
    // Only the last path component names the file: a document name must never lead the
    // output out of its folder.
    std::string stem(LastPathComponent(documentName));
    if (stem.empty() || stem == "." || stem == "..") stem = "document";
    // A byte sequence that is not a file name on this system (NUL) cannot reach open().
    std::replace(stem.begin(), stem.end(), '\0', '_');
    // Keep room for the suffixes under the usual 255-byte name limit.
    stem = CutName(stem, 240);
    PdfReservation r;
    r.folder = folder.empty() ? std::string(".") : folder;
    r.name = stem + ".pdf";
    return MakeTemporary(std::move(r), error);
}

PdfReservation ReservePdfFileAt(const std::string& path, std::string* error) {
    PdfReservation r;
    const std::filesystem::path p(path);
    r.folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    r.name = p.filename().string();
    r.replace = true;
    if (r.name.empty() || r.name == "." || r.name == "..") {
        if (error) *error = path + ": not a file name";
        return PdfReservation{};
    }
    return MakeTemporary(std::move(r), error);
}

std::string PublishPdfOutputFile(const PdfReservation& r, std::string* error) {
    if (r.temporary.empty()) {
        if (error) *error = "no PDF file was begun";
        return "";
    }
    std::string published;
    int why = 0;
    if (r.replace) {
        published = JoinPath(r.folder, r.name);
        if (::rename(r.temporary.c_str(), published.c_str()) != 0) why = errno;
    } else {
        std::string stem = r.name;
        if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".pdf") == 0) stem.resize(stem.size() - 4);
        why = EEXIST;
        for (int n = 1; n < 10000 && why == EEXIST; ++n) {
            published = JoinPath(r.folder, n == 1 ? r.name : stem + " (" + std::to_string(n) + ").pdf");
            why = RenameNoReplace(r.temporary, published);
        }
    }
    if (why != 0) {
        if (error)
            *error = why == EEXIST ? JoinPath(r.folder, r.name) + ": too many files of that name"
                                   : published + ": " + std::strerror(why);
        DiscardPdfOutputFile(r);
        return "";
    }
    KeepOnTermination(r.temporary);
    return published;
}

void DiscardPdfOutputFile(const PdfReservation& r) {
    if (r.temporary.empty()) return;
    ::unlink(r.temporary.c_str());
    KeepOnTermination(r.temporary);
}

namespace {

constexpr char kJobSpoolPrefix[] = "lumeko-job-";
constexpr char kJobSpoolSuffix[] = ".prn";

bool IsJobSpoolName(std::string_view name) {
    const std::string_view prefix = kJobSpoolPrefix, suffix = kJobSpoolSuffix;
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
        if (process->d_name[0] < '0' || process->d_name[0] > '9') continue;
        const std::string fds = std::string("/proc/") + process->d_name + "/fd";
        DIR* dir = ::opendir(fds.c_str());
        if (!dir) continue;
        while (dirent* fd = ::readdir(dir)) {
            if (fd->d_name[0] == '.') continue;
            struct stat st {};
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
    int why = errno;
    // Not every file system makes files without a name; one that does not gets a name that
    // goes at once (and a leftover of a run killed in between goes at the next start).
    if (why == EOPNOTSUPP || why == EISDIR || why == EINVAL) {
        std::string pattern = folder + "/" + kJobSpoolPrefix + "XXXXXX" + kJobSpoolSuffix;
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

std::vector<std::string> JobSpoolFolders() {
    // Where this program makes them (TemporaryFolder), and where earlier versions did: $TMPDIR,
    // else /tmp.
    std::vector<std::string> folders = {TemporaryFolder()};
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string older = tmpdir && *tmpdir ? tmpdir : "/tmp";
    if (older != folders.front()) folders.push_back(older);
    return folders;
}

int RemoveJobSpoolLeftovers(const std::vector<std::string>& folders) {
    // A file closed only a moment ago may be a job that a running program of an earlier
    // version is about to send: only files left unchanged for a while are leftovers.
    constexpr time_t kSettled = 5 * 60;
    const time_t now = ::time(nullptr);
    std::vector<std::pair<std::string, std::pair<dev_t, ino_t>>> candidates;
    for (const std::string& folder : folders) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) continue;
        while (dirent* entry = ::readdir(dir)) {
            if (!IsJobSpoolName(entry->d_name)) continue;
            const std::string path = folder + "/" + entry->d_name;
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
                now - st.st_mtime < kSettled)
                continue;
            candidates.push_back({path, {st.st_dev, st.st_ino}});
        }
        ::closedir(dir);
    }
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
        if (::lstat(path.c_str(), &st) == 0 && st.st_dev == id.first && st.st_ino == id.second &&
            ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace lumeko
