// The one context the program owns and passes by reference: the style, the device state, the
// reader, the rows, the composer, the drawing position, the print settings, the shell state,
// the application state and the program options (with the body references). There are no
// hidden globals, so a pass can be copied as a whole and a test builds a fresh context instead
// of resetting globals.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "decor/header_footer.h"
#include "decor/macros.h"
#include "engine/composer.h"
#include "engine/draw_row.h"
#include "engine/geometry.h"
#include "engine/rows.h"
#include "platform/ui.h"
#include "settings/app_state.h"
#include "settings/style.h"
#include "text/reader.h"

namespace lumeko {

class PrinterService;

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

// Movable, not copyable as a whole: the device state owns the printer device context. What a
// pass changes is copied with SavePass and RestorePass below.
struct Context {
    Style style;
    DeviceState device;
    TextReader reader;
    RowState rows;
    ComposerState composer;
    DrawPosition position;
    DecorState decor;
    PrintSettings print;
    ShellState shell;
    // What the settings store loads and saves; options.HeaderMacro is the live body-reference
    // table that the counting pass fills and the header macros read.
    AppState app;
    ProgramOptions options;
    MacroFields macroFields;

    // The printer service that makes printer device contexts (not owned; none in tests that
    // never renew a printer document), and the settings record of the current printer, from
    // which a printer device context is made again (copy count included).
    PrinterService* printers = nullptr;
    PrinterSettings printerSettings;
    // Where messages go (not owned); none: standard error.
    Ui* ui = nullptr;

    // The time stamp of a pass, in seconds; fixed when FixedTime is set (tests, tools).
    bool UseFixedTime = false;
    int64_t FixedTime = 0;
};

// Everything a pass changes but the devices, at one point of the pass: the reader (a copy
// holds its own descriptor of the same file and reads on from the same place), the row, the
// composer, the drawing position and the macro texts.
struct PassState {
    TextReader reader;
    RowState rows;
    ComposerState composer;
    DrawPosition position;
    DecorState decor;
    MacroFields macroFields;
};

inline PassState SavePass(const Context& context) {
    return PassState{context.reader,   context.rows,  context.composer,
                     context.position, context.decor, context.macroFields};
}

inline void RestorePass(Context& context, const PassState& pass) {
    context.reader = pass.reader;
    context.rows = pass.rows;
    context.composer = pass.composer;
    context.position = pass.position;
    context.decor = pass.decor;
    context.macroFields = pass.macroFields;
}

// The context's Ui, or one writing to standard error when none is set.
inline Ui& UiOf(Context& context) {
    static StderrUi stderrUi;
    return context.ui ? *context.ui : stderrUi;
}

// The current time in seconds for a pass start.
inline int64_t PassTime(const Context& context) {
    return context.UseFixedTime ? context.FixedTime : static_cast<int64_t>(std::time(nullptr));
}

}  // namespace lumeko
