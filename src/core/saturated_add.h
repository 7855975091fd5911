// Counters that level data or a long session can push past 32 bits stop at
// the ends of the range instead of wrapping (signed overflow is undefined).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tt {

// a + b held to the 32-bit range (b is clamped first so the sum itself cannot overflow).
inline int SaturatedAdd(int a, int64_t b) {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    const int64_t sum = static_cast<int64_t>(a) + std::clamp(b, 2 * kMin, 2 * kMax);
    return static_cast<int>(std::clamp(sum, kMin, kMax));
}

// `value` truncated toward zero and held to the 32-bit range; not a number: 0.
inline int SaturatedInt(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::trunc(std::clamp(value, -2147483648.0, 2147483647.0)));
}

}  // namespace tt
