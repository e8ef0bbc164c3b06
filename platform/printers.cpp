// The printer service's shared parts: the profile entries over any service, the PDF output
// file naming, and the in-memory service and device used by the tests.
#include "platform/printers.h"

#include <fcntl.h>
#include <unistd.h>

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

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
    }
    return true;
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

std::string ReservePdfOutputFile(const std::string& folder, std::string_view documentName,
                                 std::string* error) {
    int fd = -1;
    std::string path = ReservePdfOutputFile(folder, documentName, &fd, error);
    if (fd >= 0) ::close(fd);
    return path;
}

std::string ReservePdfOutputFile(const std::string& folder, std::string_view documentName, int* fd,
                                 std::string* error) {
    *fd = -1;
    // Only the last path component names the file: a document name must never lead the
    // output out of its folder.
    std::string_view base = documentName;
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    if (size_t slash = base.rfind('/'); slash != std::string_view::npos)
        base = base.substr(slash + 1);
    std::string stem(base);
    if (stem.empty() || stem == "." || stem == "..") stem = "document";
    // A byte sequence that is not a file name on this system (NUL) cannot reach open().
    std::replace(stem.begin(), stem.end(), '\0', '_');
    // Keep room for the suffixes under the usual 255-byte name limit.
    if (stem.size() > 240) stem.resize(240);

    std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    for (int n = 1; n < 10000; ++n) {
        std::string name = stem;
        if (n > 1) name += " (" + std::to_string(n) + ")";
        name += ".pdf";
        std::filesystem::path path = dir / name;
        int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (made >= 0) {
            *fd = made;
            return path.string();
        }
        if (errno != EEXIST) {
            if (error) *error = path.string() + ": " + std::strerror(errno);
            return "";
        }
    }
    if (error) *error = (dir / (stem + ".pdf")).string() + ": too many files of that name";
    return "";
}

// ---------------------------------------------------------------------------------------
// FakePrinterService

FakePrinterService::FakePrinterService() : log_(std::make_shared<std::vector<RecordedOp>>()) {
    Printer pdf;
    pdf.name = kPdfPrinterName;
    auto parts = SplitCommas(kPdfDevicesEntry);
    pdf.driver = parts[0];
    pdf.port = parts[1];
    pdf.dpiX = pdf.dpiY = 600;
    pdf.horzMM = 210;
    pdf.vertMM = 297;
    AddPrinter(pdf);
    defaultEntry_ = std::string(kPdfPrinterName) + "," + kPdfDevicesEntry;
}

void FakePrinterService::AddPrinter(Printer printer) {
    RemovePrinter(printer.name);
    printer.defaults.dmDeviceName = printer.name;
    printers_.push_back(std::move(printer));
}

void FakePrinterService::RemovePrinter(std::string_view name) {
    std::erase_if(printers_, [&](const Printer& p) { return SameNameIgnoringCase(p.name, name); });
}

const FakePrinterService::Printer* FakePrinterService::Find(std::string_view name) const {
    for (const Printer& p : printers_)
        if (SameNameIgnoringCase(p.name, name)) return &p;
    return nullptr;
}

std::vector<std::string> FakePrinterService::PrinterNames() const {
    std::vector<std::string> names;
    for (const Printer& p : printers_)
        if (p.name != kPdfPrinterName) names.push_back(p.name);
    names.push_back(kPdfPrinterName);
    return names;
}

void FakePrinterService::SetDefaultPrinterEntry(std::string_view entry) {
    defaultEntry_ = std::string(entry);
    ++deviceWrites_;
}

std::optional<std::string> FakePrinterService::DevicesEntry(std::string_view deviceName) const {
    const Printer* p = Find(deviceName);
    if (!p) return std::nullopt;
    return p->driver + "," + p->port;
}

std::optional<PrinterSettings> FakePrinterService::DefaultPrinterSettings() {
    if (failDefault_) return std::nullopt;
    const Printer* p = Find(CutAtComma(defaultEntry_));
    if (!p) return std::nullopt;
    return p->defaults;
}

std::unique_ptr<DeviceContext> FakePrinterService::CreateDC(std::string_view, std::string_view deviceName,
                                                            std::string_view,
                                                            const PrinterSettings& settings) {
    createdWith_.push_back(settings);
    const Printer* p = Find(deviceName);
    if (!p) return nullptr;
    int horz = p->horzMM, vert = p->vertMM;
    if (settings.dmOrientation == kLandscape) std::swap(horz, vert);
    auto dc = std::make_unique<RecordingDevice>(p->dpiX, p->dpiY, horz, vert);
    dc->ShareLog(log_);
    return dc;
}

int FakePrinterService::DeviceCopies(std::string_view deviceName, std::string_view) {
    const Printer* p = Find(deviceName);
    if (!p) return -1;
    return p->maxCopies;
}

}  // namespace lumeko
