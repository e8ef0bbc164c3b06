// The print settings and job flags of the print job, and what the shell keeps about the
// document: plain records the composer, the preview and the print job share.
#pragma once

#include <cstdint>
#include <string>

namespace lumeko {

class ProgressListener;

// The print settings and job flags of the print job; the composer reads them. They start with
// these values, are changed only by the print dialog (and for one paint by the preview) and
// are not saved.
struct PrintSettings {
    int32_t RangeKind = 0;  // 0 all sheets; any other value: only FromPage..ToPage
    int32_t FromPage = 1;
    int32_t ToPage = 1;
    int32_t FirstPageNumber = 1;
    bool NumberWithinRange = false;
    int32_t PageNumberBase = 1;
    int32_t Copies = 1;
    bool Collate = true;
    bool PrinterMakesCopies = true;

    bool PrintCancelled = false;
    bool AbortPrinting = false;
    int32_t SecondPassWanted = 1;
    // The running job's progress window; none when no job runs (then the composer's
    // notifications have no effect and the preview draws text).
    ProgressListener* ProgressWindow = nullptr;
};

// What the shell keeps about the document.
struct ShellState {
    std::string CurrentFile;  // native path; empty when there is no document
    int32_t CurrentPage = 1;  // 1-based sheet shown in the preview
    int32_t PageCount = 1;    // sheets, from the last counting pass
    int32_t LineCount = 1;    // logical lines, from the last counting pass
    int32_t JumpLine = 0;     // a line to show (command line /Jn); 0: none
};

}  // namespace lumeko
