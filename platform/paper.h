// The Windows paper numbers the program names: stored styles and printer records keep them.
#pragma once

#include <cstdint>

namespace lumeko {

constexpr int16_t kPaperA4 = 9;
constexpr int16_t kPaperUser = 256;  // a user-defined size, given in tenths of a millimetre

}  // namespace lumeko
