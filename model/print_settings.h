// The print settings and job flags of the print job, and what the shell keeps about the
// document: plain records the composer, the preview and the print job share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumeko {

// The print settings and job flags of the print job. They start with these values, are
// changed only by the print dialog and are not saved; a print pass takes its range from them.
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

// The sheets a pass draws and how they are numbered: the print settings' range, or the one
// sheet of a preview paint.
struct PrintRange {
    int32_t RangeKind = 0;  // 0 all sheets; any other value: only FromPage..ToPage
    int32_t FromPage = 1;
    int32_t ToPage = 1;
    int32_t PageNumberBase = 1;
};

inline PrintRange RangeOf(const PrintSettings& print) {
    return PrintRange{print.RangeKind, print.FromPage, print.ToPage, print.PageNumberBase};
}

// A private copy of input that could be read only once, and the name the user gave that input
// ("-" for standard input).
struct InputCopy {
    std::string copy;
    std::string name;
};

// What the shell keeps about the document.
struct ShellState {
    std::string CurrentFile;  // native path; empty when there is no document
    int32_t CurrentPage = 1;  // 1-based sheet shown in the preview
    int32_t PageCount = 1;    // sheets, from the last counting pass
    int32_t LineCount = 1;    // logical lines, from the last counting pass
    int32_t JumpLine = 0;     // a line to show (command line /Jn); 0: none
    // The private copies of input that could be read only once (standard input "-", a pipe, a
    // FIFO, a device), for as long as they last: a document read from one is named for the
    // input the user gave wherever a person or a printer sees its name, never after the
    // temporary file.
    std::vector<InputCopy> InputCopies;
};

// Standard input as the user sees it (title, dialogs, %f and %F) and as a print document (the
// PDF printer names its file after it: "stdin.pdf").
inline constexpr std::string_view kStandardInputShownName = "標準入力";
inline constexpr std::string_view kStandardInputDocumentName = "stdin";

// The input a private copy was made of; none when `path` is no such copy.
inline const InputCopy* InputCopyAt(const ShellState& shell, std::string_view path) {
    for (const InputCopy& k : shell.InputCopies)
        if (!k.copy.empty() && k.copy == path) return &k;
    return nullptr;
}

inline bool IsStandardInputCopy(const ShellState& shell, std::string_view path) {
    const InputCopy* k = InputCopyAt(shell, path);
    return k && k->name == "-";
}

// What `path` is called on the screen and in headers: the path itself (native, UTF-8), or for
// a copy the name of its input.
inline std::string_view ShownPath(const ShellState& shell, std::string_view path) {
    const InputCopy* k = InputCopyAt(shell, path);
    if (!k) return path;
    return k->name == "-" ? kStandardInputShownName : std::string_view(k->name);
}

// The name of the print document made from `path`.
inline std::string_view PrintDocumentName(const ShellState& shell, std::string_view path) {
    const InputCopy* k = InputCopyAt(shell, path);
    if (!k) return path;
    return k->name == "-" ? kStandardInputDocumentName : std::string_view(k->name);
}

}  // namespace lumeko
