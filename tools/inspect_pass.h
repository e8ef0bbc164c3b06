// What the composer commands of lumeko-inspect share: a context built from the options, a
// printer service whose devices record into one log, and the answer to the paper-turn prompt.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "job/context.h"
#include "job/passes.h"
#include "platform/printers.h"
#include "platform/recording_device.h"
#include "tools/inspect.h"

namespace lumeko::inspect {

// A printer service with one printer whose device contexts are made by a factory (recording
// devices sharing one log, or PDF devices).
class ToolPrinterService final : public PrinterService {
public:
    using Factory = std::unique_ptr<DeviceContext> (*)(void* data, const PrinterSettings&);
    ToolPrinterService(std::string name, Factory factory, void* data)
        : name_(std::move(name)), factory_(factory), data_(data) {}

    std::vector<std::string> PrinterNames() const override { return {name_}; }
    std::string DefaultPrinterEntry() const override { return name_ + ",tool,TOOL:"; }
    void SetDefaultPrinterEntry(std::string_view) override {}
    std::optional<std::string> DevicesEntry(std::string_view deviceName) const override;
    std::optional<PrinterSettings> DefaultPrinterSettings() override;
    std::unique_ptr<DeviceContext> CreateDC(std::string_view driver, std::string_view deviceName,
                                            std::string_view port,
                                            const PrinterSettings& settings) override;
    int DeviceCopies(std::string_view, std::string_view) override { return 0; }
    bool PrinterDuplex(std::string_view) const override { return false; }

private:
    std::string name_;
    Factory factory_;
    void* data_;
};

// Prints "lumeko-inspect: cannot open FILE: reason" and returns false when the file cannot
// be read.
bool CheckReadable(const std::string& path);

// Fills the context from the options: the style (false after a usage message), the printer
// device context (installed with its resolution, the paper of --paper, the screen
// resolution, the fonts measured), the body references of --macro, the time of --time and
// the document path. The service stays owned by the caller.
bool PrepareContext(const Options& options, Context& context, std::unique_ptr<DeviceContext> printer,
                    PrinterService& service, const std::string& path);

// The pages of --range (printed as a page range) and the first page number of --base.
void ApplyPageOptions(const Options& options, Context& context);

// The progress window's answer to the paper-turn prompt: the second side is printed unless
// --decline-turn declines it.
class TurnAnswer final : public ProgressListener {
public:
    explicit TurnAnswer(bool decline) : decline_(decline) {}
    void OnProgressCommand(Context& context, int command) override;

private:
    bool decline_;
};

}  // namespace lumeko::inspect
