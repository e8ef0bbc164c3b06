// The style's printer and paper made live: the program's default printer, the settings record,
// the printer device context and page metrics, the printer setup, copies, the start-up printer
// and the print-position values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/geometry.h"
#include "platform/printers.h"
#include "platform/ui.h"
#include "model/style.h"

namespace lumeko {

struct SettingsStore;

// Program-wide printer state, kept for the whole run.
struct PrinterSetupState {
    // The `device` profile entry when the main window was created ("name,driver,port", at
    // most 127 bytes); also the default of a style's PrinterName. Read through
    // StartupDefaultPrinter below: it may be left to be read when first wanted.
    std::string StartupDefaultPrinter;
    // The service whose print system's default the entry is, while it is not read yet.
    PrinterService* unread = nullptr;
};

// The start-up entry, read now when it was left to be read when wanted.
const std::string& StartupDefaultPrinter(PrinterSetupState& state);

// The parts of the program's context these operations use: style (working and saved copy),
// device (PrinterDC, DeviceName, page metrics), printers (the service; required, none makes
// every operation fail) and printerSettings, the settings record of the current printer (none
// yet while its dmDeviceName is empty), from which every printer device context is made; ui
// takes the error messages.
struct PrinterContext {
    Style& style;
    DeviceState& device;
    PrinterService* printers;
    PrinterSettings& printerSettings;
    Ui& ui;
};

// "プリンタの設定が読み込めません。\nLumekoを再起動してプリンタ設定を行って下さい。" (CP932).
extern const char kPrinterSetupFailedMessage[];

// The printer options a record for `deviceName` carries (its dmPrivate) from the option text
// `options`: none for the PDF printer, and the printer's own duplex only where the printer
// has one.
std::string PrinterOptionsFor(const PrinterService& printers, std::string_view deviceName,
                              std::string_view options);

// Start-up, before the first LoadStyle: remembers the program's default printer entry; where
// that is the print system's default (DefaultFromSystem), which only a style without a
// printer of its own needs, it is read when first wanted.
void ReadStartupDefaultPrinter(PrinterSetupState& state, PrinterService& printers);

// The printer of a style just loaded: makes the working PrinterName (when not empty) the
// program's default printer, takes that printer's settings record at its defaults with the
// style's orientation, paper size, paper source (and, for PaperSize 256, the user paper
// size) and its PrinterOptions as the record's private part (PrinterOptionsFor), makes
// PrinterDC from it and reads DeviceName and the page metrics (paper size snapped). When the
// printer cannot be set up: the error message, PrinterName and PrinterOptions cleared in both
// copies and (when `store` is given) in the style's Printer key `styleKeyName`\Printer;
// the default printer, PrinterDC, the page metrics and the settings record stay as they were.
// Returns 0 on success, 1 on failure. The caller rebuilds the fonts afterwards.
int SelectStylePrinter(const PrinterContext& context, SettingsStore* store, std::string_view styleKeyName);

// What the printer setup dialog gave back on OK: its settings record (dmDeviceName the
// chosen printer) and, when it made one, its device context (else one is made from the
// record).
struct PrinterSetupResult {
    PrinterSettings settings;
    std::unique_ptr<DeviceContext> dc;
};

// After the printer setup dialog: nothing changes when it was cancelled (no result).
// Otherwise the record becomes the settings record, PrinterDC the dialog's device context,
// the working paper values come from the record, DeviceName from dmDeviceName (the working
// PrinterName's device when that is empty), the page metrics from the new PrinterDC (paper
// size snapped), the text font is made again, the working PrinterName becomes
// "DeviceName,<devices entry>" and the working PrinterOptions the record's private part (what
// fits the field, whole options only). The saved copy and the default printer are not touched.
// Returns 0 when applied, 1 when nothing changed.
int PrinterSetup(const PrinterContext& context, std::optional<PrinterSetupResult> result);

// Snaps a printable size in millimetres to the standard size (A5, B5, A4, B4, A3, either
// orientation) that it is at most 25 mm short of; other sizes stay.
void SnapPaperSize(int32_t& widthMM, int32_t& heightMM);

// Just before printing: replaces PrinterDC by a context made from the settings record with
// dmCopies 1 when `collate` is on (the program prints each copy itself), else `copies`
// (limited to 1..32767). Returns the new PrinterDC; nullptr when none could be made (then
// there is no PrinterDC). Without a settings record PrinterDC is kept as it is.
DeviceContext* PrepareCopies(const PrinterContext& context, int copies, bool collate);

// The largest number of copies the printer makes itself, 0 when it does not tell (or is not
// installed).
int DriverCopies(PrinterService& printers, std::string_view deviceName);

// Close: gives the program's default printer back as it was at start-up, when the working
// PrinterName differs from it (a start-up entry never read was the print system's default:
// the service goes back to that when the program changed it). Returns true when the entry
// was written.
bool RestoreStartupPrinter(const PrinterSetupState& state, const StyleValues& work,
                           PrinterService& printers);

// The print-position dialog ("Injihosei", "印字位置補正"): the texts of its fields.
struct PrintPositionFields {
    std::string HoseiTop;     // edit 908, millimetres
    std::string HoseiLeft;    // edit 910, millimetres
    std::string PaperWidth;   // text 1077, millimetres
    std::string PaperHeight;  // text 1080, millimetres
};
// What the dialog shows when it opens.
PrintPositionFields OpenPrintPosition(const StyleValues& work, const DeviceState& device);
// OK: the two corrections read back as signed integers (text that is not a whole number in
// range reads as 0). Cancel changes nothing, so it has no function.
void AcceptPrintPosition(StyleValues& work, const PrintPositionFields& fields);
// A signed decimal integer as a dialog field holds it: blanks around it allowed, an optional
// sign, digits only, within the 32-bit range; anything else is 0.
int32_t ParseSignedField(std::string_view text);
// An unsigned decimal integer as a dialog field holds it: blanks around it allowed, digits
// only (leading zeros of any length), at most 2147483647; anything else is 0.
int32_t ParseUnsignedField(std::string_view text);

}  // namespace lumeko
