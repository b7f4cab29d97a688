/*
 * Checks ClassProfile's interpolation_ca and interpolation_cw, which store a lift or drag
 * coefficient in prof.ca or prof.cw for an angle and a Reynolds number taken from the profile's
 * polars. The tests load polars straight into the profile's public arrays with fill, then compare
 * results with a step-by-step reference: linear interpolation in angle inside a polar, a sine or
 * cosine continuation outside it, and a straight line of log value against log Reynolds number
 * between two bracketing polars. Further tests check the printed digits of a worked example,
 * bracketing at and beyond the ends, and degenerate or inconsistent polar data.
 */
#include "model/ClassProfile.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Point {
    double alpha, ca, cw;
};
struct Polar {
    double re;
    std::vector<Point> points;
};

// Sets n_res and replaces slots 0 to size-1 with fresh polars; slots beyond keep what an earlier
// fill put there, hidden only by the smaller n_res.
void fill(ClassProfile& prof, const std::vector<Polar>& polars)
{
    prof.n_res = int32_t(polars.size());
    for (std::size_t k = 0; k < polars.size(); ++k) {
        prof.re[k] = polars[k].re;
        prof.Polare[k] = std::make_unique<ClassPolare>(nullptr);
        prof.Polare[k]->n_points = int32_t(polars[k].points.size());
        for (std::size_t j = 0; j < polars[k].points.size(); ++j) {
            prof.Polare[k]->alpha[j] = polars[k].points[j].alpha;
            prof.Polare[k]->ca[j] = polars[k].points[j].ca;
            prof.Polare[k]->cw[j] = polars[k].points[j].cw;
        }
    }
}

// The formulas written out once more, step by step, for data within their limits.
double referenceValue(const Polar& polar, double alpha, bool lift)
{
    const auto& p = polar.points;
    const std::size_t m = p.size();
    auto v = [&](std::size_t j) { return lift ? p[j].ca : p[j].cw; };
    // Only an angle strictly between the first and last points is interpolated; an angle equal to
    // the first or last point takes a continuation with angle 0, which gives that point's values.
    if (alpha < p[m - 1].alpha) {
        if (p[0].alpha < alpha) {
            // The search stops at the first point not below alpha: for alpha 2 in kExample's first
            // polar j is 1, the slope (0.6 - 0.2) / 4 = 0.1 and lift 0.2 + 0.1 * 2 = 0.4.
            std::size_t j = 1;
            while (p[j].alpha < alpha && j < m - 1)
                j = j + 1;
            double diff = v(j) - v(j - 1);
            double slope = diff / (p[j].alpha - p[j - 1].alpha);
            double rise = slope * (alpha - p[j - 1].alpha);
            return rise + v(j - 1);
        }
        // Below the polar the difference in degrees is divided by 57.3 to give radians; lift is
        // scaled by its cosine and drag grows by the absolute sine.
        double angle = (alpha - p[0].alpha) / 57.3;
        return lift ? v(0) * std::cos(angle) : v(0) + std::fabs(std::sin(angle));
    }
    double angle = (alpha - p[m - 1].alpha) / 57.3;
    // Above the polar drag adds the signed sine, so it rises up to about 90 degrees past the last
    // point and falls after that.
    return lift ? v(m - 1) * std::cos(angle) : v(m - 1) + std::sin(angle);
}

double reference(const std::vector<Polar>& polars, double alpha, double Re, bool lift)
{
    const std::size_t n = polars.size();
    std::size_t lo, hi;
    double Rx = Re;
    // At or below the first Reynolds number polars 0 and 1 are used; lift is evaluated at polar
    // 0's own number and so keeps that polar's value, while drag is extrapolated to Re.
    if (Re <= polars[0].re) {
        lo = 0;
        hi = 1;
        if (lift)
            Rx = polars[0].re;
    } else if (Re < polars[n - 1].re) {
        hi = 0;
        // hi becomes the first polar whose number is not below Re, and lo the one before it.
        while (hi < n - 1 && polars[hi].re < Re)
            hi = hi + 1;
        lo = hi - 1;
    } else {
        lo = n - 2;
        hi = n - 1;
        if (lift)
            Rx = polars[n - 1].re;
    }
    // Lift is shifted by 2 before the logarithms so negative lift above -2 still has one; drag is
    // not shifted and must stay positive, or the logarithm gives NaN, as the last test shows.
    const double offset = lift ? 2.0 : 0.0;
    double vlo = referenceValue(polars[lo], alpha, lift) + offset;
    double vhi = referenceValue(polars[hi], alpha, lift) + offset;
    double lnVhi = std::log(vhi);
    double lnVlo = std::log(vlo);
    double lnRhi = std::log(polars[hi].re);
    double lnRlo = std::log(polars[lo].re);
    // This amounts to vlo * (Rx / Rlo)^k; for kExample's drag at 2 degrees and Re 150000, k =
    // ln(0.0095 / 0.012) / ln 2 = -0.337035 and cw = 0.012 * 1.5^k = 0.0104672.
    double k = (lnVhi - lnVlo) / (lnRhi - lnRlo);
    double c = lnVlo - k * lnRlo;
    double power = std::exp(k * std::log(Rx));
    double result = power * std::exp(c);
    return result - offset;
}

