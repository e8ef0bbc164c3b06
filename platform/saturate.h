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

// A style value that the layout uses as a switch: any value but 0 means on. Sums that take a
// part "when on" multiply by this rather than by the stored value, which may be any number.
constexpr int64_t Flag(int64_t value) { return value != 0 ? 1 : 0; }

// 64-bit sums and products that stop at the ends of the 64-bit range instead of overflowing
// (products of three style values can leave it).
constexpr int64_t SatAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}
constexpr int64_t SatSub(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}
constexpr int64_t SatMul(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min()
                                  : std::numeric_limits<int64_t>::max();
    return r;
}

}  // namespace lumeko
