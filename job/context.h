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
#include "engine/draw_row.h"
#include "engine/geometry.h"
#include "engine/rows.h"
#include "job/checkpoints.h"
#include "job/composer.h"
#include "job/pass_record.h"
#include "job/progress_listener.h"
#include "model/app_state.h"
#include "model/composer_state.h"
#include "model/print_settings.h"
#include "model/style.h"
#include "platform/ui.h"
#include "settings/printer_setup.h"
#include "text/reader.h"

namespace lumeko {

class PrinterService;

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
    // The running print job's progress window (not owned); none when no job runs. The job's
    // passes tell it of their progress (their record's listener); the preview does not compose
    // while it is set.
    ProgressListener* ProgressWindow = nullptr;
    ShellState shell;
    // What the settings store loads and saves; options.HeaderMacro is the live body-reference
    // table that the counting pass fills and the header macros read.
    AppState app;
    ProgramOptions options;
    MacroFields macroFields;
    // The sheet starts of the document's last count, for the passes that draw a sheet.
    PageCheckpoints checkpoints;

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

// The parts of the context that the header, footer and frame drawing uses, with the layout
// and the device of the pass that draws.
inline DecorContext DecorOf(Context& context, const PassRecord& pass) {
    return DecorContext{pass.layout,      *pass.device,           context.position,
                        context.composer, context.macroFields,    context.options.HeaderMacro,
                        ShownPath(context.shell, context.shell.CurrentFile), context.shell.PageCount, UiOf(context)};
}

// The parts of the context that the printer setup uses.
inline PrinterContext PrinterOf(Context& context) {
    return PrinterContext{context.style, context.device, context.printers, context.printerSettings,
                          UiOf(context)};
}

// The same with the working style and the program's device state, for the drawing tests.
inline DecorContext DecorOf(Context& context) {
    return DecorContext{context.style.work, context.device,        context.position,
                        context.composer,   context.macroFields,   context.options.HeaderMacro,
                        ShownPath(context.shell, context.shell.CurrentFile), context.shell.PageCount, UiOf(context)};
}
inline void SetTextOrigin(Context& context, DecorState& decor, int xMm, int xDevice, int yMm,
                          int yDevice) {
    SetTextOrigin(DecorOf(context), decor, xMm, xDevice, yMm, yDevice);
}
inline void DrawTextBorder(Context& context, DecorState& decor, DeviceContext& dc) {
    DrawTextBorder(DecorOf(context), decor, dc);
}
inline void DrawColumnTop(Context& context, DecorState& decor, DeviceContext& dc) {
    DrawColumnTop(DecorOf(context), decor, dc);
}
inline void DrawFooter(Context& context, DecorState& decor, DeviceContext& dc) {
    DrawFooter(DecorOf(context), decor, dc);
}
inline int DrawHeaderFooterLine(Context& context, DeviceContext& dc, TextView format,
                                int which) {
    return DrawHeaderFooterLine(DecorOf(context), dc, format, which);
}

// The drawing operations of a pass, and the printer operations, called with the whole
// context, for the composer, the passes and the shell.
inline void SetTextOrigin(Context& context, const PassRecord& pass, int xMm, int xDevice, int yMm,
                          int yDevice) {
    SetTextOrigin(DecorOf(context, pass), context.decor, xMm, xDevice, yMm, yDevice);
}
inline void DrawTextBorder(Context& context, const PassRecord& pass, DeviceContext& dc) {
    DrawTextBorder(DecorOf(context, pass), context.decor, dc);
}
inline void DrawColumnTop(Context& context, const PassRecord& pass, DeviceContext& dc) {
    DrawColumnTop(DecorOf(context, pass), context.decor, dc);
}
inline void DrawFooter(Context& context, const PassRecord& pass, DeviceContext& dc) {
    DrawFooter(DecorOf(context, pass), context.decor, dc);
}
inline int SelectStylePrinter(Context& context, SettingsStore* store,
                              std::string_view styleKeyName) {
    return SelectStylePrinter(PrinterOf(context), store, styleKeyName);
}
inline int PrinterSetup(Context& context, std::optional<PrinterSetupResult> result) {
    return PrinterSetup(PrinterOf(context), std::move(result));
}
inline DeviceContext* PrepareCopies(Context& context, int copies, bool collate) {
    return PrepareCopies(PrinterOf(context), copies, collate);
}

// The current time in seconds for a pass start.
inline int64_t PassTime(const Context& context) {
    return context.UseFixedTime ? context.FixedTime : static_cast<int64_t>(std::time(nullptr));
}

}  // namespace lumeko
