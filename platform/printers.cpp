// The printer service's shared parts: the profile entries over any service, the PDF output
// file naming.
#include "platform/printers.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/termination_cleanup.h"

namespace lumeko {

const char kPdfPrinterName[] = "PDF";
const char kPdfDevicesEntry[] = "lumeko,PDF";
const char kCupsDriverName[] = "CUPS";
const char kWindowsSection[] = "windows";
const char kDeviceKey[] = "device";
const char kDevicesSection[] = "devices";

bool IsPdfPrinterName(std::string_view name) { return SameNameIgnoringCase(name, kPdfPrinterName); }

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

}  // namespace lumeko
