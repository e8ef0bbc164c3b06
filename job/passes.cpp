// The document's passes: counting, the preview paint of one sheet and the print job.
#include "job/passes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/geometry.h"
#include "job/composer.h"
#include "job/pass_record.h"
#include "model/app_state.h"
#include "platform/codec.h"
#include "platform/device.h"
#include "platform/printers.h"
#include "platform/saturate.h"

namespace lumeko {

// Runs the composer over the current file for a page count, for one sheet on a screen device, or
// for the copies of a print job. The passes share one Context, and its print settings tell the
// composer which pages to draw. A non-null ProgressWindow marks a running print job, and while it
// is set the preview composes nothing. The print job counts the pages before it prepares the
// copies and opens a printer document.
const char kCannotOpenFileMessage[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x83\x49\x81\x5b\x83\x76"
    "\x83\x93\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";

bool CanOpenDocument(const std::string& path) {
    if (path.empty()) return false;
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) return false;
    // Opening a FIFO, even without waiting, lets a writer that waits for a reader go on, and
    // closing it again then breaks that writer's pipe: its text would be lost before it is
    // read. A device may act on being opened. Both are only asked whether they may be read.
    if (!S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode))
        return ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return ok;
}

int CountDocument(Context& c) { return CountForJob(c).readable ? 0 : 1; }

DocumentCount CountForJob(Context& c) {
    DocumentCount count;
    count.path = c.shell.CurrentFile;
    count.readable = CanOpenDocument(count.path);
    CountPages(c, count.path);
    count.sheets = c.shell.PageCount;
    return count;
}

namespace {

// The layout of a preview paint: the sheets one by one (no double-sided printing), the two
// stacked halves of a bag-bound sheet as one column each.
StyleValues PreviewLayout(const StyleValues& work) {
    StyleValues s = work;
    s.DoubleSide = 0;
    if (s.Fukurotoji == 2) s.Dangumi = 1;
    return s;
}

}  // namespace

int PaintPreviewSheet(Context& c, DeviceContext& screen, int sheet) {
    c.shell.CurrentPage = sheet;
    if (c.device.PrinterDC) {
        // The derived margins on the printer, kept for the even-sheet origin of the preview.
        const DerivedMargins kept =
            ComputeStyleMargins(*c.device.PrinterDC, c.style.work, c.device, UiOf(c));
        c.decor.KeptRightMargin = kept.right;
        c.decor.KeptBottomMargin = kept.bottom;
    }

    DeviceState device = PreviewDevice(c.device, PreviewZoom(c.app));
    PassRecord pass;
    pass.layout = PreviewLayout(c.style.work);
    pass.target = &screen;
    pass.device = &device;
    pass.range = PrintRange{1, sheet, sheet, sheet};
    std::unique_ptr<DeviceFont> font = MakePreviewTextFont(screen, pass.layout, device);
    FontSelection selection(screen, font.get());
    MeasureHeaderFooterFont(screen, pass.layout, device, 1);
    MeasureHeaderFooterFont(screen, pass.layout, device, 0);
    return c.ProgressWindow ? 0 : ComposePages(c, pass, c.shell.CurrentFile);
}

int32_t EditorTopLine(Context& c, int sheet) {
    // The layout of the preview's pass (see PaintPreviewSheet).
    const StyleValues s = PreviewLayout(c.style.work);
    PageCheckpoints& k = c.checkpoints;
    FileStamp now;
    const bool stamped = FileStampOf(c.shell.CurrentFile, now);
    if (sheet >= 1 && CheckpointsFit(k, c.shell.CurrentFile, stamped ? &now : nullptr, s, true, 0, 0)) {
        // The pass of a sheet ends where the next one starts, or with the text.
        const size_t next = static_cast<size_t>(sheet);
        return next < k.sheets.size() ? k.sheets[next].composer.TopLine : k.finalTopLine;
    }
    return c.composer.TopLine;
}

namespace {

// A printer that writes the job into one file has no paper to turn and makes no copies of its
// own: every copy goes into one document, each with its sheets in reading order (no sides),
// one after the other, and no paper-turn prompt.
int PrintIntoOneDocument(Context& c, PassRecord pass, const std::string& path) {
    if (c.print.Copies <= 0) return 0;
    if (StartDocument(*c.device.PrinterDC, PrintDocumentName(c.shell, path)) <= 0) return 1;
    pass.layout.DoubleSide = 0;
    pass.target = c.device.PrinterDC.get();
    int result = 0;
    for (int32_t copy = 0; copy < c.print.Copies && !c.print.AbortPrinting; ++copy) {
        if (ComposePages(c, pass, path) != 0) {
            result = 1;
            break;
        }
    }
    // The one document ends here (or, stopped, is dropped).
    RenewPrinterDocument(c);
    if (c.device.PrinterDC) SelectPrinterTextFont(c.device, c.style.work);
    return result;
}

}  // namespace

