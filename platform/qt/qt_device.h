// The Qt backends of the device-context interface: printers (CUPS queues and the built-in PDF
// printer, both writing PDF through platform/pdf), images, and any QPainter a caller owns (the
// preview widget). All measure with the same Qt fonts.
#pragma once

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/device.h"
#include "platform/printers.h"

class QImage;
class QPainter;
class QPrinter;

namespace lumeko {

// How these devices draw (device units are the paint device's pixels: printer dots, image
// pixels):
// - Text: (x, y) is the top of the cell; the baseline is y + the font's ascent. Every
//   character advances by its own width rounded to whole units, so TextExtent of a string is
//   the sum of its characters' and drawing puts each glyph exactly there; cy is ascent +
//   descent. A font's faces are those ResolveFaces gives (qt_fonts.h), the same on every
//   device: a character the face lacks takes its cells and is drawn centred in them from the
//   first fallback face that has it; one no face has is drawn as the geta mark (a box when no
//   face has that either) and counted (UndrawableChars).
// - Justification: every blank of the following text calls gets extra / breaks units, the
//   first |extra mod breaks| of them one more (in the direction of extra), counted from the
//   SetTextJustification call; TextExtent includes it without using it up.
// - Pens are solid black with round ends (width 0: the device's thinnest line); lines run
//   from point to point; rectangles are outlined on their edges and filled with the brush.

// The PDF printer's file for one document: a descriptor open for writing, which the device
// writes and closes (and, when the document is dropped, removes by `path` if the name still
// holds that file), or only a path, which the device creates or empties itself. Made from a
// reservation, the file is a temporary one that the device names at EndDoc
// (PublishPdfOutputFile) once the document is complete, and discards when it is dropped.
struct PdfOutput {
    PdfOutput() = default;
    PdfOutput(std::string p) : path(std::move(p)) {}
    PdfOutput(int descriptor, std::string p) : fd(descriptor), path(std::move(p)) {}
    explicit PdfOutput(PdfReservation r) : fd(r.fd), path(r.temporary), reservation(std::move(r)) {}
    int fd = -1;
    std::string path;
    std::optional<PdfReservation> reservation;
};

// How a CUPS queue's finished document reaches the queue: `fd` holds the whole document (a
// file without a name, read from its start), `printer` the device's sheet and the title (its
// docName). False when the queue did not take it, with the reason in *error.
using CupsSubmit = std::function<bool(int fd, const QPrinter& printer, std::string* error)>;

// What a printer device is made from: the settings record's values the drawing side needs.
struct PrinterDeviceSettings {
    // A CUPS queue name, or "PDF" for the built-in PDF printer.
    std::string printerName = "PDF";
    // The PDF printer's output: a fixed file, or, when that is empty, the file `pdfOutputFor`
    // returns for the document name given to StartDoc (an empty path when no file can be made;
    // the reason in *error). With neither, StartDoc fails.
    std::string outputFile;
    std::function<PdfOutput(std::string_view documentName, std::string* error)> pdfOutputFor;
    int orientation = 1;   // 1 portrait, 2 landscape (anything else: portrait)
    int paperSize = 9;     // Windows paper number (9 A4); 256 or an unknown number: user size
    int paperWidth = 0;    // user paper size, tenths of a millimetre (used when > 0)
    int paperLength = 0;
    int copies = 1;        // copies the CUPS queue makes of each page (the PDF printer makes none)
    // The PDF printer writes a whole job into one file (OneFilePerJob); false: each document of
    // the job is its own file, as a queue receives them (lumeko-inspect's sides).
    bool oneFilePerJob = true;
    int resolution = 600;  // dots per inch; values outside 1..9600 give 600
    // A CUPS queue's job hand-over at EndDoc; without it EndDoc fails.
    CupsSubmit submitJob;
};

// The PDF printer's resolution when the settings give none.
constexpr int kDefaultPrinterDpi = 600;

// A printer device that owns its QPrinter (the sheet, resolution and queue); what it draws is
// written as PDF by the PDF writer, with the fonts embedded as subsets and every character
// extractable as drawn. nullptr when the CUPS queue is not installed; the reason in *error
// when given. The PDF printer always opens (its file is made at StartDoc).
// StartDoc sets the document name (and makes the PDF file; a CUPS job is written into a file
// without a name, OpenJobSpool), StartPage begins a sheet (a new page after the first), EndDoc
// finishes and sends the job (submitJob), AbortDoc drops it (a PDF file already begun is
// removed).
std::unique_ptr<DeviceContext> MakePrinterDevice(const PrinterDeviceSettings& settings,
                                                 std::string* error = nullptr);

// Applies the page size, orientation, copies and resolution of `settings` to a QPrinter (what
// MakePrinterDevice does to its own; also for a print dialog's printer). The page is the full
// sheet for the PDF printer and the printable area (the printer's margins) for a CUPS queue.
void ConfigurePrinter(QPrinter& printer, const PrinterDeviceSettings& settings);

// Reads back what a QPrinter holds (after a print dialog): printer name, orientation, Windows
// paper number (256 with the size in tenths of a millimetre when Windows has no number for
// it), copies and resolution. The output file and callback are left empty.
PrinterDeviceSettings ReadPrinterSettings(const QPrinter& printer);

// A device drawing into an image (PNG pages, tests). The image must outlive the device; its
// resolution is set to `dpi` (values outside 1..9600 give 96). A null image measures but
// draws nothing. Document and page calls succeed and do nothing.
std::unique_ptr<DeviceContext> MakeImageDevice(QImage& image, int dpi);

// A device drawing through a QPainter the caller owns and has begun (the preview widget's
// paint event). The painter must outlive the device; the device restores the painter's state
// (pen, brush, font, clipping) when destroyed. Resolution and size are as given (values <= 0
// give 96 dpi and 0 mm). Document and page calls succeed and do nothing.
std::unique_ptr<DeviceContext> MakePainterDevice(QPainter& painter, int dpiX, int dpiY,
                                                 int widthMM, int heightMM);

// The QPrinter of a device made by MakePrinterDevice, else nullptr (also for the PDF printer's,
// which writes its file without one).
QPrinter* PrinterOf(DeviceContext& dc);
// Whether `dc` was made by MakePrinterDevice (the PDF printer's included).
bool IsPrinterDevice(DeviceContext& dc);

// The file the last document a printer device ended went to (the PDF printer's, by the name it
// was given when complete); "" for a queue, before any document ended, or for other devices.
std::string PrinterOutputPath(DeviceContext& dc);

// Why the last document call of a printer device failed (no PDF file, a file that cannot be
// written, a queue that refused the job); "" when it did not, or for other devices.
std::string PrinterError(DeviceContext& dc);

}  // namespace lumeko