// Comparing stored bytes demands exactly the same operations in the same order, and lets a NaN
// match a NaN with the same bits.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// True when value prints as text to text's number of decimals.
bool printsAs(double value, const char* text)
{
    const char* point = std::strchr(text, '.');
    const int decimals = point ? int(std::strlen(point + 1)) : 0;
    return std::fabs(value - std::atof(text)) <= 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9);
}

// Two polars at 100000 and 200000 with the same three angles; at 2 degrees they give lift 0.4 and
// 0.5 and drag 0.012 and 0.0095.
const std::vector<Polar> kExample = {
    {100000, {{0, 0.2, 0.010}, {4, 0.6, 0.014}, {8, 1.0, 0.020}}},
    {200000, {{0, 0.3, 0.008}, {4, 0.7, 0.011}, {8, 1.1, 0.016}}},
};

TEST(Interpolation, WorkedExampleToItsPrintedDigits)
{
    struct Row {
        double alpha, Re;
        const char *loCa, *loCw, *hiCa, *hiCw, *ca, *cw;
    };
    // At Re 300000, above both polars, lift stays at the upper polar's 0.5 while drag is
    // extrapolated to 0.012 * 3^-0.337035 = 0.00828657; at 10 degrees the lower polar's lift is
    // 1.0 * cos(2 / 57.3) = 0.999391.
    const Row rows[] = {
        {2, 150000, "0.4", "0.012", "0.5", "0.0095", "0.458000", "0.0104672"},
        {2, 300000, "0.4", "0.012", "0.5", "0.0095", "0.5", "0.00828657"},
        {2, 50000, "0.4", "0.012", "0.5", "0.0095", "0.4", "0.0151579"},
        {10, 150000, "0.999391", "0.0548969", "1.09933", "0.0508969", "1.05745", "0.0525204"},
        {-3, 150000, "0.199726", "0.0623321", "0.299589", "0.0603321", "0.257603", "0.0611543"},
    };
    ClassProfile prof(nullptr);
    fill(prof, kExample);
    for (const Row& r : rows) {
        prof.interpolation_ca(r.alpha, r.Re);
        prof.interpolation_cw(r.alpha, r.Re);
        EXPECT_TRUE(printsAs(prof.ca, r.ca)) << r.alpha << " " << r.Re << ": " << prof.ca;
        EXPECT_TRUE(printsAs(prof.cw, r.cw)) << r.alpha << " " << r.Re << ": " << prof.cw;
        // Each polar alone, at its own Reynolds number.
        for (int k = 0; k < 2; ++k) {
            prof.interpolation_ca(r.alpha, kExample[std::size_t(k)].re);
            prof.interpolation_cw(r.alpha, kExample[std::size_t(k)].re);
            EXPECT_TRUE(printsAs(prof.ca, k == 0 ? r.loCa : r.hiCa)) << r.alpha << " polar " << k << ": " << prof.ca;
            EXPECT_TRUE(printsAs(prof.cw, k == 0 ? r.loCw : r.hiCw)) << r.alpha << " polar " << k << ": " << prof.cw;
        }
    }
    // The drag exponent of the example.
    EXPECT_TRUE(printsAs(std::log(0.0095 / 0.012) / std::log(2.0), "-0.337035"));
}

