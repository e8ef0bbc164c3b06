// Keisen (box-drawing) characters drawn as line segments that reach the edges of their cell,
// through letter and line spacing, so that neighbouring characters join.
#pragma once

#include <cstdint>

#include "engine/geometry.h"
#include "platform/device.h"
#include "platform/text_char.h"
#include "model/style.h"

namespace lumeko {

// True for the 32 codes 0x849F-0x84BE.
bool IsKeisen(uint8_t lead, uint8_t second);
// The second byte of a character's keisen code (its CP932 form, or the code the character
// stands for), -1 when it is no keisen character.
int KeisenSecond(TextChar c);

// The segments of each keisen character, by second byte - 0x9F: digit triples of weight
// (1 thin, other thick), start point and end point (0 centre, 1 left, 2 right, 3 top,
// 4 bottom).
extern const char* const kKeisenSegments[32];

// Draws the character 0x84 / second in the cell whose top-left corner is (x, y); does not move
// the drawing position. Codes outside the block draw nothing.
void DrawKeisen(DeviceContext& dc, const StyleValues& style, const DeviceState& device,
                uint8_t second, int x, int y);

}  // namespace lumeko
