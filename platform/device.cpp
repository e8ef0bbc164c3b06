// Small shared pieces of the device layer.
#include "platform/device.h"

#include <cstdint>
#include <limits>

namespace lumeko {

// Scales an integer by a ratio, working on 64-bit magnitudes so that the product of two ints
// cannot overflow.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    int64_t product = static_cast<int64_t>(number) * numerator;
    int64_t d = denominator;
    bool negative = (product < 0) != (d < 0);
    int64_t absProduct = product < 0 ? -product : product;
    int64_t absD = d < 0 ? -d : d;
    // Half the divisor rounds halves up in magnitude: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5
    // gives -3.
    int64_t q = (absProduct + absD / 2) / absD;
    int64_t result = negative ? -q : q;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}

}  // namespace lumeko
