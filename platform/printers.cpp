// The printer service's shared parts: the profile entries over any service, the PDF output
// file naming.
#include "platform/printers.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace lumeko {

const char kPdfPrinterName[] = "PDF";
const char kPdfDevicesEntry[] = "lumeko,PDF";
const char kCupsDriverName[] = "CUPS";
const char kWindowsSection[] = "windows";
const char kDeviceKey[] = "device";
const char kDevicesSection[] = "devices";

bool IsPdfPrinterName(std::string_view name) { return SameNameIgnoringCase(name, kPdfPrinterName); }

namespace {

// `size` counts the terminating NUL of a C buffer, so one byte less is kept: size 4 turns "PDF,x"
// into "PDF", and size 1 gives an empty string. Bytes are counted, not characters, so a multi-byte
// name can be cut in the middle of a character.
std::string Cut(std::string text, size_t size) {
    if (size > 0 && text.size() > size - 1) text.resize(size - 1);
    return text;
}

}  // namespace

std::string PrinterService::GetProfileString(std::string_view section, std::string_view key,
                                             std::string_view def, size_t size) const {
    // An empty default entry counts as missing and gives `def`. Section and key are matched
    // without regard to case.
    if (SameNameIgnoringCase(section, kWindowsSection) && SameNameIgnoringCase(key, kDeviceKey)) {
        std::string entry = DefaultPrinterEntry();
        return Cut(entry.empty() ? std::string(def) : entry, size);
    }
    if (SameNameIgnoringCase(section, kDevicesSection)) {
        // A printer that is not installed falls through to `def` below, as an unknown section
        // does.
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
        // The rest after the last comma is a part too, even when empty, so "a,,b," gives "a", "",
        // "b" and "".
        if (comma == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

std::string_view CutAtComma(std::string_view text) {
    // Without a comma find() gives npos, which substr takes as "to the end", so the whole text
    // comes back.
    return text.substr(0, text.find(','));
}

std::string_view LastPathComponent(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (size_t slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return path;
}

std::string ReservePdfOutputFile(const std::string& folder, std::string_view documentName, int* fd,
                                 std::string* error) {
    *fd = -1;
    // Only the last path component names the file: a document name must never lead the
    // output out of its folder.
    std::string stem(LastPathComponent(documentName));
    // A name of slashes only arrives here empty.
    if (stem.empty() || stem == "." || stem == "..") stem = "document";
    // A byte sequence that is not a file name on this system (NUL) cannot reach open().
    std::replace(stem.begin(), stem.end(), '\0', '_');
    // Keep room for the suffixes under the usual 255-byte name limit.
    if (stem.size() > 240) stem.resize(240);

    std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    // The first try has no number: "report.pdf", then "report (2).pdf", up to "report (9999).pdf".
    // The longest suffix, " (9999).pdf", is 11 bytes, so a stem of 240 ends at 251.
    for (int n = 1; n < 10000; ++n) {
        std::string name = stem;
        if (n > 1) name += " (" + std::to_string(n) + ")";
        name += ".pdf";
        std::filesystem::path path = dir / name;
        // O_EXCL makes the test for an existing file and its creation one step; asking first and
        // opening afterwards would let another program take the name in between.
        int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (made >= 0) {
            *fd = made;
            return path.string();
        }
        // Only a taken name is worth another number. A missing folder or a refused permission
        // would fail the same way each time, so it ends the search with its own reason.
        if (errno != EEXIST) {
            if (error) *error = path.string() + ": " + std::strerror(errno);
            return "";
        }
    }
    if (error) *error = (dir / (stem + ".pdf")).string() + ": too many files of that name";
    return "";
}

}  // namespace lumeko
