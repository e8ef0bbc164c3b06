// The style's printer made live: default printer, settings record, printer device context,
// page metrics, printer setup, copies, the start-up printer and the print-position values.
#include "settings/printer_setup.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "settings/store.h"

namespace lumeko {

// SelectStylePrinter shows this when it gets no settings record or no device context. PrinterSetup
// shows nothing and only returns 1.
const char kPrinterSetupFailedMessage[] =
    "\203v\203\212\203\223\203^\202\314\220\335\222\350\202\252\223\307\202\335\215\236\202\337"
    "\202\334\202\271\202\361\201B\012Lumeko\202\360\215\304\213N\223\256\202\265\202\304\203v"
    "\203\212\203\223\203^\220\335\222\350\202\360\215s\202\301\202\304\211\272\202\263\202\242"
    "\201B";

namespace {

constexpr size_t kProfileTextSize = 128;  // the `device` entry and PrinterName
constexpr size_t kDevicesEntrySize = 64;  // a `devices` entry: at most 63 bytes

// Sizes in millimetres, held upright (width below height). SnapPaperSize swaps the two for
// landscape.
struct StandardPaper {
    int32_t width;
    int32_t height;
};
// A5, B5 (JIS), A4, B4 (JIS), A3, in the order they are tried.
constexpr StandardPaper kStandardPapers[] = {
    {148, 210}, {182, 257}, {210, 297}, {257, 364}, {297, 420}};

// Needs a live context, so callers run it before they move that context into the device state. The
// size stored is the snapped one, not the raw reading.
void ReadPageMetrics(DeviceState& device, DeviceContext& dc) {
    device.PaperWidthMM = dc.HorzSizeMM();
    device.PaperHeightMM = dc.VertSizeMM();
    device.PrinterDpiX = dc.DpiX();
    device.PrinterDpiY = dc.DpiY();
    SnapPaperSize(device.PaperWidthMM, device.PaperHeightMM);
}

// Writes an empty PrinterName and PrinterOptions (each the whole 128-byte field, all zero)
// into the style's Printer key, so that the next load of the style takes the default printer
// at its own defaults: the options were chosen for the printer that is gone.
void ClearStoredPrinterName(SettingsStore& store, std::string_view styleKeyName) {
    SettingsKey key = CreateSettingsKey(store, std::string(styleKeyName) + "\\Printer");
    const char empty[kStyleTextSize] = {};
    WriteSettingSz(key, "PrinterName", empty, sizeof empty);
    WriteSettingSz(key, "PrinterOptions", empty, sizeof empty);
    CloseSettingsKey(key);
}

}  // namespace

std::string PrinterOptionsFor(const PrinterService& printers, std::string_view deviceName,
                              std::string_view options) {
    // The PDF printer has no options of its own.
    if (IsPdfPrinterName(deviceName)) return "";
    PrinterOptions parsed = ParsePrinterOptions(options);
    // Both sides by the printer only where it has the unit; elsewhere the style's own
    // double-sided printing, which has the user turn the paper, stays in charge.
    if (!printers.PrinterDuplex(deviceName)) SetPrinterOption(parsed, kSidesOption, "");
    return FormatPrinterOptions(parsed);
}

void ReadStartupDefaultPrinter(PrinterSetupState& state, PrinterService& printers) {
    state.unread = printers.DefaultFromSystem() ? &printers : nullptr;
    state.StartupDefaultPrinter =
        state.unread ? "" : printers.GetProfileString(kWindowsSection, kDeviceKey, "", kProfileTextSize);
}

const std::string& StartupDefaultPrinter(PrinterSetupState& state) {
    if (state.unread) {
        std::string entry = state.unread->SystemDefaultEntry();
        if (entry.size() > kProfileTextSize - 1) entry.resize(kProfileTextSize - 1);
        state.StartupDefaultPrinter = std::move(entry);
        state.unread = nullptr;
    }
    return state.StartupDefaultPrinter;
}

int SelectStylePrinter(const PrinterContext& context, SettingsStore* store, std::string_view styleKeyName) {
    if (!context.printers) return 1;
    PrinterService& printers = *context.printers;
    Style& style = context.style;
    std::string printerName(FixedText(style.work.PrinterName));
    // The default to put back should the style's printer fail; the print system's own is gone
    // back to without asking what it is.
    const bool fromSystem = printers.DefaultFromSystem();
    const std::string previousDefault = fromSystem ? std::string() : printers.DefaultPrinterEntry();
    if (!printerName.empty())
        printers.WriteProfileString(kWindowsSection, kDeviceKey, printerName);

    std::optional<PrinterSettings> settings = printers.DefaultPrinterSettings();
    std::unique_ptr<DeviceContext> dc;
    std::string deviceName;
    if (settings) {
        settings->dmOrientation = style.work.PaperOrient;
        settings->dmPaperSize = style.work.PaperSize;
        settings->dmDefaultSource = style.work.PaperBin;
        if (style.work.PaperSize == kPaperUser) {
            settings->dmPaperLength = style.work.PaperLength;
            settings->dmPaperWidth = style.work.PaperWidth;
        }
        deviceName = std::string(CutAtComma(settings->dmDeviceName));
        settings->dmPrivate = PrinterOptionsFor(printers, deviceName, FixedText(style.work.PrinterOptions));
        dc = CreatePrinterContext(printers, deviceName, *settings);
    }

    if (!dc) {
        // The printer cannot be used: say so, and forget it for this style, so that the next
        // load takes the default printer. The default printer itself is put back: a printer
        // that does not exist must not become the program's default for every later style.
        if (!printerName.empty()) {
            if (fromSystem)
                printers.UseSystemDefault();
            else
                printers.SetDefaultPrinterEntry(previousDefault);
        }
        ShowError(context.ui, UiTextCp932("lumeko::Settings", "プリンタの設定が読み込めません。\nLumekoを再起動してプリンタ設定を行って下さい。"));
        SetFixedText(style.work.PrinterName, "");
        SetFixedText(style.saved.PrinterName, "");
        SetFixedText(style.work.PrinterOptions, "");
        SetFixedText(style.saved.PrinterOptions, "");
        if (store) ClearStoredPrinterName(*store, styleKeyName);
        return 1;
    }

    context.printerSettings = std::move(*settings);
    context.device.DeviceName = deviceName;
    ReadPageMetrics(context.device, *dc);
    ReplacePrinterContext(context.device, std::move(dc));
    return 0;
}

int PrinterSetup(const PrinterContext& context, std::optional<PrinterSetupResult> result) {
    if (!result || !context.printers) return 1;
    StyleValues& work = context.style.work;
    std::string deviceName(CutAtComma(result->settings.dmDeviceName));
    if (deviceName.empty()) deviceName = std::string(CutAtComma(FixedText(work.PrinterName)));
    std::unique_ptr<DeviceContext> dc = std::move(result->dc);
    if (!dc) dc = CreatePrinterContext(*context.printers, deviceName, result->settings);
    if (!dc) return 1;  // the chosen printer cannot be opened: keep the one we have

    const PrinterSettings& s = result->settings;
    work.PaperOrient = s.dmOrientation;
    work.PaperSize = s.dmPaperSize;
    work.PaperBin = s.dmDefaultSource;
    if (s.dmPaperSize == kPaperUser) {
        work.PaperLength = s.dmPaperLength;
        work.PaperWidth = s.dmPaperWidth;
    }
    context.printerSettings = result->settings;
    context.printerSettings.dmDeviceName = deviceName;
    context.printerSettings.dmPrivate = PrinterOptionsFor(*context.printers, deviceName, s.dmPrivate);
    // The style keeps what fits its field, whole options only; the job takes them all.
    SetFixedText(work.PrinterOptions,
                 FormatPrinterOptions(ParsePrinterOptions(context.printerSettings.dmPrivate),
                                      kStyleTextSize - 1));
    context.device.DeviceName = deviceName;
    ReadPageMetrics(context.device, *dc);
    ReplacePrinterContext(context.device, std::move(dc));
    SelectPrinterTextFont(context.device, work);

    std::string entry =
        context.printers->GetProfileString(kDevicesSection, deviceName, "", kDevicesEntrySize);
    SetFixedText(work.PrinterName, deviceName + "," + entry);
    return 0;
}

// Rounds a measured size up to a standard paper when both sides fall short by 0 to 25 mm. The
// ranges do not overlap, so at most one paper matches. Otherwise the size stays: 211 x 297 is 1 mm
// too wide for A4 and is left alone.
void SnapPaperSize(int32_t& widthMM, int32_t& heightMM) {
    const int32_t w0 = widthMM, h0 = heightMM;
    for (const StandardPaper& p : kStandardPapers) {
        // Upright: 200 x 287 lies within 185 to 210 and 272 to 297, so it becomes 210 x 297.
        if (p.width - 25 <= w0 && w0 <= p.width && p.height - 25 <= h0 && h0 <= p.height) {
            widthMM = p.width;
            heightMM = p.height;
            return;
        }
        // The same paper turned: 287 x 200 becomes 297 x 210.
        if (p.height - 25 <= w0 && w0 <= p.height && p.width - 25 <= h0 && h0 <= p.width) {
            widthMM = p.height;
            heightMM = p.width;
            return;
        }
    }
}

// The returned pointer is still owned by the device state and is valid only until the context is
// next replaced. It is null when no context could be made.
DeviceContext* PrepareCopies(const PrinterContext& context, int copies, bool collate) {
    DeviceState& device = context.device;
    // Without a settings record there is nothing to make a context from; the one we have is
    // the best there is.
    if (context.printerSettings.dmDeviceName.empty() || !context.printers)
        return device.PrinterDC.get();
    // The old context is given up before the new one is created, so a failed creation leaves no
    // context to fall back on.
    ReplacePrinterContext(device, nullptr);
    PrinterSettings& s = context.printerSettings;
    // Collating asks the driver for a single copy whatever `copies` says. The clamp keeps the
    // count within int16_t: 0 becomes 1 and 40000 becomes 32767, where a bare cast would turn
    // negative.
    s.dmCopies = collate ? 1 : static_cast<int16_t>(std::clamp(copies, 1, 32767));
    ReplacePrinterContext(device, CreatePrinterContext(*context.printers, device.DeviceName, s));
    return device.PrinterDC.get();
}

// The port is the second part of the `devices` entry: "drv,port1" gives "port1", and an entry
// without a comma gives an empty port. A negative answer from the service is returned as 0.
int DriverCopies(PrinterService& printers, std::string_view deviceName) {
    std::string entry = printers.GetProfileString(kDevicesSection, deviceName, "", kDevicesEntrySize);
    std::vector<std::string> parts = SplitCommas(entry);
    std::string port = parts.size() > 1 ? parts[1] : std::string();
    int copies = printers.DeviceCopies(deviceName, port);
    return copies < 0 ? 0 : copies;
}

bool RestoreStartupPrinter(const PrinterSetupState& state, const StyleValues& work,
                           PrinterService& printers) {
    if (state.unread) {
        if (printers.DefaultFromSystem()) return false;
        printers.UseSystemDefault();
        return true;
    }
    if (state.StartupDefaultPrinter == FixedText(work.PrinterName)) return false;
    return printers.WriteProfileString(kWindowsSection, kDeviceKey, state.StartupDefaultPrinter);
}

PrintPositionFields OpenPrintPosition(const StyleValues& work, const DeviceState& device) {
    return PrintPositionFields{std::to_string(work.HoseiTopMargin),
                               std::to_string(work.HoseiLeftMargin),
                               std::to_string(device.PaperWidthMM),
                               std::to_string(device.PaperHeightMM)};
}

// Takes back only the two margins; the paper size fields are ignored. Text that is not a number
// sets the margin to 0 and does not keep the old value.
void AcceptPrintPosition(StyleValues& work, const PrintPositionFields& fields) {
    work.HoseiTopMargin = ParseSignedField(fields.HoseiTop);
    work.HoseiLeftMargin = ParseSignedField(fields.HoseiLeft);
}

// Accepts blanks or tabs around one optional sign and decimal digits; anything else gives 0. " -12
// " gives -12, while "3.5" and "- 5" give 0.
int32_t ParseSignedField(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return 0;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        // Allows one more than the maximum, because "-2147483648" is valid once negated; the check
        // after the loop rejects the same digits without the minus. Testing at each digit also
        // keeps long input from overflowing int64_t.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return 0;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int32_t>(value);
}

// Like ParseSignedField but without a sign: "+5" and "-5" both give 0, as does anything above
// 2147483647.
int32_t ParseUnsignedField(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.empty()) return 0;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int32_t>::max()) return 0;
    }
    return static_cast<int32_t>(value);
}

}  // namespace lumeko
