#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

// Integer pixel arithmetic of the chart engine that cannot overflow.
namespace ChartPixels {

// Data far off the scale lands at most this far out, so offsets added to it stay in range.
constexpr int32_t Limit = 1 << 28;

inline int32_t Clamp(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

inline int32_t ClampData(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, -Limit, Limit));
}

// True when the whole part of value is a 32-bit integer.
inline bool Fits(double value)
{
    return value > double(std::numeric_limits<int32_t>::min()) - 1.0
        && value < double(std::numeric_limits<int32_t>::max()) + 1.0;
}

} // namespace ChartPixels
