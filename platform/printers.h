// The printer service: the installed printers, the program's default printer (the `device`
// entry of the `windows` profile section and the `devices` section), printer settings records
// and printer device contexts. The Qt implementation talks to CUPS and the built-in PDF printer;
// FakePrinterService keeps everything in memory for tests.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/device.h"
#include "platform/paper.h"

namespace lumeko {

// The printer settings record (what a Windows program knows as DEVMODE). The codes keep the
// Windows numbers and their 16-bit width, so that stored styles mean the same everywhere.
struct PrinterSettings {
    std::string dmDeviceName;      // the printer's device name (no comma)
    int16_t dmOrientation = 1;     // 1 portrait, 2 landscape
    int16_t dmPaperSize = 9;       // Windows paper number: 9 A4, 256 user-defined size
    int16_t dmDefaultSource = 1;   // Windows paper-source number (1 upper / only one, 7 auto, ...)
    int16_t dmPaperLength = 0;     // user-defined paper length, tenths of a millimetre
    int16_t dmPaperWidth = 0;      // user-defined paper width, tenths of a millimetre
    int16_t dmCopies = 1;          // copies the printer itself makes of each page
    // What the printer keeps for itself: the choices of the printer setup beyond the fields
    // above (its own duplex, colour, pages per sheet, the queue's own options), as the
    // option text below reads it; empty for the printer's defaults.
    std::string dmPrivate;

    bool operator==(const PrinterSettings&) const = default;
};

constexpr int16_t kPortrait = 1;
constexpr int16_t kLandscape = 2;

// The built-in PDF printer, always installed.
extern const char kPdfPrinterName[];    // "PDF"
extern const char kPdfDevicesEntry[];   // its `devices` entry, "lumeko,PDF"
extern const char kCupsDriverName[];    // driver part of the `devices` entry of a CUPS queue

// Profile section and key names.
extern const char kWindowsSection[];  // "windows"
extern const char kDeviceKey[];       // "device"
extern const char kDevicesSection[];  // "devices"

class PrinterService {
public:
    virtual ~PrinterService() = default;

    // The profile, as GetProfileStringA reads it: section "windows", key "device" gives the
    // current default printer as "name,driver,port"; section "devices", key a printer's name
    // gives "driver,port" of an installed printer. Anything else (or a printer that is not
    // installed) gives `def`. The result is cut to size - 1 bytes (size 0: not cut).
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 std::string_view def, size_t size = 0) const;
    // WriteProfileStringA: only the `device` entry of the `windows` section is writable; it
    // changes the program's current default printer (nothing outside the program changes).
    // Returns false for any other entry.
    bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);

    // The installed printers by name, the system's (CUPS) queues then "PDF".
    virtual std::vector<std::string> PrinterNames() const = 0;

    // The program's current default printer entry ("name,driver,port").
    virtual std::string DefaultPrinterEntry() const = 0;
    virtual void SetDefaultPrinterEntry(std::string_view entry) = 0;

    // A service that asks the print system for its default printer only when that is first
    // wanted (a style that names its printer, the built-in PDF printer above all, needs none):
    // whether the program's default printer is still the print system's, as at the start
    // (SetDefaultPrinterEntry not called since, or UseSystemDefault after it); the print
    // system's default entry, asked for now if it was not yet; and going back to it. A service
    // that knows its default from the start says false and is never asked the other two.
    virtual bool DefaultFromSystem() const { return false; }
    virtual std::string SystemDefaultEntry() const { return DefaultPrinterEntry(); }
    virtual void UseSystemDefault() {}

    // "driver,port" of an installed printer, or nothing.
    virtual std::optional<std::string> DevicesEntry(std::string_view deviceName) const = 0;

    // The settings record of the current default printer at the printer's own defaults (what
    // the print-setup call with PD_RETURNDEFAULT returns); nothing when the default printer
    // is not installed or none can be found.
    virtual std::optional<PrinterSettings> DefaultPrinterSettings() = 0;

    // A device context for a printer (CreateDCA): nullptr when the device is not installed
    // or cannot be opened. The driver and port are those of the `devices` entry (empty when
    // it is missing); the device name decides.
    virtual std::unique_ptr<DeviceContext> CreateDC(std::string_view driver,
                                                    std::string_view deviceName,
                                                    std::string_view port,
                                                    const PrinterSettings& settings) = 0;

    // Whether the printer can print both sides of a sheet itself (a duplex unit); false when
    // it does not say. Every service answers for itself (a service that passes to another
    // passes this on too), so that a printer's duplex is never lost on the way.
    virtual bool PrinterDuplex(std::string_view deviceName) const = 0;

    // DeviceCapabilitiesA with DC_COPIES: the largest copy count the printer accepts for
    // one job, 0 when it does not tell, -1 when the device is unknown.
    virtual int DeviceCopies(std::string_view deviceName, std::string_view port) = 0;
};

