// The Windows paper numbers the program names: stored styles and printer records keep them.
#pragma once

#include <cstdint>

#include "platform/ui.h"

namespace lumeko {

constexpr int16_t kPaperA4 = 9;
constexpr int16_t kPaperUser = 256;  // a user-defined size, given in tenths of a millimetre
// The sheets the layout dialog offers, with their size upright in millimetres; names UTF-8, in
// the catalogue's context "lumeko::Dialogs" where they are words.
struct PaperChoice {
    int16_t code;
    const char* name;
    int widthMM, heightMM;
};
inline constexpr PaperChoice kPaperChoices[] = {
    {9, "A4", 210, 297},        {11, "A5", 148, 210},        {8, "A3", 297, 420},
    {13, "B5 (JIS)", 182, 257}, {12, "B4 (JIS)", 257, 364}, {1, LUMEKO_TEXT("lumeko::Dialogs", "レター"), 216, 279},
    {5, LUMEKO_TEXT("lumeko::Dialogs", "リーガル"), 216, 356},
};
// The choice of a paper code, none for another code.
inline const PaperChoice* FindPaperChoice(int code) {
    for (const PaperChoice& p : kPaperChoices)
        if (p.code == code) return &p;
    return nullptr;
}

}  // namespace lumeko
