// The page composer: one pass over a text file that places rows into columns, halves and
// sheets, for counting, for the preview and for printing (one pass per printed side).
#pragma once

#include <cstdint>
#include <string_view>

#include "job/pass_record.h"
#include "model/composer_state.h"

namespace lumeko {

struct Context;
class DeviceContext;
class ProgressListener;

// The displayed page number is a 32-bit counter from a base the user types: it wraps as such a
// counter does rather than overflowing.
inline int32_t WrapAdd(int32_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Composes the file at path (a native path) as the pass record says: its layout, on its target
// device in its device's mode (the printer's, or the preview's), the sheets of its range, its
// listener told of the progress, counting or drawing. The print settings give AbortPrinting
// and SecondPassWanted. Returns 1 when there is no target, when the file cannot be opened
// (nothing drawn), when printing was stopped (AbortPrinting) or when the second side's
// document cannot be started; 0 otherwise. For the first side of a double-sided job the
// composer itself ends the document, replaces the printer device context, asks for the paper
// to be turned and starts the second document on the new context (which then stays the
// context's PrinterDC).
int ComposePages(Context& context, const PassRecord& pass, std::string_view path);

// The record of a counting pass on the printer device context: the working style without
// double-sided printing, every sheet.
PassRecord CountPass(Context& context);
// The record of a print pass on the printer device context: the working style, the print
// settings' range, `listener` told of the progress (none: nobody).
PassRecord PrintPass(Context& context, ProgressListener* listener);

// A counting pass over the file on the printer device context (CountPass): sets PageCount
// (sheets), LogicalPageCount and LineCount, captures the body references. A file that cannot
// be read counts as an empty one (no sheet, line count 1, no captures).
void CountPages(Context& context, std::string_view path);

// After a counting pass: once per document, when the text held characters that could not be
// printed as themselves or bytes not valid in its encoding, tells the user how many and the
// first line (a warning through the context's Ui).
void TellTextProblems(Context& context, std::string_view path);

// Starts a print document named by the file path on dc: the device's StartDoc result (> 0 on
// success).
int StartDocument(DeviceContext& dc, std::string_view path);

// Ends the document on the context's printer device context (cancels it when the job was
// stopped) and replaces that context by a fresh one for the same printer and settings record. Returns the new context (nullptr when
// none could be made; the old one is gone either way).
DeviceContext* RenewPrinterDocument(Context& context);

// The pieces of a pass, for the pass itself and for tests of a sheet's life.
void BeginColumn(Context& context, const PassRecord& pass, DeviceContext& dc);
void EndColumn(Context& context, const PassRecord& pass, DeviceContext& dc);
void EndSheet(Context& context, const PassRecord& pass, DeviceContext& dc);

// Compares the current row (after its line-number prefix) with every pending body-reference
// keyword and captures the text of the first match of each letter.
void CaptureBodyReferences(Context& context);

}  // namespace lumeko