// One choice of a printer's own: an option as the print system names it ("sides",
// "number-up", a queue's "ColorModel") with its value.
struct PrinterOption {
    std::string name;
    std::string value;

    bool operator==(const PrinterOption&) const = default;
};
using PrinterOptions = std::vector<PrinterOption>;

// The printer's own duplex: the option and its values.
extern const char kSidesOption[];         // "sides"
extern const char kOneSided[];            // "one-sided"
extern const char kTwoSidedLongEdge[];    // "two-sided-long-edge"
extern const char kTwoSidedShortEdge[];   // "two-sided-short-edge"

// The option text of a settings record's private part: "name=value" entries separated by
// one blank, a blank, quote or backslash in a value written with a backslash before it (the
// form CUPS reads in its options lists). Parsing also takes values in single or double quotes
// and skips entries without a name; a later entry of a name replaces an earlier one. Names
// compare without case.
PrinterOptions ParsePrinterOptions(std::string_view text);
std::string FormatPrinterOptions(const PrinterOptions& options);
// The same text cut to at most `maxBytes` bytes at the end of a whole entry, so that a cut
// never leaves part of a value behind; entries come in the order given.
std::string FormatPrinterOptions(const PrinterOptions& options, size_t maxBytes);
// The option of that name, or nullptr.
const PrinterOption* FindPrinterOption(const PrinterOptions& options, std::string_view name);
// Sets an option (replacing one of the same name where it stands), or with an empty value
// removes it.
void SetPrinterOption(PrinterOptions& options, std::string_view name, std::string_view value);

// Whether the record asks the printer to print on both sides of the sheet itself.
bool PrinterPrintsBothSides(const PrinterSettings& settings);

// Whether a printer name is the built-in PDF printer's (ASCII letters compared without case,
// as the print system compares printer names).
bool IsPdfPrinterName(std::string_view name);

// Splits "a,b,c" at commas into its parts (an empty text gives one empty part).
std::vector<std::string> SplitCommas(std::string_view text);

// The device name of a printer entry or record: the text up to its first comma.
std::string_view CutAtComma(std::string_view text);

// The last component of a path, the slashes that end it left out ("/home/a/report.txt/"
// gives "report.txt"); "" for a path of slashes only.
std::string_view LastPathComponent(std::string_view path);

// The PDF printer's file for a print document while it is written. The document goes into a
// hidden temporary file in the output folder and takes its real name only when it is complete,
// so that a job that fails, is stopped or is killed leaves no broken PDF under that name (a
// terminating signal removes the temporary file too).
struct PdfReservation {
    int fd = -1;            // the temporary file, open for writing; -1 when none could be made
    std::string temporary;  // its path
    std::string folder;     // where the PDF goes ("." for the current folder)
    std::string name;       // the PDF's file name
    // false: the first free one of name, "stem (2).pdf", "stem (3).pdf", ... when the PDF is
    // complete, never over an existing file; true: name itself, over a file of that name (the
    // user chose it and was asked).
    bool replace = false;
};

// For the document `documentName` in `folder` (the current folder when empty): named after
// the last path component of `documentName` with ".pdf" added (a name that is empty, "." or
// ".." becomes "document"). The reason in *error when no file can be made.
PdfReservation ReservePdfOutputFile(const std::string& folder, std::string_view documentName,
                                    std::string* error = nullptr);
// For exactly the file at `path`, which the complete PDF replaces.
PdfReservation ReservePdfFileAt(const std::string& path, std::string* error = nullptr);
// The document is complete and its descriptor closed: the temporary file takes its name.
// Returns the PDF's path (folder and name as it was given it); "" when it cannot be named, the
// reason in *error and the temporary file removed.
std::string PublishPdfOutputFile(const PdfReservation& reservation, std::string* error = nullptr);
// The document was dropped: the temporary file goes.
void DiscardPdfOutputFile(const PdfReservation& reservation);

// The file a print job for a queue is written into before it is sent: created in the
// temporary folder (TemporaryFolder) open for reading and writing, and without a name (or, where
// the file system cannot make one without, named "lumeko-job-XXXXXX.prn" and unlinked at
// once), so that nothing is left behind however the program ends. -1 with the reason in
// *error when none can be made.
int OpenJobSpool(std::string* error = nullptr);

// The folders where job files are made: the temporary folder (TemporaryFolder), and $TMPDIR
// (else /tmp), where earlier versions of the program named theirs.
std::vector<std::string> JobSpoolFolders();

// Removes the job files ("lumeko-job-XXXXXX.prn") that earlier runs left in `folders`: only
// regular files of this user, unchanged for five minutes, that no process has open. Returns
// how many were removed.
int RemoveJobSpoolLeftovers(const std::vector<std::string>& folders);

}  // namespace lumeko
