// The in-memory printer service of the tests.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printers.h"
#include "platform/recording_device.h"

namespace lumeko {

// An in-memory printer service for tests: printers are added by hand with their printable
// size, resolution and copy limit; "PDF" is always installed (600 dpi, A4 sheet, no copies).
// Its device contexts are recording devices (platform/recording_device.h) that share one log,
// so that a test sees the documents of every context the service made.
class FakePrinterService final : public PrinterService {
public:
    struct Printer {
        std::string name;
        std::string driver = "fake";
        std::string port = "FAKE:";
        int dpiX = 300, dpiY = 300;
        int horzMM = 200, vertMM = 287;  // printable size, portrait
        int maxCopies = 0;               // 0: does not tell
        bool duplex = false;             // prints both sides itself
        bool oneFilePerJob = false;      // writes each job into one file, as a PDF printer
        // The printable size is the whole sheet of the record's paper code (one of the layout
        // dialog's sheets), as the PDF printer reports it, instead of horzMM and vertMM.
        bool sizeFromPaper = false;
        PrinterSettings defaults;        // dmDeviceName is filled in
    };

    FakePrinterService();  // only "PDF", which is the default printer

    void AddPrinter(Printer printer);
    void RemovePrinter(std::string_view name);
    // When set, DefaultPrinterSettings fails as if the print system did not answer.
    void SetFailDefault(bool fail) { failDefault_ = fail; }
    // When set, the default printer is the print system's, as on the desktop: the entry the
    // service holds now, told only when asked for (SystemAsks counts the asks) until the
    // program sets one of its own.
    void SetDefaultFromSystem(bool on) {
        fromSystem_ = on;
        systemEntry_ = defaultEntry_;
    }
    int SystemAsks() const { return systemAsks_; }

    // The driver, device and port of every CreateDC call, in order.
    struct CreateCall {
        std::string driver, deviceName, port;
    };
    // Every CreateDC call's settings record, in order.
    const std::vector<PrinterSettings>& CreatedWith() const { return createdWith_; }
    const std::vector<CreateCall>& CreateCalls() const { return createCalls_; }
    // How often the `device` entry was written.
    int DeviceWrites() const { return deviceWrites_; }
    // What the devices made by CreateDC recorded, all together.
    const std::vector<RecordedOp>& Recorded() const { return *log_; }
    // Forgets what was recorded so far (the devices already made keep recording).
    void ClearRecorded() { log_->clear(); }

    std::vector<std::string> PrinterNames() const override;
    std::string DefaultPrinterEntry() const override {
        return DefaultFromSystem() ? SystemDefaultEntry() : defaultEntry_;
    }
    void SetDefaultPrinterEntry(std::string_view entry) override;
    bool DefaultFromSystem() const override { return fromSystem_ && !chosen_; }
    std::string SystemDefaultEntry() const override {
        ++systemAsks_;
        return systemEntry_;
    }
    void UseSystemDefault() override { chosen_ = false; }
    std::optional<std::string> DevicesEntry(std::string_view deviceName) const override;
    std::optional<PrinterSettings> DefaultPrinterSettings() override;
    std::unique_ptr<DeviceContext> CreateDC(std::string_view driver, std::string_view deviceName,
                                            std::string_view port,
                                            const PrinterSettings& settings) override;
    int DeviceCopies(std::string_view deviceName, std::string_view port) override;
    bool PrinterDuplex(std::string_view deviceName) const override;

private:
    const Printer* Find(std::string_view name) const;

    std::vector<Printer> printers_;
    std::string defaultEntry_;
    bool failDefault_ = false;
    bool fromSystem_ = false;
    bool chosen_ = false;
    std::string systemEntry_;
    mutable int systemAsks_ = 0;
    int deviceWrites_ = 0;
    std::vector<PrinterSettings> createdWith_;
    std::vector<CreateCall> createCalls_;
    std::shared_ptr<std::vector<RecordedOp>> log_;
};

}  // namespace lumeko
