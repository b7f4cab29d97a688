#pragma once
#include <array>
#include <cstdint>

// The results of one flight-speed sweep: thirteen arrays of which entries
// 0 ... count - 1 are valid, and the speed of rotation they were computed at.
struct PerformanceResults {
    static constexpr int Size = 301;
    static constexpr int MaxPoints = 300;
    using Array = std::array<double, Size>;

    Array J{};     // advance ratio
    Array ks{};    // thrust coefficient
    Array kp{};    // power coefficient
    Array ks2{};   // drag part of the thrust coefficient
    Array kp1{};   // lift part of the power coefficient
    Array eta{};   // efficiency
    Array S{};     // thrust, N
    Array vl{};    // flight speed, m/s
    Array P{};     // power, W
    Array Re07{};  // Reynolds number at 0.7 R
    Array ks1{};   // lift part of the thrust coefficient
    Array kp2{};   // drag part of the power coefficient
    Array etaid{}; // ideal efficiency
    int32_t count = 0;
    int32_t rpm = 0; // speed of rotation of the sweep

    // Why count is 0: what the propeller, its airfoil or the air lack for a sweep,
    // or the sweep ran and its first point gave no positive thrust.
    enum class Empty { NotEmpty, NotStored, NoSpeed, NoSize, NoPolars, NoAir, NoThrust };
    Empty empty = Empty::NotStored;
};
