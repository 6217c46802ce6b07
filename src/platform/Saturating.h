#pragma once

#include <cmath>
#include <limits>

// Conversions and sums that stay defined at the edges of their types, for
// numbers that come from outside: NaN gives the low end (0 for the
// conversions), values beyond the range give its nearest end.

inline int SaturatedInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

inline float SaturatedFloat(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value >= kMax) return std::numeric_limits<float>::max();
    if (value <= -kMax) return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

inline int SaturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

// `value` within [low, high]; NaN gives `low`.
inline double Within(double value, double low, double high) {
    if (!(value >= low)) return low;
    return value > high ? high : value;
}
