// Saturation of 64-bit sums to the device's integer range: style values may hold any 32-bit
// value, so positions and sizes built from them are summed in 64 bits and then kept in range.
#pragma once

#include <cstdint>
#include <limits>

namespace lumeko {

constexpr int ClampToInt(int64_t value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace lumeko
