/*
 * Times CalculatePerformance on a propeller built wholly in memory, with no database: fillProp
 * sets the radius table and the geometry, and fillAirfoil the polars. The result's count from the
 * last run is reported as the counter "points".
 */
#include "mainwindow/PerformanceCalculation.h"
#include "model/ClassProp.h"
#include "model/Globals.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

// Six polars of 33 points from 25,000 to 800,000, stalling softly above 10 degrees.
void fillAirfoil(ClassProfile& prof)
{
    prof.n_res = 6;
    for (int k = 0; k < 6; ++k) {
        prof.re[std::size_t(k)] = 25000.0 * std::pow(2.0, k);
        auto& polar = prof.Polare[std::size_t(k)];
        polar = std::make_unique<ClassPolare>(nullptr);
        polar->n_points = 33;
        for (int j = 0; j < 33; ++j) {
            const double alpha = -8 + 0.75 * j;
            // Above 10 degrees, lift loses 0.04 × (alpha − 10)². At the last point, 16 degrees,
            // that is 1.44, leaving 0.46 + 0.02k.
            const double stall = alpha > 10 ? 0.04 * (alpha - 10) * (alpha - 10) : 0;
            polar->alpha[std::size_t(j)] = alpha;
            polar->ca[std::size_t(j)] = 0.1 * alpha + 0.02 * k + 0.3 - stall;
            // The term 0.02 / (k + 1) × 0.1 adds 0.002 at k = 0 and about 0.00033 at k = 5. Stall
            // adds 5 % of its lift loss to the drag.
            polar->cw[std::size_t(j)] = 0.008 + 0.0003 * alpha * alpha + 0.02 / (k + 1) * 0.1 + stall * 0.05;
        }
    }
}

// A 254 mm two-blade propeller with nine stations at 6,000 rpm.
void fillProp(ClassProp& prop)
{
    for (int i = 0; i <= 10; ++i)
        Globals::rR[std::size_t(i)] = i / 10.0;
    fillAirfoil(prop.prof);
    prop.id = 1;
    prop.Dia = 254;
    prop.Radius = 127;
    prop.Blattzahl = 2;
    prop.lastrpm = 6000;
    const double chords[9] = {0.14, 0.15, 0.15, 0.14, 0.13, 0.12, 0.10, 0.08, 0.06};
    const double angles[9] = {38, 33, 28, 24, 21, 19, 17, 15, 12};
    // The nine values fill stations 2 to 10; stations 0 and 1 keep what the constructor left.
    for (std::size_t i = 0; i < 9; ++i) {
        prop.otr[i + 2] = chords[i];
        prop.beta_u[i + 2] = angles[i];
    }
}

void BM_PerformanceSweep(benchmark::State& state)
{
    ClassProp prop(nullptr);
    fillProp(prop);
    int32_t count = 0;
    for (auto _ : state) {
        // 1.225 is passed as the air density.
        const PerformanceResults r = CalculatePerformance(prop, 1.225);
        count = r.count;
        benchmark::DoNotOptimize(r);
    }
    state.counters["points"] = count;
}
BENCHMARK(BM_PerformanceSweep)->Unit(benchmark::kMicrosecond);

} // namespace
