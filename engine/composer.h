// The page composer: one pass over a text file that places rows into columns, halves and
// sheets, for counting, for the preview and for printing (one pass per printed side).
#pragma once

#include <cstdint>
#include <string_view>

namespace lumeko {

struct Context;
class DeviceContext;

// Where the current sheet stands.
enum class PageState : uint8_t {
    NotBegun,     // no row placed on this sheet yet
    Begun,        // the sheet (or its current half) has its header and rows
    HalfPending,  // bag binding: the next row begins the second half of the sheet
};

// The content marker read by the footer drawing: 1 from a sheet's first row until it ends, 2
// while the footer under the bottom half of a horizontally split sheet is drawn, else 0.
constexpr int kContentNone = 0;
constexpr int kContentBegun = 1;
constexpr int kContentBottomFooter = 2;

// The commands a pass sends to the progress window of a running print job.
constexpr int kProgressPassStart = 202;  // at the start of every printing pass
constexpr int kProgressRowDone = 203;    // after every row placed (also outside the range)
constexpr int kProgressTurnPaper = 204;  // between the two sides of a double-sided job

// The print job's progress window as the composer sees it. Commands arrive synchronously; the
// window reads what it shows from the context (sheet number, PageCount, line number, LineCount)
// and may clear SecondPassWanted when it handles kProgressTurnPaper.
class ProgressListener {
public:
    virtual ~ProgressListener() = default;
    virtual void OnProgressCommand(Context& context, int command) = 0;
};

// The composer's state. Every pass resets it; the results of a counting pass are kept.
struct ComposerState {
    // Mode: set only by CountPages. Nothing is drawn, no document or page calls, no
    // notifications, body references are captured.
    bool Counting = false;

    // Pass counters (the logical line number and the printed row number live with the rows).
    int32_t SheetNumber = 1;
    int32_t LogicalPageNumber = 1;
    int32_t DisplayedPageNumber = 1;
    int32_t RowsInColumn = 0;
    int32_t ColumnsLeft = 0;
    int32_t TopLine = 0;  // logical line number - 1 when the current sheet or half began

    PageState State = PageState::NotBegun;
    int32_t ContentMarker = kContentNone;

    // 1 while odd sheets are printed, 0 while even sheets are (or double-sided is off).
    int32_t PassParity = 0;
    // Whether the current sheet is drawn.
    bool PageSelected = true;

    // Taken once per ComposePages call.
    int32_t RowPitch = 0;    // LinePitch
    int32_t TargetWidth = 0; // LineWidth(Width, LetterSpace)

    // Body references still looking for their first match in this counting pass.
    int32_t PendingReferences = 0;

    // Results of the last counting pass (the sheet total is the shell's PageCount, the line
    // total its LineCount).
    int32_t LogicalPageCount = 1;  // 1 before the first count, as the sheet total
};

// Composes the file at path on dc (a native path). The mode comes from the context: counting
// (CountPages), PreviewMode of the device state, and the print settings (range, numbering,
// AbortPrinting, ProgressWindow). Returns 1 when the file cannot be opened (nothing drawn),
// when printing was stopped (AbortPrinting) or when the second side's document cannot be
// started; 0 otherwise. For the first side of a double-sided job the composer itself ends the
// document, replaces the printer device context, asks for the paper to be turned and starts
// the second document on the new context (which then stays the context's PrinterDC).
int ComposePages(Context& context, DeviceContext& dc, std::string_view path);

// A counting pass over the file on the printer device context: sets PageCount (sheets),
// LogicalPageCount and LineCount, captures the body references. Double-sided printing and
// the page range are off during the pass and restored after it. A file that cannot be read
// counts as an empty one (no sheet, line count 1, no captures).
void CountPages(Context& context, std::string_view path);

// After a counting pass: once per document, when the text held characters that could not be
// printed as themselves or bytes not valid in its encoding, tells the user how many and the
// first line (a warning through the context's Ui).
void TellTextProblems(Context& context, std::string_view path);

// Starts a print document named by the file path on dc: the device's StartDoc result (> 0 on
// success).
int StartDocument(DeviceContext& dc, std::string_view path);

// Ends the document on the context's printer device context and replaces that context by a
// fresh one for the same printer and settings record. Returns the new context (nullptr when
// none could be made; the old one is gone either way).
DeviceContext* RenewPrinterDocument(Context& context);

// The pieces of a pass, for the pass itself and for tests of a sheet's life.
void BeginColumn(Context& context, DeviceContext& dc);
void EndColumn(Context& context, DeviceContext& dc);
void EndSheet(Context& context, DeviceContext& dc);

// Compares the current row (after its line-number prefix) with every pending body-reference
// keyword and captures the text of the first match of each letter.
void CaptureBodyReferences(Context& context);

}  // namespace lumeko
