#include "PerformanceCalculation.h"

#include "model/ClassProp.h"
#include "model/Globals.h"
#include "platform/VectorState.h"

#include <cmath>

// Every step is evaluated in the order the formulas are written, each intermediate
// a double, with the program's own constants (57.3 degrees per radian, Simpson's
// weights rounded to four decimals): results must match other implementations of
// the same formulas bit for bit, not merely to within a tolerance.

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 57.3;
constexpr double kViscosity = 0.0000179; // kg/(m s)
constexpr double kPiCubedQuarter = 7.751569170074954;
constexpr double kPiFourthQuarter = 24.352272758500604;
constexpr int kFirst = 2; // r/R = 0.2
constexpr int kLast = 9;  // r/R = 0.9; the tip station takes no part
constexpr int kPassLimit = 20;
constexpr double kTolerance = 0.01; // degrees

// Lift and drag straight from the airfoil record.
struct RecordLookup {
    ClassProfile& prof;
    double Lift(int, double alpha, double Re)
    {
        prof.interpolation_ca(alpha, Re);
        return prof.ca;
    }
    double Drag(int, double alpha, double Re)
    {
        prof.interpolation_cw(alpha, Re);
        return prof.cw;
    }
};

// The same, counting the look-ups of each station.
struct CountingLookup {
    RecordLookup inner;
    PerformanceLookups& counts;
    double Lift(int i, double alpha, double Re)
    {
        ++counts.lift[std::size_t(i)];
        return inner.Lift(i, alpha, Re);
    }
    double Drag(int i, double alpha, double Re)
    {
        ++counts.drag[std::size_t(i)];
        return inner.Drag(i, alpha, Re);
    }
};

// Simpson's rule over r/R = 0.2 ... 0.9 with the tip term left out.
double integrate(const double* y)
{
    return (0.0333 * y[2] + ((y[4] + y[6]) + y[8]) * 0.0667) + (((y[3] + y[5]) + y[7]) + y[9]) * 0.1333;
}

// Undefined quantities (divisions by zero, logarithms of zero) follow from a
// non-positive speed, size, density or blade count, and an airfoil without a
// first polar leaves nothing to look up: such a propeller has no result.
PerformanceResults::Empty missing(const ClassProp& prop, double rho)
{
    using Empty = PerformanceResults::Empty;
    const ClassProfile& prof = prop.prof;
    const ClassPolare* first = prof.Polare[0].get();
    if (prop.id < 1)
        return Empty::NotStored;
    if (!(prop.lastrpm > 0))
        return Empty::NoSpeed;
    if (!(prop.Dia > 0) || !(prop.Radius > 0) || !(prop.Blattzahl > 0))
        return Empty::NoSize;
    if (!(prof.n_res > 0) || first == nullptr || !(first->n_points > 0))
        return Empty::NoPolars;
    if (!(rho > 0))
        return Empty::NoAir;
    return Empty::NotEmpty;
}

