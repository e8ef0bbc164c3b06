// The print settings and job flags of the print job, and what the shell keeps about the
// document: plain records the composer, the preview and the print job share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeko {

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
};

// What the shell keeps about the document.
struct ShellState {
    std::string CurrentFile;  // native path; empty when there is no document
    int32_t CurrentPage = 1;  // 1-based sheet shown in the preview
    int32_t PageCount = 1;    // sheets, from the last counting pass
    int32_t LineCount = 1;    // logical lines, from the last counting pass
    int32_t JumpLine = 0;     // a line to show (command line /Jn); 0: none
    // The private copy that standard input was read into, for as long as it lasts: a document
    // read from it is named for standard input wherever a person or a printer sees its name,
    // never after the temporary file.
    std::string StandardInputCopy;
};

// Standard input as the user sees it (title, dialogs, %f and %F) and as a print document (the
// PDF printer names its file after it: "stdin.pdf").
inline constexpr std::string_view kStandardInputShownName = "標準入力";
inline constexpr std::string_view kStandardInputDocumentName = "stdin";

inline bool IsStandardInputCopy(const ShellState& shell, std::string_view path) {
    return !shell.StandardInputCopy.empty() && path == shell.StandardInputCopy;
}

// What `path` is called on the screen and in headers: the path itself (native, UTF-8).
inline std::string_view ShownPath(const ShellState& shell, std::string_view path) {
    return IsStandardInputCopy(shell, path) ? kStandardInputShownName : path;
}

// The name of the print document made from `path`.
inline std::string_view PrintDocumentName(const ShellState& shell, std::string_view path) {
    return IsStandardInputCopy(shell, path) ? kStandardInputDocumentName : path;
}

}  // namespace lumeko
