// Row output: the justified path, the per-character path (letter spacing, continuous keisen)
// and the plain path of one text call per row.
#include "engine/draw_row.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/keisen.h"
#include "engine/rows.h"
#include "platform/codec.h"
#include "platform/saturate.h"

namespace lumeko {
namespace {


void Advance(DrawPosition& pos, int64_t by) { pos.ColumnX = ClampToInt(pos.ColumnX + by); }

// Where a justified row's text begins and how it is placed: the line-number prefix is drawn
// here, the text is left for the caller's way of drawing it.
struct JustifiedRow {
    std::string_view bytes;
    size_t textAt;  // the byte the text begins at, after the prefix
};

JustifiedRow DrawLinePrefix(DeviceContext& dc, const StyleValues& style, const DrawPosition& pos,
                            const RowView& row) {
    std::string_view bytes = row.bytes;
    size_t i = style.LineNumber != 0 ? kLinePrefixSize : 0;
    if (i > bytes.size()) i = bytes.size();
    // The prefix without its last place (the blank or colon after the digits).
    if (style.LineNumber != 0)
        dc.TextOut(pos.ColumnX, pos.RowY, bytes.substr(0, kLinePrefixSize - 1));
    return {bytes, i};
}

// The drawn width the text from byte i on is justified to.
int TargetWidth(DeviceContext& dc, const StyleValues& style, const DeviceState& device, size_t i) {
    return LineWidth(dc, style, device, ClampToInt(style.Width - int64_t(i)), style.LetterSpace);
}

// Where the text from byte i on begins.
int64_t TextX(DeviceContext& dc, const StyleValues& style, const DrawPosition& pos, size_t i) {
    return pos.ColumnX + static_cast<int64_t>(i) * CellWidth(dc, style);
}

void DrawJustified(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                   const DrawPosition& pos, const RowView& row) {
    const JustifiedRow r = DrawLinePrefix(dc, style, pos, row);
    size_t i = r.textAt;
    int gaps = row.gaps;
    // Leading blanks of the text are neither drawn nor widened.
    while (i < r.bytes.size() && r.bytes[i] == ' ') {
        ++i;
        --gaps;
    }

    std::string_view text = r.bytes.substr(i);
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
    std::string_view text = r.bytes.substr(r.textAt);
    const bool shiftJis = style.TextFont.lfCharSet == kShiftJisCharSet;
    std::vector<std::string_view> chars;
    for (size_t k = 0; k < text.size();) {
        size_t n = shiftJis && IsSjisLeadByte(static_cast<uint8_t>(text[k])) && k + 1 < text.size() ? 2 : 1;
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
            pos.PendingLead = -1;
            int32_t x = pos.ColumnX;
            for (char c : row.bytes) DrawRowChar(dc, style, device, pos, static_cast<uint8_t>(c));
            pos.ColumnX = x;
            pos.PendingLead = -1;
        } else {
            dc.TextOut(pos.ColumnX, pos.RowY, row.bytes);
        }
    }
    pos.RowY = ClampToInt(static_cast<int64_t>(pos.RowY) + rowPitch);
    return 0;
}

void DrawRowChar(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                 DrawPosition& pos, uint8_t byte) {
    if (pos.PendingLead >= 0) {
        uint8_t lead = static_cast<uint8_t>(pos.PendingLead);
        pos.PendingLead = -1;
        DrawDoubleChar(dc, style, device, pos, lead, byte);
        return;
    }
    if (style.TextFont.lfCharSet == kShiftJisCharSet && IsSjisLeadByte(byte)) {
        pos.PendingLead = byte;
        return;
    }
    DrawSingleChar(dc, style, device, pos, byte);
}

void DrawSingleChar(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                    DrawPosition& pos, uint8_t byte) {
    char c = static_cast<char>(byte);
    std::string_view text(&c, 1);
    dc.TextOut(pos.ColumnX, pos.RowY, text);
    Advance(pos, dc.TextExtent(text).cx);
    if (!device.PreviewMode()) {
        Advance(pos, style.LetterSpace);
    } else if (style.TextFont.lfWeight == 700 && style.TextFont.lfCharSet == kShiftJisCharSet) {
        // A bold screen font measures one pixel of overhang in every call; taken back, single
        // characters drawn one by one do not drift apart.
        Advance(pos, -1);
    }
}

void DrawDoubleChar(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                    DrawPosition& pos, uint8_t lead, uint8_t second) {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(second)};
    std::string_view text(pair, 2);
    if (style.KeisenRenzoku != 0 && IsKeisen(lead, second))
        DrawKeisen(dc, style, device, second, pos.ColumnX, pos.RowY);
    else
        dc.TextOut(pos.ColumnX, pos.RowY, text);
    Advance(pos, dc.TextExtent(text).cx);
    // One letter spacing per cell of the character.
    if (!device.PreviewMode()) Advance(pos, 2 * static_cast<int64_t>(style.LetterSpace));
}

}  // namespace lumeko
