// Row output: the justified path, the per-character path (letter spacing, continuous keisen)
// and the plain path of one text call per row.
#include "engine/draw_row.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/keisen.h"
#include "engine/rows.h"
#include "platform/saturate.h"

namespace lumeko {
namespace {


void Advance(DrawPosition& pos, int64_t by) { pos.ColumnX = ClampToInt(pos.ColumnX + by); }

// The units of the character that begins at k: its own and the marks of no cells after it.
size_t CharacterLength(TextView text, size_t k) {
    size_t n = 1;
    while (k + n < text.size() && CharCells(text[k + n]) == 0 && text[k + n] >= 0x20) ++n;
    return n;
}

// Where a justified row's text begins and how it is placed: the line-number prefix is drawn
// here, the text is left for the caller's way of drawing it.
struct JustifiedRow {
    TextView chars;
    size_t textAt;  // the character the text begins at, after the prefix
};

JustifiedRow DrawLinePrefix(DeviceContext& dc, const StyleValues& style, const DrawPosition& pos,
                            const RowView& row) {
    TextView chars = row.chars;
    size_t i = style.LineNumber != 0 ? kLinePrefixSize : 0;
    if (i > chars.size()) i = chars.size();
    // The prefix without its last place (the blank or colon after the digits).
    if (style.LineNumber != 0)
        dc.TextOut(pos.ColumnX, pos.RowY, chars.substr(0, kLinePrefixSize - 1));
    return {chars, i};
}

// The drawn width the text from cell i on is justified to.
int TargetWidth(DeviceContext& dc, const StyleValues& style, const DeviceState& device, size_t i) {
    return LineWidth(dc, style, device, ClampToInt(style.Width - int64_t(i)), style.LetterSpace);
}

// Where the text from cell i on begins.
int64_t TextX(DeviceContext& dc, const StyleValues& style, const DrawPosition& pos, size_t i) {
    return pos.ColumnX + static_cast<int64_t>(i) * CellWidth(dc, style);
}

void DrawJustified(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                   const DrawPosition& pos, const RowView& row) {
    const JustifiedRow r = DrawLinePrefix(dc, style, pos, row);
    size_t i = r.textAt;
    int gaps = row.gaps;
    // Leading blanks of the text are neither drawn nor widened. The prefix and the blanks are
    // one cell each, so i counts cells too.
    while (i < r.chars.size() && r.chars[i] == kBlankChar) {
        ++i;
        --gaps;
    }

    TextView text = r.chars.substr(i);
    bool justified = false;
    // The last row of a paragraph keeps its natural width; so does a row without blanks.
    if (gaps > 0 && !row.endedByLineFeed) {
        int measured = dc.TextExtent(text).cx;
        int target = TargetWidth(dc, style, device, i);
        dc.SetTextJustification(ClampToInt(int64_t(target) - measured), gaps);
        justified = true;
    }
    dc.TextOut(ClampToInt(TextX(dc, style, pos, i)), pos.RowY, text);
    if (justified) dc.SetTextJustification(0, gaps);
}

// A row the line-breaking rules ended early, justified: its characters one by one, the space
// it lacks spread evenly between them, the first (extra mod gaps) gaps one unit wider.
void DrawSpread(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                const DrawPosition& pos, const RowView& row) {
    const JustifiedRow r = DrawLinePrefix(dc, style, pos, row);
    TextView text = r.chars.substr(r.textAt);
    std::vector<TextView> chars;
    for (size_t k = 0; k < text.size();) {
        const size_t n = CharacterLength(text, k);
        chars.push_back(text.substr(k, n));
        k += n;
    }
    const int target = TargetWidth(dc, style, device, r.textAt);
    const int64_t extra = std::max<int64_t>(0, int64_t(target) - dc.TextExtent(text).cx);
    const int64_t gaps = chars.size() > 1 ? static_cast<int64_t>(chars.size()) - 1 : 1;
    int64_t x = TextX(dc, style, pos, r.textAt);
    for (size_t k = 0; k < chars.size(); ++k) {
        dc.TextOut(ClampToInt(x), pos.RowY, chars[k]);
        x += dc.TextExtent(chars[k]).cx + extra / gaps + (static_cast<int64_t>(k) < extra % gaps ? 1 : 0);
    }
}

}  // namespace

int DrawRow(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
            DrawPosition& pos, const RowView& row, int rowPitch, bool draw) {
    if (draw) {
        if (style.Justification != 0 && row.pushedOut) {
            DrawSpread(dc, style, device, pos, row);
        } else if (style.Justification != 0) {
            DrawJustified(dc, style, device, pos, row);
        } else if (style.LetterSpace != 0 || style.KeisenRenzoku != 0) {
            int32_t x = pos.ColumnX;
            for (size_t k = 0; k < row.chars.size();) {
                const size_t n = CharacterLength(row.chars, k);
                DrawRowChar(dc, style, device, pos, row.chars.substr(k, n));
                k += n;
            }
            pos.ColumnX = x;
        } else {
            dc.TextOut(pos.ColumnX, pos.RowY, row.chars);
        }
    }
    pos.RowY = ClampToInt(static_cast<int64_t>(pos.RowY) + rowPitch);
    return 0;
}

void DrawRowChar(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                 DrawPosition& pos, TextView character) {
    if (!character.empty() && CharCells(character[0]) == 2)
        DrawDoubleChar(dc, style, device, pos, character);
    else
        DrawSingleChar(dc, style, device, pos, character);
}

void DrawSingleChar(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                    DrawPosition& pos, TextView character) {
    dc.TextOut(pos.ColumnX, pos.RowY, character);
    Advance(pos, dc.TextExtent(character).cx);
    if (!device.PreviewMode()) {
        Advance(pos, style.LetterSpace);
    } else if (style.TextFont.lfWeight == 700 && style.TextFont.lfCharSet == kShiftJisCharSet) {
        // A bold screen font measures one pixel of overhang in every call; taken back, single
        // characters drawn one by one do not drift apart.
        Advance(pos, -1);
    }
}

void DrawDoubleChar(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                    DrawPosition& pos, TextView character) {
    const int keisen = character.size() == 1 ? KeisenSecond(character[0]) : -1;
    if (style.KeisenRenzoku != 0 && keisen >= 0)
        DrawKeisen(dc, style, device, static_cast<uint8_t>(keisen), pos.ColumnX, pos.RowY);
    else
        dc.TextOut(pos.ColumnX, pos.RowY, character);
    Advance(pos, dc.TextExtent(character).cx);
    // One letter spacing per cell of the character.
    if (!device.PreviewMode()) Advance(pos, 2 * static_cast<int64_t>(style.LetterSpace));
}

}  // namespace lumeko
