#pragma once
#include "PerformanceResults.h"

#include <array>
#include <cstdint>

class ClassProp;

// The blade-element sweep over flight speed of a propeller at its lastrpm in air of
// density rho (kg/m^3). Runs prop.calc_beta when the propeller can be computed;
// count 0 means no result.
PerformanceResults CalculatePerformance(ClassProp& prop, double rho);

// How often one calculation looked up lift and drag at each station (entries
// 2 ... 9), summed over its points.
struct PerformanceLookups {
    std::array<int64_t, 12> lift{};
    std::array<int64_t, 12> drag{};
};
// The same calculation, counting its look-ups into lookups.
PerformanceResults CalculatePerformance(ClassProp& prop, double rho, PerformanceLookups& lookups);
