// The composer commands' shared set-up: a context from the options, the tool's printer service
// and the answer to the paper-turn prompt.
#include "tools/inspect_pass.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "job/composer.h"
#include "engine/geometry.h"

namespace lumeko::inspect {

// The driver and port fields match the tail of DefaultPrinterEntry, so both lookups describe the
// same printer. A name other than the service's own gives nullopt.
std::optional<std::string> ToolPrinterService::DevicesEntry(std::string_view deviceName) const {
    if (deviceName != name_) return std::nullopt;
    return std::string("tool,TOOL:");
}

std::optional<PrinterSettings> ToolPrinterService::DefaultPrinterSettings() {
    PrinterSettings settings;
    settings.dmDeviceName = name_;
    return settings;
}

// Driver and port are ignored and the name alone decides, with a null pointer for a foreign name.
// The factory gets the raw data_ pointer on each call, so the caller's recorder or PDF state must
// outlive the service.
std::unique_ptr<DeviceContext> ToolPrinterService::CreateDC(std::string_view, std::string_view deviceName,
                                                            std::string_view,
                                                            const PrinterSettings& settings) {
    if (deviceName != name_) return nullptr;
    return factory_(data_, settings);
}

bool CheckReadable(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        std::fprintf(stderr, "lumeko-inspect: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st {};
    // Opening a directory read-only succeeds, so the type has to be asked of the descriptor. No
    // call has failed at that point, which is why the message below takes EISDIR directly instead
    // of errno.
    const bool isDirectory = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    if (isDirectory) {
        std::fprintf(stderr, "lumeko-inspect: cannot open %s: %s\n", path.c_str(), std::strerror(EISDIR));
        return false;
    }
    return true;
}

bool PrepareContext(const Options& options, Context& c, std::unique_ptr<DeviceContext> printer,
                    PrinterService& service, const std::string& path) {
    if (!BuildStyle(options, c.style)) return false;
    c.printers = &service;
    c.printerSettings = service.DefaultPrinterSettings().value_or(PrinterSettings{});
    c.device.DeviceName = c.printerSettings.dmDeviceName;
    // The resolution is read before the printer is moved into the context below; after the move
    // this pointer is empty.
    c.device.PrinterDpiX = printer->DpiX();
    c.device.PrinterDpiY = printer->DpiY();
    // The paper size as the printer setup snaps it.
    c.device.PaperWidthMM = options.paperW;
    c.device.PaperHeightMM = options.paperH;
    c.device.ScreenDpiY = options.screenDpi;
    c.app.ScaleNumber = options.scale;
    ReplacePrinterContext(c.device, std::move(printer));
    // As a style load does: the text font on the printer, the header and footer heights.
    RebuildStyleFonts(c.device, c.style.work);

    for (const MacroOption& m : options.macros) {
        BodyReference& ref = BodyReferenceFor(c.options.HeaderMacro, m.letter);
        SetFullKeyword(ref, m.keyword);
        ref.PosKey = static_cast<int32_t>(m.posKey);
        ref.PosRef = static_cast<int32_t>(m.posRef);
        ref.LenRef = static_cast<int32_t>(m.lenRef);
        ref.LSflag = static_cast<int32_t>(m.lsFlag);
    }
    if (options.time) {
        c.UseFixedTime = true;
        c.FixedTime = *options.time;
    }
    c.shell.CurrentFile = path;
    return true;
}

// Options that were not given leave the context's print settings as they are. RunPdf calls this
// after PrepareRangeWithoutDialog, so that --base is applied on top of what that call set up.
void ApplyPageOptions(const Options& options, Context& c) {
    if (options.range) {
        c.print.RangeKind = 4;
        c.print.FromPage = options.range->first;
        c.print.ToPage = options.range->second;
    }
    if (options.base) c.print.PageNumberBase = *options.base;
}

void TurnAnswer::OnProgressCommand(Context& c, int command) {
    // Accepting writes nothing: the second side then depends on the value SecondPassWanted already
    // holds. Other progress commands pass through without effect.
    if (command == kProgressTurnPaper && decline_) c.print.SecondPassWanted = 0;
}

}  // namespace lumeko::inspect
