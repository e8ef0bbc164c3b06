// The printer service of the desktop: the CUPS queues Qt Print Support sees, plus the built-in
// PDF printer "PDF", which writes each print document to its own file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printers.h"

class QPrinter;

namespace lumeko {

class QtPrinterService final : public PrinterService {
public:
    // The program's default printer starts as the system's (CUPS) default printer, or "PDF"
    // when there is none.
    QtPrinterService();

    // The folder the PDF printer writes into; empty (the start) means the current folder at
    // the time each document starts.
    void SetPdfOutputFolder(std::string folder) { pdfFolder_ = std::move(folder); }
    const std::string& PdfOutputFolder() const { return pdfFolder_; }

    std::vector<std::string> PrinterNames() const override;
    std::string DefaultPrinterEntry() const override { return defaultEntry_; }
    void SetDefaultPrinterEntry(std::string_view entry) override { defaultEntry_ = std::string(entry); }
    std::optional<std::string> DevicesEntry(std::string_view deviceName) const override;
    std::optional<PrinterSettings> DefaultPrinterSettings() override;
    std::unique_ptr<DeviceContext> CreateDC(std::string_view driver, std::string_view deviceName,
                                            std::string_view port,
                                            const PrinterSettings& settings) override;
    int DeviceCopies(std::string_view deviceName, std::string_view port) override;

    // The settings record of an installed printer at its own defaults; nothing when it is
    // not installed.
    std::optional<PrinterSettings> PrinterDefaults(std::string_view deviceName) const;

private:
    std::string pdfFolder_;
    std::string defaultEntry_;
};

// The printer setup dialog's side: a QPrinter set up from the current settings record, so
// that the dialog opens with the current printer and paper, and the record read back from it
// after OK (the device name is "PDF" when the dialog chose the PDF output).
void PrepareSetupPrinter(QPrinter& printer, const PrinterSettings& settings);
PrinterSettings PrinterSettingsFrom(const QPrinter& printer);

// The Windows paper-source number of a settings record as Qt's paper source, and back
// (unknown numbers are the automatic source).
int PaperSourceToQt(int16_t windowsSource);
int16_t PaperSourceFromQt(int qtSource);

}  // namespace lumeko
