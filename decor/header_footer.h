// Drawing of the text origin, the text frames, the header and footer lines and their rules, on
// the page composer's behalf.
#pragma once

#include <cstdint>
#include <string_view>

#include "decor/macros.h"
#include "engine/draw_row.h"
#include "engine/geometry.h"
#include "model/body_reference.h"
#include "model/composer_state.h"
#include "model/style.h"
#include "platform/ui.h"

namespace lumeko {

class DeviceContext;

// The parts of the program's context that the header, footer and frame drawing reads (the
// working style, the composer's counters, the document's path and sheet total, the body
// references) and moves (the device's cached heights, the drawing position, the macro texts).
struct DecorContext {
    const StyleValues& style;
    DeviceState& device;
    DrawPosition& position;
    const ComposerState& composer;
    MacroFields& macroFields;
    const BodyReferenceTable& references;
    std::string_view currentFile;
    int32_t pageCount;
    Ui& ui;
};

// What this drawing keeps between calls, in millimetres: the derived right and bottom margins
// that the last printing-mode SetTextOrigin on an even sheet computed. The preview of an even
// sheet uses them instead of computing anew (the preview's units are not the printer's).
struct DecorState {
    int32_t KeptRightMargin = 0;
    int32_t KeptBottomMargin = 0;
};

// The gaps of the header and footer lines, in device units: kLineGap below every header or
// footer line (between its text and what follows it), kRuleGap between a text and the rule or
// frame drawn round it.
constexpr int kLineGap = 4;
constexpr int kRuleGap = 2;

// Which line DrawHeaderFooterLine draws.
constexpr int kHeaderLine = 0;
constexpr int kFooterLine = 1;

// Places ColumnX and RowY at (xMm mm + xDevice, yMm mm + yDevice) from the sheet's text origin:
// the margins (mirrored on even sheets as EvenPageMargin says), the frame margin, the printer's
// position correction when printing (exchanged on landscape paper) and, in preview mode,
// PreviewOrigin. Each millimetre sum is converted as a whole before the device parts are added.
void SetTextOrigin(const DecorContext& context, DecorState& decor, int xMm, int xDevice, int yMm,
                   int yDevice);

// Draws the frames of all columns (or both halves) of the current sheet when TextBorder is on;
// leaves the origin at the sheet's top left.
void DrawTextBorder(const DecorContext& context, DecorState& decor, DeviceContext& dc);

// The top of a column: the frames once per drawn sheet, the origin of the second half of a
// bag-bound sheet, the header line, and RowY at the first row.
void DrawColumnTop(const DecorContext& context, DecorState& decor, DeviceContext& dc);

// The footer line of the current sheet (or half), placed from the sheet's top so that a short
// last column gets it at the height of a full one. Nothing when FooterPrint is 0.
void DrawFooter(const DecorContext& context, DecorState& decor, DeviceContext& dc);

// Expands the format and draws its left, centre and right texts across the line at
// (ColumnX, RowY) with the header (which 0) or footer (which 1) font and rule, then moves RowY
// below the line. Returns 0 when drawn, 1 when skipped (counting, or the sheet is not drawn).
// The texts are drawn whole, however long their macros made them; what lies beyond the sheet
// is clipped by the device. All three parts are drawn, left, centre, right; an empty one is an
// empty text call (at X + W / 2 for the centre, X + W for the right) that leaves no ink.
int DrawHeaderFooterLine(const DecorContext& context, DeviceContext& dc, TextView format,
                         int which);

}  // namespace lumeko
