// The printer service of the desktop: the CUPS queues Qt Print Support sees, plus the built-in
// PDF printer "PDF", which writes each print document to its own file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printers.h"
#include "platform/qt/qt_device.h"

#include <QStringList>

class QPrinter;

namespace lumeko {

class QtPrinterService final : public PrinterService {
public:
    // The program's default printer starts as the system's (CUPS) default printer, or "PDF"
    // when there is none; CUPS is asked for it only when it is first wanted.
    // The job files earlier runs left behind are removed (RemoveJobSpoolLeftovers).
    QtPrinterService();

    // The folder the PDF printer writes into; empty (the start) means the current folder at
    // the time each document starts.
    void SetPdfOutputFolder(std::string folder) { pdfFolder_ = std::move(folder); }
    const std::string& PdfOutputFolder() const { return pdfFolder_; }

    std::vector<std::string> PrinterNames() const override;
    std::string DefaultPrinterEntry() const override { return chosen_ ? *chosen_ : SystemDefaultEntry(); }
    void SetDefaultPrinterEntry(std::string_view entry) override { chosen_ = std::string(entry); }
    bool DefaultFromSystem() const override { return !chosen_; }
    std::string SystemDefaultEntry() const override;
    void UseSystemDefault() override { chosen_.reset(); }
    std::optional<std::string> DevicesEntry(std::string_view deviceName) const override;
    std::optional<PrinterSettings> DefaultPrinterSettings() override;
    std::unique_ptr<DeviceContext> CreateDC(std::string_view driver, std::string_view deviceName,
                                            std::string_view port,
                                            const PrinterSettings& settings) override;
    int DeviceCopies(std::string_view deviceName, std::string_view port) override;
    bool PrinterDuplex(std::string_view deviceName) const override;

    // The settings record of an installed printer at its own defaults; nothing when it is
    // not installed.
    std::optional<PrinterSettings> PrinterDefaults(std::string_view deviceName) const;

private:
    std::string pdfFolder_;
    // The entry the program chose; none: the system's, found when first asked for.
    std::optional<std::string> chosen_;
    mutable std::optional<std::string> system_;
};

// The printer setup dialog's side: a QPrinter set up from the current settings record, so
// that the dialog opens with the current printer, paper, duplex and colour, and the record read
// back from it after OK (the device name is "PDF" when the dialog chose the PDF output). The
// record's private part holds the printer's own choices: `sides` for the queue's duplex (where
// it has one), `print-color-mode` monochrome for greyscale (color for a colour model chosen
// against the queue's default), and the options the dialog's printer properties set (pages per
// sheet, the job options and the queue's own options), the values the dialog always sets at
// their defaults left out.
void PrepareSetupPrinter(QPrinter& printer, const PrinterSettings& settings);
PrinterSettings PrinterSettingsFrom(const QPrinter& printer);

// The options the dialog's printer properties left on a QPrinter (pages per sheet, the job
// options, the queue's own options), name and value in turn, as Qt keeps them.
QStringList DialogCupsOptions(const QPrinter& printer);

// The options a job on a CUPS queue carries, from the record it was made from and the sheet
// it was drawn on: the record's private options, then `media` (the sheet's name),
// `orientation-requested` (3 portrait, 4 landscape), `sides` (one-sided unless the record
// asks for the printer's duplex: the style's own double-sided printing turns the paper
// itself), and for several copies of one document `copies` with `collate` false (collated
// copies are printed as documents of their own).
PrinterOptions CupsJobOptions(const PrinterSettings& settings, std::string_view media, bool landscape);

// The name a CUPS queue knows a sheet of that size by (its own media name), else the standard
// name of the size.
std::string CupsMediaName(const std::string& queue, double widthMM, double heightMM);

// The hand-over of a printer device's finished documents to a CUPS queue, for jobs made from
// `settings`: each document is sent with the options CupsJobOptions gives for its sheet and
// titled with the device's document name.
CupsSubmit CupsSubmitFor(const std::string& queue, const PrinterSettings& settings);

// Sends a finished PDF document (fd, read from where it stands) to a CUPS queue as one job
// titled `title`, with the user's own defaults of the queue and then `options`. A job the
// queue was given but did not get whole is cancelled. False with the reason in *error.
bool SubmitCupsJob(const std::string& queue, int fd, const std::string& title,
                   const PrinterOptions& options, std::string* error);

// The Windows paper-source number of a settings record as Qt's paper source, and back
// (unknown numbers are the automatic source).
int PaperSourceToQt(int16_t windowsSource);
int16_t PaperSourceFromQt(int qtSource);

}  // namespace lumeko
