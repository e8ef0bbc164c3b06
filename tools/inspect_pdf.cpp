// lumeko-inspect pdf: prints a file with the real fonts through the Qt printer backend into a
// PDF file, as the print job does for one copy without a dialog: the style's paper and
// orientation through the printer setup, all pages as the print dialog sets them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "job/print_range.h"
#include "settings/printer_setup.h"
#include "tools/inspect_pass.h"

#ifdef LUMEKO_WITH_QT
#include <QGuiApplication>

#include "platform/qt/qt_device.h"
#endif

namespace lumeko::inspect {
namespace {

#ifdef LUMEKO_WITH_QT

// The largest page side a PDF reader must take: 14,400 units of 1/72 inch, 200 inches.
constexpr int kLargestPdfPageMM = 5080;

// The PDF printer of the command: the first document goes to OUT, a second one (the other side
// of a double-sided job) to the first free "OUT-stem (N).pdf" from N = 2, as the PDF printer
// never writes over a file; the tool says which file it chose. The names are the tool's own
// (OUT as given, folders and all, and no try of the bare name), not ReservePdfOutputFile's; the
// file made is handed to the device open, so the file written is the file reserved.
struct PdfPrinter {
    std::string output;
    int dpi = 600;
    // A paper given with --paper (a user size); 0: the settings record's paper.
    int widthMM = 0, heightMM = 0;
    int documents = 0;
    int nextNumber = 2;
    std::string lastError;

    PdfOutput NextFile(std::string* error) {
        ++documents;
        if (documents == 1) return PdfOutput(output);
        std::string stem = output;
        if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".pdf") == 0) stem.resize(stem.size() - 4);
        for (; nextNumber < 10000; ++nextNumber) {
            std::string name = stem + " (" + std::to_string(nextNumber) + ").pdf";
            int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd >= 0) {
                ++nextNumber;
                std::fprintf(stderr, "lumeko-inspect: document %d written to %s\n", documents, name.c_str());
                return PdfOutput(fd, std::move(name));
            }
            if (errno != EEXIST) {
                if (error) *error = name + ": " + std::strerror(errno);
                return {};
            }
        }
        if (error) *error = stem + " (N).pdf: too many files of that name";
        return {};
    }
};

// The PDF printer for a settings record: its orientation and paper (a user size in tenths of
// a millimetre for paper code 256), unless --paper gave one.
std::unique_ptr<DeviceContext> MakePdfDevice(void* data, const PrinterSettings& record) {
    auto* pdf = static_cast<PdfPrinter*>(data);
    PrinterDeviceSettings settings;
    settings.printerName = "PDF";
    settings.pdfOutputFor = [pdf](std::string_view, std::string* error) { return pdf->NextFile(error); };
    // Each document in a file of its own, as a paper printer receives them: the sides show.
    settings.oneFilePerJob = false;
    settings.resolution = pdf->dpi;
    settings.orientation = record.dmOrientation;
    if (pdf->widthMM > 0) {
        settings.paperSize = kPaperUser;
        settings.paperWidth = pdf->widthMM * 10;
        settings.paperLength = pdf->heightMM * 10;
    } else {
        settings.paperSize = record.dmPaperSize;
        settings.paperWidth = record.dmPaperWidth;
        settings.paperLength = record.dmPaperLength;
    }
    return MakePrinterDevice(settings, &pdf->lastError);
}

// Whether two paths name the same file (through links too); false when either is missing.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int RunPdf(Options& options) {
    if (options.args.size() != 2) return UsageError("pdf needs FILE and OUT.pdf");
    if (options.dpiX <= 0 || options.dpiX > 9600) return UsageError("--dpi must be 1 to 9600");
    if (options.paperW <= 0 || options.paperH <= 0) return UsageError("--paper must be positive");
    // Printing a file onto itself would destroy it before it is read.
    if (SameFile(options.args[0], options.args[1])) {
        std::fprintf(stderr, "lumeko-inspect: %s is the input file; not writing over it\n",
                     options.args[1].c_str());
        return 2;
    }
    SpooledInput input;  // a pipe or FIFO is read once; every pass reads the copy
    if (!OpenInput(options.args[0], input)) return 1;
    const std::string path = input.Path();
    // Fonts need a GUI application; without a display it runs offscreen.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "lumeko-inspect";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);

    PdfPrinter pdf;
    pdf.output = options.args[1];
    pdf.dpi = options.dpiX;
    // --paper other than its default A4 is a user size; otherwise the style's paper holds.
    if (options.paperW != 210 || options.paperH != 297) {
        pdf.widthMM = std::min(options.paperW, kLargestPdfPageMM);
        pdf.heightMM = std::min(options.paperH, kLargestPdfPageMM);
        if (pdf.widthMM != options.paperW || pdf.heightMM != options.paperH)
            std::fprintf(stderr, "lumeko-inspect: --paper %d,%d: a PDF page is at most %d mm a side; using %d,%d\n",
                         options.paperW, options.paperH, kLargestPdfPageMM, pdf.widthMM, pdf.heightMM);
    }
    ToolPrinterService service("PDF", MakePdfDevice, &pdf);
    std::unique_ptr<DeviceContext> printer = MakePdfDevice(&pdf, {});
    if (!printer) {
        std::fprintf(stderr, "lumeko-inspect: cannot make the PDF printer: %s\n", pdf.lastError.c_str());
        return 1;
    }
    Context context;
    if (!PrepareContext(options, context, std::move(printer), service, path)) return 2;
    if (!CheckReadable(path)) return 1;
    // The printer of the style, as a style load selects it: its paper and orientation, the page
    // metrics read back, the fonts made again.
    if (SelectStylePrinter(PrinterOf(context), nullptr, "") != 0) return 1;
    RebuildStyleFonts(context.device, context.style.work);
    // All pages: the range of the count, as the print dialog sets it.
    std::optional<DocumentCount> counted;
    if (!options.range) counted = PrepareRangeWithoutDialog(context);
    ApplyPageOptions(options, context);
    // An accepted paper turn sends the second side to its own file.
    TurnAnswer answer(options.declineTurn);
    if (RunPrintJob(context, answer, counted ? &*counted : nullptr) != 0) {
        std::fprintf(stderr, "lumeko-inspect: cannot write %s\n", pdf.output.c_str());
        return 1;
    }
    return 0;
}

#else

int RunPdf(Options&) {
    std::fprintf(stderr, "lumeko-inspect: pdf needs the Qt backends (built without them)\n");
    return 2;
}

#endif

}  // namespace

LUMEKO_INSPECT_COMMAND("pdf", "pdf [--set NAME=VALUE]... [--dpi X,Y] [--paper W,H] FILE OUT.pdf", RunPdf);

}  // namespace lumeko::inspect
