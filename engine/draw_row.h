// Output of finished rows at the drawing position: justified, character by character (letter
// spacing, continuous keisen) or as one text call.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/geometry.h"
#include "platform/device.h"
#include "platform/text_char.h"
#include "model/style.h"

namespace lumeko {

struct DevicePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const DevicePoint&) const = default;
};

// Where the next thing is drawn, in device units. ColumnX is the left edge of the current
// column's rows (moved along a row by the per-character path and put back after it), RowY the
// top of the next row, header or footer line. In preview mode the positions already include
// PreviewOrigin, the client coordinates of the sheet's top-left corner, which the text origin
// adds in.
struct DrawPosition {
    int32_t ColumnX = 0;
    int32_t RowY = 0;
    DevicePoint PreviewOrigin{24, 54};
};

// What DrawRow needs of a finished row: its characters (line-number prefix included), the
// blanks justification may widen, and whether a line feed ended it.
struct RowView {
    TextView chars;
    int32_t gaps = 0;
    bool endedByLineFeed = false;
    // Ended before its width by the line-breaking rules: justification spreads the space left
    // between its characters instead of over its blanks.
    bool pushedOut = false;
};

// Draws the row at (ColumnX, RowY) when `draw` is set (not counting, sheet selected), then
// moves RowY down by rowPitch in any case. Returns 0.
int DrawRow(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
            DrawPosition& pos, const RowView& row, int rowPitch, bool draw);

// The per-character path: one character of a row (its unit and the marks of no cells after
// it), drawn as a character of one or of two cells.
void DrawRowChar(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                 DrawPosition& pos, TextView character);
// One character at (ColumnX, RowY); ColumnX then moves past it (and past the letter spacing
// of each of its cells when printing).
void DrawSingleChar(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                    DrawPosition& pos, TextView character);
void DrawDoubleChar(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                    DrawPosition& pos, TextView character);

}  // namespace lumeko