TEST(Interpolation, EveryResultIsBitForBitTheFormulas)
{
    // Six polars of 33 points with uneven spacing, and angles and Reynolds numbers
    // inside, on and beyond every range.
    std::mt19937 random(7);
    // The fixed seed makes every run draw the same polars, angles and Reynolds numbers.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Polar> polars;
    double re = 30000;
    for (int k = 0; k < 6; ++k) {
        re *= 1.3 + unit(random);
        Polar polar{re, {}};
        double alpha = -12 + 3 * unit(random);
        for (int j = 0; j < 33; ++j) {
            alpha += 0.2 + unit(random);
            polar.points.push_back({alpha, -0.5 + 0.1 * alpha + 0.05 * unit(random), 0.006 + 0.0004 * alpha * alpha});
        }
        polars.push_back(polar);
    }
    ClassProfile prof(nullptr);
    fill(prof, polars);
    std::vector<double> reynolds = {1000, 20000, polars[0].re, polars[2].re, polars[5].re, 5e6};
    std::vector<double> angles = {-90, -14, polars[0].points[0].alpha, 0, polars[3].points[10].alpha, 30, 95, 200};
    for (int i = 0; i < 80; ++i) {
        reynolds.push_back(10000 + 2e6 * unit(random));
        angles.push_back(-20 + 60 * unit(random));
    }
    for (double Re : reynolds) {
        for (double alpha : angles) {
            prof.interpolation_ca(alpha, Re);
            prof.interpolation_cw(alpha, Re);
            // ASSERT stops at the first mismatch, so a changed formula reports one case instead of
            // thousands.
            ASSERT_TRUE(sameBits(prof.ca, reference(polars, alpha, Re, true))) << alpha << " " << Re;
            ASSERT_TRUE(sameBits(prof.cw, reference(polars, alpha, Re, false))) << alpha << " " << Re;
        }
    }
}

TEST(Interpolation, BracketingAndContinuation)
{
    const std::vector<Point> shape = {{0, 0.2, 0.010}, {4, 0.6, 0.014}, {8, 1.0, 0.020}};
    auto scaled = [&](double re, double f) {
        Polar p{re, shape};
        for (Point& pt : p.points) {
            pt.ca *= f;
            pt.cw *= f;
        }
        return p;
    };
    // Every polar has the same shape scaled by 1, 1.1, 1.2 and 1.3, so expected values follow in
    // closed form.
    const std::vector<Polar> four = {scaled(50000, 1), scaled(100000, 1.1), scaled(200000, 1.2), scaled(400000, 1.3)};
    ClassProfile prof(nullptr);
    fill(prof, four);
    // At a polar's own Reynolds number its values stand, at each end and inside.
    for (std::size_t k = 0; k < 4; ++k) {
        prof.interpolation_ca(4, four[k].re);
        prof.interpolation_cw(4, four[k].re);
        EXPECT_NEAR(prof.ca, 0.6 * (1 + 0.1 * double(k)), 1e-14) << k;
        EXPECT_NEAR(prof.cw, 0.014 * (1 + 0.1 * double(k)), 1e-15) << k;
    }
    // Beyond the ends lift holds at the end polar; drag follows the two end polars.
    const double beyond[] = {800000, 10000};
    for (double Re : beyond) {
        prof.interpolation_ca(2, Re);
        prof.interpolation_cw(2, Re);
        EXPECT_NEAR(prof.ca, Re > 400000 ? 0.4 * 1.3 : 0.4, 1e-14);
        const double rlo = Re > 400000 ? 200000 : 50000, rhi = Re > 400000 ? 400000 : 100000;
        const double vlo = Re > 400000 ? 0.012 * 1.2 : 0.012, vhi = Re > 400000 ? 0.012 * 1.3 : 0.012 * 1.1;
        EXPECT_NEAR(prof.cw, vlo * std::pow(Re / rlo, std::log(vhi / vlo) / std::log(rhi / rlo)), 1e-15);
    }
    // Three polars, Re 400000: drag from polars 1 and 2 (100000 and 200000).
    prof.n_res = 3;
    prof.interpolation_cw(2, 400000);
    EXPECT_NEAR(prof.cw, 0.012 * 1.1 * std::pow(4.0, std::log(1.2 / 1.1) / std::log(2.0)), 1e-15);

    // At a polar's first and last angle, that point's values.
    prof.n_res = 4;
    for (double alpha : {0.0, 8.0}) {
        prof.interpolation_ca(alpha, 50000);
        prof.interpolation_cw(alpha, 50000);
        EXPECT_NEAR(prof.ca, alpha == 0 ? 0.2 : 1.0, 1e-14);
        EXPECT_NEAR(prof.cw, alpha == 0 ? 0.010 : 0.020, 1e-15);
    }
    // Drag grows below the polar with the distance; above it up to 90 degrees, then falls.
    double last = 0;
    // At -89 degrees the difference is 89 / 57.3 = 1.553 radians, still below pi/2, so the
    // absolute sine keeps rising across all five angles.
    for (double alpha : {-1.0, -11.0, -31.0, -61.0, -89.0}) {
        prof.interpolation_cw(alpha, 50000);
        EXPECT_GT(prof.cw, last) << alpha;
        last = prof.cw;
    }
    // 80, 90 and 100 degrees past the last point are 1.396, 1.571 and 1.745 radians, so the sine
    // peaks at the middle one.
    prof.interpolation_cw(8 + 80, 50000);
    const double at80 = prof.cw;
    prof.interpolation_cw(8 + 90, 50000);
    const double at90 = prof.cw;
    prof.interpolation_cw(8 + 100, 50000);
    EXPECT_GT(at90, at80);
    EXPECT_LT(prof.cw, at90);
    // Lift 90 degrees beyond the end: close to zero, not zero (90 / 57.3 is not pi/2).
    prof.interpolation_ca(8 + 90, 50000);
    // 90 / 57.3 is about 1.570681, some 0.000116 short of pi/2, and its cosine times lift 1.0
    // gives 0.000115699.
    EXPECT_TRUE(printsAs(prof.ca, "0.000115699")) << prof.ca;

    // A polar of one point: below it continued from below, otherwise from above.
    const std::vector<Polar> single = {{100000, {{3, 0.5, 0.02}}}, {200000, {{3, 0.5, 0.02}}}};
    // n_res becomes 2, hiding slots 2 and 3 left by the earlier fill.
    fill(prof, single);
    prof.interpolation_cw(1, 100000);
    // With one point no angle lies strictly inside, so 1 degree takes the lower continuation with
    // difference -2, while 5 and 3 degrees take the upper one.
    EXPECT_DOUBLE_EQ(prof.cw, 0.02 + std::fabs(std::sin(-2 / 57.3)));
    prof.interpolation_cw(5, 100000);
    EXPECT_DOUBLE_EQ(prof.cw, 0.02 + std::sin(2 / 57.3));
    prof.interpolation_ca(3, 100000);
    EXPECT_DOUBLE_EQ(prof.ca, 0.5);
}

