// The passes the program runs on a document: the count after every change of document or
// layout, the preview paint of one sheet, and the whole print job with its copies and sides.
// The shell, lumeko-inspect and the tests all run these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "job/context.h"

namespace lumeko {

class DeviceContext;
class ProgressListener;

// "ファイルがオープンできません" (CP932): the print job's message for a document it cannot read.
extern const char kCannotOpenFileMessage[];

// Whether the document at path can be opened for reading: a regular file opens; a FIFO or a
// device is not opened (that would take a waiting writer's text or act on the device), only
// asked whether this user may read it; a folder never can.
bool CanOpenDocument(const std::string& path);

// The counting pass over shell.CurrentFile on the printer device context: sets PageCount
// (sheets), LogicalPageCount and LineCount and captures the body references. Returns 0, or 1
// when the file cannot be read (it then counts as an empty document).
int CountDocument(Context& context);

// One count of a document as a job hands it on: to its page range, its check for a document
// with nothing to print and its print pass, which then count no more. The count's own results
// (totals, body references, sheet starts) are in the context; this says which document they
// are of.
struct DocumentCount {
    std::string path;       // shell.CurrentFile when it was counted
    bool readable = false;  // false: it could not be read and counted as an empty document
    int32_t sheets = 0;     // PageCount
};

// CountDocument, for a job.
DocumentCount CountForJob(Context& context);

// One preview paint's pass on the screen device: only `sheet` is drawn, numbered as in the
// document, at the application state's zoom (ScaleNumber, taken as the nearest step) from
// PreviewOrigin, with the derived margins of the printer kept for an even sheet's origin. The
// paint's pass record has no double-sided printing, the stacked halves of a bag-bound sheet
// as one column each and the device in the preview's mode; the working style, the print
// settings and the device state are not changed. CurrentPage becomes `sheet`. While a print job runs
// (ProgressWindow set) the composer is not run, since its state belongs to the job. Returns
// what ComposePages returned, 0 when it was not run.
int PaintPreviewSheet(Context& context, DeviceContext& screen, int sheet);

// The number the editor's <L> field gives while the preview shows `sheet`: the logical line
// number - 1 at which the preview's pass of that sheet began its last column or half (the
// composer's TopLine once that pass is done). Read from the checkpoints of the last count when
// they fit the preview of the sheet; otherwise what the last pass left, which in the shell is
// the last paint of the sheet shown.
int32_t EditorTopLine(Context& context, int sheet);

// The message for a style font that cannot print (UTF-8), naming the face and its format as
// `face` gives them ("Nimbus Mono PS (Type 1)").
std::string UnusableFontMessage(std::string_view face);

// Why a font of the style (the text font, and the header and footer fonts when they print)
// cannot print on the printer device context, naming it; "" when every one can.
std::string UnusableStyleFont(Context& context);

// The print job without its dialog, for shell.CurrentFile: a file that cannot be opened gives
// kCannotOpenFileMessage and nothing is printed, and so does a style font that cannot print
// (UnusableFontMessage). Otherwise AbortPrinting is cleared, the
// document counted (unless `counted` is a count of it the job made already), PrinterDC made again with the copy count (PrepareCopies: 1 when Collate is
// on, else Copies), and one composition per copy is printed as its own document (both sides of
// a double-sided job, the paper-turn prompt through the listener; a printer that prints both
// sides itself gets the pages in reading order in one document), the printer device context
// renewed after each. With Collate off one document is printed and the driver makes the
// copies; the loop stops once AbortPrinting is set; Copies 0 or less prints nothing. The
// listener is the ProgressWindow while the job runs; AbortPrinting and ProgressWindow are
// cleared at the end. Returns 0 when every document was printed, 1 when the file could not be
// opened, there was no printer device context, a document could not be started or a
// composition failed or was stopped. A printer that writes a job into one file
// (OneFilePerJob) gets one document holding every copy (collated or not, since it makes no
// copies itself) with the sheets in reading order: no sides, no paper-turn prompt.
int RunPrintJob(Context& context, ProgressListener& listener, const DocumentCount* counted = nullptr);

// The print dialog's OK: the range of rangeKind (0 all sheets, 1 the current one, 2 from the
// first to the current, 3 from the current to the last, 4 fromField to toField) with
// currentPage and pageCount, and PageNumberBase from FirstPageNumber and NumberWithinRange
// (already read from the dialog into `print`); fukurotoji is the style's value. Nothing is
// compared with the document: a range beyond it is passed on unchanged.
void ApplyPrintRange(PrintSettings& print, int32_t rangeKind, int32_t fromField, int32_t toField,
                     int32_t currentPage, int32_t pageCount, int32_t fukurotoji);

}  // namespace lumeko
