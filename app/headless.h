// Printing without the print dialog: the quick mode's print of one document (also for a file
// dropped on the minimised window), and the windowless quick mode of "lumeko /q FILE...",
// which needs no display and tells its exit status.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/commands.h"
#include "platform/printers.h"

namespace lumeko {

// What the printer service's documents became: for each document started, where it went (a
// PDF file, or the queue's name) and whether it was finished and handed over.
struct PrintedDocument {
    std::string document;     // the document's name (the file's path)
    std::string destination;  // the PDF file, or "printer NAME"; empty when none was reached
    bool finished = false;
    std::string error;        // why it could not be started or finished, as the printer said
};

// A printer service that passes everything to another one and keeps, for every print
// document of the devices it makes, where it went and whether it was finished, or why not.
class ReportingPrinterService final : public PrinterService {
public:
    explicit ReportingPrinterService(PrinterService& inner) : inner_(inner) {}

    std::vector<std::string> PrinterNames() const override { return inner_.PrinterNames(); }
    std::string DefaultPrinterEntry() const override { return inner_.DefaultPrinterEntry(); }
    void SetDefaultPrinterEntry(std::string_view entry) override { inner_.SetDefaultPrinterEntry(entry); }
    bool DefaultFromSystem() const override { return inner_.DefaultFromSystem(); }
    std::string SystemDefaultEntry() const override { return inner_.SystemDefaultEntry(); }
    void UseSystemDefault() override { inner_.UseSystemDefault(); }
    std::optional<std::string> DevicesEntry(std::string_view deviceName) const override {
        return inner_.DevicesEntry(deviceName);
    }
    std::optional<PrinterSettings> DefaultPrinterSettings() override {
        return inner_.DefaultPrinterSettings();
    }
    std::unique_ptr<DeviceContext> CreateDC(std::string_view driver, std::string_view deviceName,
                                            std::string_view port,
                                            const PrinterSettings& settings) override;
    int DeviceCopies(std::string_view deviceName, std::string_view port) override {
        return inner_.DeviceCopies(deviceName, port);
    }
    bool PrinterDuplex(std::string_view deviceName) const override { return inner_.PrinterDuplex(deviceName); }

    // The documents since the last Take, in order.
    std::vector<PrintedDocument> Take();

    // The PDF printer's documents go to exactly this file (which the user chose, and which
    // they replace) for the devices made while it is set; "" (the start): into the current
    // folder, named after the document, never over a file.
    void SetPdfFile(std::string path) { pdfFile_ = std::move(path); }
    const std::string& PdfFile() const { return pdfFile_; }
    // Without a chosen file: the folder the PDF printer's documents go to, named after the
    // document and never over a file ("": the current folder).
    void SetPdfFolder(std::string folder) { pdfFolder_ = std::move(folder); }

private:
    PrinterService& inner_;
    std::string pdfFile_;
    std::string pdfFolder_;
    std::shared_ptr<std::vector<PrintedDocument>> log_ = std::make_shared<std::vector<PrintedDocument>>();
};

// The message that `document` could not be printed, with the printer's reason (UTF-8).
std::string PrintFailedMessage(std::string_view document, std::string_view reason);

// The shell's message that a document has nothing to print (UTF-8).
std::string NothingToPrintMessage(std::string_view path);
// The warning for a layout that runs off the paper by `rightMM` / `bottomMM` millimetres
// (0 or less: not on that side).
std::string OverflowMessage(int rightMM, int bottomMM);

// How far the text runs off the paper on the right and at the bottom (millimetres, 0 when it
// fits), from the margins the layout leaves on the current printer.
struct Overflow {
    int right = 0;
    int bottom = 0;
};
Overflow LayoutOverflow(Context& context);

// Prints CurrentFile on the style's printer with the print settings as they stand, without a
// dialog: a file that cannot be opened gives the print job's message; a file without text
// prints no sheet and says so; a layout running off the paper prints as laid out after one
// warning. Returns 0 when it printed (or there was nothing to print), 1 when it could not.
int PrintWithoutDialog(Session& session);

// "lumeko /q FILE...": the style, each file opened as the command line opens it (style by
// extension unless a style number was given) and printed, where each document went written
// to standard error, then the exit handling. Returns the exit status: 0 when every file
// printed, 1 when any could not be opened or printed.
int RunQuickPrint(Session& session, ReportingPrinterService& reporting, const CommandLine& line);

}  // namespace lumeko