template <class Lookup>
PerformanceResults sweep(ClassProp& prop, double rho, Lookup lookup)
{
    VectorState::ClearUpperHalves();
    PerformanceResults r;
    r.rpm = prop.lastrpm;
    r.empty = missing(prop, rho);
    if (r.empty != PerformanceResults::Empty::NotEmpty)
        return r;
    r.empty = PerformanceResults::Empty::NoThrust;

    const double B = prop.Blattzahl;
    const double n = prop.lastrpm;
    prop.calc_beta();
    const double D = prop.Dia / 1000;
    const double R = prop.Radius / 1000;

    double v = ((0.05 * D) * n) / 60;
    double step = std::round(((prop.HD[7] * 0.00625) * n) * D) / 10;
    // A step rounded to nothing would give every point the first speed: it is
    // the smallest step the rounding gives otherwise.
    if (step == 0)
        step = 0.1;

    double W[12] = {};
    double Re[12] = {};
    double k[12] = {};
    double sigma[12] = {};
    double phi0[12] = {};
    double F[12] = {};
    double fT[12] = {};
    double fP[12] = {};
    double alpha[12] = {};
    double delta[12] = {};
    double TL[12] = {};
    double TD[12] = {};
    double PL[12] = {};
    double PD[12] = {};

    while (r.count <= PerformanceResults::MaxPoints - 1) {
        const std::size_t c = std::size_t(r.count);
        r.vl[c] = v;
        const double omega = (n * kPi) / 30;
        const double lambda = (v / omega) / R;

        for (int i = kFirst; i <= kLast; ++i) {
            const double x = Globals::rR[std::size_t(i)];
            W[i] = std::sqrt(v * v + ((((omega * omega) * x) * x) * R) * R);
            Re[i] = (((W[i] * prop.t[std::size_t(i)]) * rho) / kViscosity) / 1000;
            k[i] = lambda / x;
            sigma[i] = (((B * prop.tr[std::size_t(i)]) / 2) / kPi) / x;
            phi0[i] = std::atan(k[i]);
            const double f = (((B / 2) * std::sqrt(lambda * lambda + 1)) / lambda) * (1 - x);
            F[i] = (std::acos(std::exp(-f)) * 2) / kPi;
            fT[i] = ((sigma[i] * kPiCubedQuarter) * x) * (lambda * lambda + x * x);
            fP[i] = (((sigma[i] * kPiFourthQuarter) * x) * x) * (lambda * lambda + x * x);
        }

        for (int i = kFirst; i <= kLast; ++i) {
            const double beta = prop.beta[std::size_t(i)];
            // Fixed for the station: taken out of the passes, same values.
            const double kk = k[i] * k[i];
            const double cosPhi0 = std::cos(phi0[i]);
            double d = 0;
            double dNew = 0;
            double a = 0;
            for (int pass = 1;; ++pass) {
                d = (d + dNew) / 2;
                a = (beta - phi0[i] * kDegreesPerRadian) - d;
                const double cl = lookup.Lift(i, a, Re[i]);
                dNew = ((-k[i]) + std::sqrt(kk + ((sigma[i] * cl) / F[i]) / cosPhi0)) / 2;
                dNew = dNew * kDegreesPerRadian;
                if (pass > kPassLimit) {
                    d = (d + dNew) / 2;
                    break;
                }
                if (std::fabs(dNew - d) < kTolerance)
                    break;
            }
            alpha[i] = a;
            delta[i] = d;
        }

        for (int i = kFirst; i <= kLast; ++i) {
            const double cl = lookup.Lift(i, alpha[i], Re[i]);
            const double cd = lookup.Drag(i, alpha[i], Re[i]);
            const double phi = phi0[i] + delta[i] / kDegreesPerRadian;
            TL[i] = (fT[i] * cl) * std::cos(phi);
            TD[i] = (fT[i] * cd) * std::sin(phi);
            PL[i] = (fP[i] * cl) * std::sin(phi);
            PD[i] = (fP[i] * cd) * std::cos(phi);
        }

        r.ks1[c] = integrate(TL);
        r.ks2[c] = integrate(TD);
        r.kp1[c] = integrate(PL);
        r.kp2[c] = integrate(PD);
        r.ks[c] = r.ks1[c] - r.ks2[c];
        r.kp[c] = r.kp1[c] + r.kp2[c];
        r.J[c] = lambda * kPi;
        r.S[c] = ((((((((rho / 60) / 60) * n) * n) * D) * D) * D) * D) * r.ks[c];
        r.etaid[c] = (r.ks1[c] / r.kp1[c]) * r.J[c];
        r.eta[c] = (r.ks[c] / r.kp[c]) * r.J[c];
        r.P[c] = (((((((((((rho / 60) / 60) / 60) * n) * n) * n) * D) * D) * D) * D) * D) * r.kp[c];
        r.Re07[c] = std::round((((prop.t[7] * W[7]) * rho) / kViscosity) / 1000);

        if (!(r.ks[c] > 0))
            break;
        v = v + step;
        r.count = int32_t(c) + 1;
        r.empty = PerformanceResults::Empty::NotEmpty;
    }
    return r;
}

} // namespace

PerformanceResults CalculatePerformance(ClassProp& prop, double rho)
{
    return sweep(prop, rho, RecordLookup{prop.prof});
}

PerformanceResults CalculatePerformance(ClassProp& prop, double rho, PerformanceLookups& lookups)
{
    return sweep(prop, rho, CountingLookup{RecordLookup{prop.prof}, lookups});
}
