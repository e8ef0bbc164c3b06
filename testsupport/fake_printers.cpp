// The in-memory printer service of the tests: printers added by hand, recording devices.
#include "testsupport/fake_printers.h"

#include <algorithm>

namespace lumeko {

// Splits the PDF entry at its commas, so the entry needs at least a driver and a port field. The
// default entry is assigned directly, not through SetDefaultPrinterEntry, so that DeviceWrites
// starts at 0 and no printer counts as chosen.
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
    // Removing first keeps names unique regardless of case: adding a known name replaces that
    // printer and moves it to the end.
    RemovePrinter(printer.name);
    printer.defaults.dmDeviceName = printer.name;
    printers_.push_back(std::move(printer));
}

void FakePrinterService::RemovePrinter(std::string_view name) {
    std::erase_if(printers_, [&](const Printer& p) { return SameNameIgnoringCase(p.name, name); });
}

// The pointer leads into printers_, so it holds only until a printer is added or removed.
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
    // From here DefaultFromSystem is false until UseSystemDefault clears the flag.
    chosen_ = true;
    ++deviceWrites_;
}

std::optional<std::string> FakePrinterService::DevicesEntry(std::string_view deviceName) const {
    const Printer* p = Find(deviceName);
    if (!p) return std::nullopt;
    return p->driver + "," + p->port;
}

std::optional<PrinterSettings> FakePrinterService::DefaultPrinterSettings() {
    if (failDefault_) return std::nullopt;
    // With the system's default in force, this lookup counts in SystemAsks; a forced failure
    // returns before it and does not.
    const Printer* p = Find(CutAtComma(DefaultPrinterEntry()));
    if (!p) return std::nullopt;
    return p->defaults;
}

std::unique_ptr<DeviceContext> FakePrinterService::CreateDC(std::string_view driver,
                                                            std::string_view deviceName,
                                                            std::string_view port,
                                                            const PrinterSettings& settings) {
    // Recorded before the lookup, so calls for unknown printers, which get null, are listed too.
    createdWith_.push_back(settings);
    createCalls_.push_back({std::string(driver), std::string(deviceName), std::string(port)});
    const Printer* p = Find(deviceName);
    if (!p) return nullptr;
    int horz = p->horzMM, vert = p->vertMM;
    // A paper code without a match leaves horzMM and vertMM in force.
    if (const PaperChoice* paper = p->sizeFromPaper ? FindPaperChoice(settings.dmPaperSize) : nullptr) {
        horz = paper->widthMM;
        vert = paper->heightMM;
    }
    // Swapped last, so it turns either size: 210 x 297 becomes 297 x 210. The resolutions are not
    // swapped.
    if (settings.dmOrientation == kLandscape) std::swap(horz, vert);
    auto dc = std::make_unique<RecordingDevice>(p->dpiX, p->dpiY, horz, vert);
    dc->ShareLog(log_);
    dc->SetOneFilePerJob(p->oneFilePerJob);
    return dc;
}

int FakePrinterService::DeviceCopies(std::string_view deviceName, std::string_view) {
    const Printer* p = Find(deviceName);
    // An unknown printer gives -1, distinct from the 0 of one that does not tell.
    if (!p) return -1;
    return p->maxCopies;
}

bool FakePrinterService::PrinterDuplex(std::string_view deviceName) const {
    const Printer* p = Find(deviceName);
    return p && p->duplex;
}

}  // namespace lumeko