TEST(Interpolation, DegenerateAirfoilsGiveTheUsablePolarAndNeverReadOutside)
{
    const Polar lower{100000, {{0, 0.2, 0.010}, {4, 0.6, 0.014}, {8, 1.0, 0.020}}};
    const Polar upper{200000, {{0, 0.3, 0.008}, {4, 0.7, 0.011}, {8, 1.1, 0.016}}};
    const Polar empty{150000, {}};
    struct Case {
        const char* what;
        std::vector<Polar> polars;
        double ca, cw; // at 2 degrees, for every Reynolds number below
    };
    // A polar without points is passed over, so an empty polar beside a full one leaves the full
    // one's values; with no usable polar both results are 0, and two equal Reynolds numbers give
    // the lower polar's values at every Re.
    const Case cases[] = {
        {"one polar", {lower}, 0.4, 0.012},
        {"lower polar empty", {Polar{100000, {}}, upper}, 0.5, 0.0095},
        {"upper polar empty", {lower, Polar{200000, {}}}, 0.4, 0.012},
        {"both empty", {Polar{100000, {}}, Polar{200000, {}}}, 0, 0},
        {"equal Reynolds numbers", {lower, Polar{100000, upper.points}}, 0.4, 0.012},
        {"no polar", {}, 0, 0},
        {"one empty polar", {empty}, 0, 0},
    };
    for (const Case& c : cases) {
        ClassProfile prof(nullptr);
        fill(prof, c.polars);
        for (double Re : {1000.0, 100000.0, 150000.0, 200000.0, 1e7}) {
            prof.interpolation_ca(2, Re);
            prof.interpolation_cw(2, Re);
            EXPECT_DOUBLE_EQ(prof.ca, c.ca) << c.what << " " << Re;
            EXPECT_DOUBLE_EQ(prof.cw, c.cw) << c.what << " " << Re;
        }
    }

    // Counts out of range, an empty slot and points beyond the arrays are never read.
    ClassProfile prof(nullptr);
    fill(prof, {lower, upper});
    prof.Polare[0]->n_points = 1000;
    // No result of the next two calls is checked; they only have to return.
    prof.n_res = 9;
    prof.interpolation_ca(2, 150000);
    prof.interpolation_cw(50, 1e9);
    // A negative polar count gives 0.
    prof.n_res = -1;
    prof.interpolation_ca(2, 150000);
    EXPECT_EQ(prof.ca, 0);
    prof.n_res = 2;
    // An emptied slot is passed over like an empty polar, leaving polar 0's 0.4.
    prof.Polare[1].reset();
    prof.Polare[0]->n_points = 3;
    prof.interpolation_ca(2, 150000);
    EXPECT_DOUBLE_EQ(prof.ca, 0.4);
    // Values outside the formulas' limits give what the formulas give, without a crash.
    fill(prof, {lower, upper});
    // At 0 degrees the lower polar's drag is -1 + |sin 0| = -1, whose logarithm is NaN, and the
    // NaN runs through to cw.
    prof.Polare[0]->cw[0] = -1;
    prof.interpolation_cw(0, 150000);
    EXPECT_TRUE(std::isnan(prof.cw));
}

} // namespace
