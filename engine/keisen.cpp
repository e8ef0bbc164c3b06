// Keisen characters as line segments: anchor points of the cell, line weights per mode and
// the segment table of the 32 box-drawing codes.
#include "engine/keisen.h"

#include "platform/codec_chars.h"

#include <cstdint>
#include <limits>

#include "platform/saturate.h"

namespace lumeko {

// Draws box-drawing characters as pen lines between five points of a cell instead of as font
// glyphs. KeisenSecond reduces a character to its second byte or -1, and DrawKeisen takes that
// byte, less 0x9F, as the index into the segment table. Each digit triple found there picks a pen
// width and two entries of the anchor array, so table digits and anchor order must change
// together.
const char* const kKeisenSegments[32] = {
    "112",    "134",    "102104", "101104", "101103", "102103", "134102", "112104",
    "134101", "112103", "112134", "312",    "334",    "302304", "301304", "301303",
    "302303", "334302", "312304", "334301", "312303", "312334", "334102", "312104",
    "334101", "312103", "312134", "134302", "112304", "134301", "112303", "112334",
};

namespace {

constexpr int kFirstSecond = 0x9F;
constexpr int kLastSecond = 0xBE;

struct Anchor {
    int x;
    int y;
};

}  // namespace

// Joining the bytes lets one range test check both: 0x85, 0x9F gives 0x859F, above 0x84BE, so it
// fails.
bool IsKeisen(uint8_t lead, uint8_t second) {
    int code = lead * 256 + second;
    return code >= 0x8400 + kFirstSecond && code <= 0x8400 + kLastSecond;
}

int KeisenSecond(TextChar c) {
    char bytes[2];
    if (CharCells(c) != 2 || EncodeCp932Char(c, bytes) != 2) return -1;
    const uint8_t lead = static_cast<uint8_t>(bytes[0]), second = static_cast<uint8_t>(bytes[1]);
    return IsKeisen(lead, second) ? second : -1;
}

void DrawKeisen(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                uint8_t second, int x, int y) {
    // Keeps the table index below within 0 to 31.
    if (second < kFirstSecond || second > kLastSecond) return;
    int cw = CellWidth(dc, style);
    int ch = CellHeight(dc, style);
    bool printing = !device.PreviewMode();
    // The right edge reaches through the letter spacing after the character, the bottom edge
    // through the line spacing below the row, so that neighbours join.
    int64_t right = static_cast<int64_t>(x) + 2 * static_cast<int64_t>(cw) +
                    (printing ? 2 * static_cast<int64_t>(style.LetterSpace) : 0);
    // With y 200, a cell 20 high and spacing of 47 dots, the bottom is 267, where the next row
    // starts.
    int64_t bottom = static_cast<int64_t>(y) + ch + TenthMmToDeviceY(device, style.LineSpace);
    int centreX = ClampToInt(static_cast<int64_t>(x) + cw);
    int middleY = ClampToInt(static_cast<int64_t>(y) + ch / 2);
    // Indexed by the table's digits 0 to 4.
    const Anchor anchors[5] = {
        {centreX, middleY},          {x, middleY}, {ClampToInt(right), middleY},
        {centreX, y},                {centreX, ClampToInt(bottom)},
    };
    int thin = printing ? style.KeisenThinWidth : 1;
    int thick = printing ? style.KeisenThickWidth : 2;

    // For 0xBE, index 31 holds "112334": thin from 1 to 2, then thick from 3 to 4.
    for (const char* s = kKeisenSegments[second - kFirstSecond]; s[0] && s[1] && s[2]; s += 3) {
        int from = s[1] - '0', to = s[2] - '0';
        if (from < 0 || from > 4 || to < 0 || to > 4) continue;
        std::unique_ptr<DevicePen> pen = dc.CreatePen(s[0] == '1' ? thin : thick);
        // Declared after the pen, so it is destroyed first, while the pen still exists.
        PenSelection selection(dc, pen.get());
        dc.Line(anchors[from].x, anchors[from].y, anchors[to].x, anchors[to].y);
    }
}

}  // namespace lumeko