std::string UnusableFontMessage(std::string_view face) {
    return FillIn(UiText("lumeko::Job", "フォント「%1」は印刷に使えない形式です。別のフォントを選んでください。"), {face});
}

std::string UnusableStyleFont(Context& c) {
    DeviceContext* dc = c.device.PrinterDC.get();
    if (!dc) return {};
    const StyleValues& s = c.style.work;
    const LogFont* fonts[] = {&s.TextFont, s.HeaderPrint ? &s.HeaderFont : nullptr,
                              s.FooterPrint ? &s.FooterFont : nullptr};
    // The printer text font made from the style's text font answers for it: it is the face
    // that prints, and whether a face can print does not depend on its size.
    const PrinterFontHolder& held = c.device.PrinterTextFont;
    auto isHeldTextFont = [&](const LogFont& lf) {
        if (&lf != &s.TextFont || !held.font || held.dc != dc) return false;
        LogFont record = held.font->Record();
        record.lfHeight = lf.lfHeight;
        return std::memcmp(&record, &lf, sizeof lf) == 0;
    };
    for (const LogFont* lf : fonts) {
        if (!lf) continue;
        std::string why = isHeldTextFont(*lf) ? held.font->Unusable() : dc->CreateFont(*lf)->Unusable();
        if (!why.empty()) return why;
    }
    return {};
}

int RunPrintJob(Context& c, ProgressListener& listener, const DocumentCount* counted) {
    const std::string path = c.shell.CurrentFile;
    if (!CanOpenDocument(path)) {
        ShowError(UiOf(c), UiTextCp932("lumeko::Job", "ファイルがオープンできません"));
        return 1;
    }
    // A font of the style that no printer can print with stops the job before anything is
    // printed: a page without its text must never print as a success.
    if (const std::string unusable = UnusableStyleFont(c); !unusable.empty()) {
        ShowError(UiOf(c), Utf8ToCp932(UnusableFontMessage(unusable)));
        return 1;
    }
    c.print.AbortPrinting = false;
    if (!counted || counted->path != path) CountPages(c, path);
    PrepareCopies(c, c.print.Copies, c.print.Collate);
    if (!c.device.PrinterDC) return 1;
    SelectPrinterTextFont(c.device, c.style.work);

    PassRecord pass = PrintPass(c, &listener);
    // A printer that prints both sides itself takes the pages in reading order as one
    // document: the style's own double-sided printing, which has the user turn the paper, is
    // left out of this job.
    if (PrinterPrintsBothSides(c.printerSettings)) pass.layout.DoubleSide = 0;
    c.ProgressWindow = &listener;
    int result = 0;
    if (c.device.PrinterDC->OneFilePerJob()) {
        result = PrintIntoOneDocument(c, pass, path);
    } else {
        for (int32_t copy = 0; copy < c.print.Copies; ++copy) {
            if (!c.device.PrinterDC) {
                result = 1;
                break;
            }
            pass.target = c.device.PrinterDC.get();
            if (StartDocument(*pass.target, PrintDocumentName(c.shell, path)) > 0) {
                if (ComposePages(c, pass, path) != 0) result = 1;
                RenewPrinterDocument(c);
                if (c.device.PrinterDC) SelectPrinterTextFont(c.device, c.style.work);
            } else {
                result = 1;  // this copy is skipped; later ones are tried
            }
            if (!c.print.Collate || c.print.AbortPrinting) break;
        }
    }
    c.ProgressWindow = nullptr;
    c.print.AbortPrinting = false;
    return result;
}

void ApplyPrintRange(PrintSettings& print, int32_t rangeKind, int32_t fromField, int32_t toField,
                     int32_t currentPage, int32_t pageCount, int32_t fukurotoji) {
    print.RangeKind = rangeKind;
    switch (rangeKind) {
        case 0: print.FromPage = 1; print.ToPage = pageCount; break;
        case 1: print.FromPage = currentPage; print.ToPage = currentPage; break;
        case 2: print.FromPage = 1; print.ToPage = currentPage; break;
        case 3: print.FromPage = currentPage; print.ToPage = pageCount; break;
        default: print.FromPage = fromField; print.ToPage = toField; break;
    }
    const int64_t first = print.FirstPageNumber;
    const int64_t from = print.FromPage;
    // With first 10 and from 3, the base is 12 when numbering counts from the document's start.
    // Otherwise it is 8 if fukurotoji is nonzero, else 10. The 64-bit sums cannot overflow before
    // clamping.
    if (!print.NumberWithinRange)
        print.PageNumberBase = ClampToInt(first + from - 1);
    else
        print.PageNumberBase = fukurotoji != 0 ? ClampToInt(first - from + 1) : print.FirstPageNumber;
}

}  // namespace lumeko
