/*
 * Tests CalculatePerformance, the propeller performance sweep, on ClassProp records built in
 * memory from polars, station chords and angles, diameter and rpm. The results are checked against
 * fixed reference values, and a record loaded from a database file must give the same bits.
 * Further tests cover the start speed and step rules, the 300-point cap, an empty result when the
 * first point has no thrust or an input is unusable, single-polar airfoils, the 21-pass limit of
 * the induced-angle iteration, and counts that are out of range. referenceSweep restates the
 * sweep's formulas on its own, and sameBits compares two results bit for bit. Before each test the
 * fixture fills the global Globals::rR with r/R 0.0 … 1.0, which both the program's sweep and
 * referenceSweep read.
 */
#include "TestSupport.h"
#include "mainwindow/PerformanceCalculation.h"
#include "model/ClassDB.h"
#include "model/ClassProp.h"
#include "model/Globals.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

// One polar row: angle of attack in degrees, lift coefficient ca and drag coefficient cw.
struct Point {
    double alpha, ca, cw;
};
// A Reynolds number and its rows, in the order they are copied into the record's slots.
struct Polar {
    double re;
    std::vector<Point> points;
};

// The two polars of the interpolation's worked example.
const std::vector<Polar> kWorkedExample = {
    {100000, {{0, 0.2, 0.010}, {4, 0.6, 0.014}, {8, 1.0, 0.020}}},
    {200000, {{0, 0.3, 0.008}, {4, 0.7, 0.011}, {8, 1.1, 0.016}}},
};

// A plain airfoil: lift rising with angle over a wide range, drag a parabola.
const std::vector<Polar> kPlain = {
    {50000, {{-10, -0.6, 0.03}, {0, 0.3, 0.01}, {10, 1.2, 0.03}, {20, 1.0, 0.12}}},
    {200000, {{-10, -0.5, 0.025}, {0, 0.35, 0.008}, {10, 1.3, 0.025}, {20, 1.1, 0.1}}},
};

// Copies polars into slots 0…n−1 of prof and sets n_res and each polar's n_points. The counts must
// fit the record's arrays. db is null for records that live only in memory; the database test
// passes its own so that Polare2DB can store the polars later.
void fillAirfoil(ClassProfile& prof, const std::vector<Polar>& polars, ClassDB* db = nullptr)
{
    prof.n_res = int32_t(polars.size());
    for (std::size_t k = 0; k < polars.size(); ++k) {
        prof.re[k] = polars[k].re;
        // The new ClassPolare replaces whatever the slot held before.
        prof.Polare[k] = std::make_unique<ClassPolare>(db);
        prof.Polare[k]->n_points = int32_t(polars[k].points.size());
        for (std::size_t j = 0; j < polars[k].points.size(); ++j) {
            prof.Polare[k]->alpha[j] = polars[k].points[j].alpha;
            prof.Polare[k]->ca[j] = polars[k].points[j].ca;
            prof.Polare[k]->cw[j] = polars[k].points[j].cw;
        }
    }
}

// Stations r/R = 0.2 ... 1.0 (entries 2 ... 10).
void fillStations(ClassProp& prop, const std::array<double, 9>& chords, const std::array<double, 9>& angles)
{
    // i + 2 maps chords[0] to entry 2, which is r/R 0.2. Entries 0 and 1 keep what the ClassProp
    // constructor gave them. The sweep integrates stations 2 … 9, so entry 10 (the tip) is filled
    // but never looked up.
    for (std::size_t i = 0; i < 9; ++i) {
        prop.otr[i + 2] = chords[i];
        prop.beta_u[i + 2] = angles[i];
    }
}

// The propeller of the reference values: 254 mm, two blades, 8000 rpm.
void fillReferenceProp(ClassProp& prop)
{
    // A nonzero id is needed, because the guard test shows that id 0 ("not stored") gives no
    // result.
    prop.id = 1;
    prop.Dia = 254;
    prop.Radius = 127;
    prop.Blattzahl = 2;
    prop.tau = 0;
    prop.tf = 1;
    prop.lastrpm = 8000;
    // The angles fall from 38° at the root to 12° at the tip; MatchesTheReferenceValues expects
    // HD[7] = 0.7571558884235198 from them.
    fillStations(prop, {0.14, 0.15, 0.15, 0.14, 0.13, 0.12, 0.10, 0.08, 0.06}, {38, 33, 28, 24, 21, 19, 17, 15, 12});
}

// Blade angle at every station for which calc_beta gives the pitch ratio hd at 0.7 R.
double angleForPitchRatio(double hd)
{
    // Worked example: hd 0.8 gives 0.8 / (0.7·π) = 0.3638, atan = 0.3492 rad, × 57.3 ≈ 20.0°.
    // StartSpeedAndStep checks that calc_beta gives hd back at HD[7] to 1e-12.
    return 57.3 * std::atan(hd / (0.7 * 3.141592653589793));
}

class PerformanceCalculation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Index i is station i, so rR[10] = 1.0. Every sweep reads this global, so it has to be
        // set before any test runs.
        for (int i = 0; i <= 10; ++i)
            Globals::rR[std::size_t(i)] = i / 10.0;
    }
};

// The thirteen result arrays in one fixed order, so that sameBits and the 300-point test can walk
// them together.
std::vector<const PerformanceResults::Array*> arraysOf(const PerformanceResults& r)
{
    return {&r.J, &r.ks, &r.kp, &r.ks2, &r.kp1, &r.eta, &r.S, &r.vl, &r.P, &r.Re07, &r.ks1, &r.kp2, &r.etaid};
}

// Compares every entry up to Size, not just the first count, so the point that ended the sweep and
// the zeros after it must match too. Because memcmp compares bits, +0 and −0 differ, and a NaN
// matches only a NaN with the same bits.
bool sameBits(const PerformanceResults& a, const PerformanceResults& b)
{
    if (a.count != b.count || a.rpm != b.rpm)
        return false;
    const auto x = arraysOf(a);
    const auto y = arraysOf(b);
    for (std::size_t k = 0; k < x.size(); ++k)
        if (std::memcmp(x[k]->data(), y[k]->data(), sizeof(double) * PerformanceResults::Size) != 0)
            return false;
    return true;
}

void expectRelative(double actual, double expected, const char* what, int point)
{
    // The tolerance is relative: an expected 6.98576721766254 allows ±7e-12. An expected 0 allows
    // no difference at all.
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-12) << what << " of point " << point;
}

} // namespace

TEST_F(PerformanceCalculation, MatchesTheReferenceValues)
{
    ClassProp prop(nullptr);
    fillAirfoil(prop.prof, kWorkedExample);
    fillReferenceProp(prop);
    // 1.225 is the air density rho.
    const PerformanceResults r = CalculatePerformance(prop, 1.225);

    // Worked example: v starts at 0.05·0.254·8000/60 = 1.6933 m/s, J = 60v/(nD) = 0.05. The step
    // is Round(0.75716·0.00625·8000·0.254) / 10 = Round(9.616) / 10 = 1.0, so point 42 is at
    // 43.6933 m/s.
    EXPECT_EQ(r.count, 43);
    EXPECT_EQ(r.rpm, 8000);
    expectRelative(prop.HD[7], 0.7571558884235198, "HD(7)", 7);

    struct Expected {
        int c;
        double J, vl, ks, kp, eta, S, P, Re07;
    };
    const Expected points[] = {
        {0, 0.05, 1.69333333333333, 0.0770665080942487, 0.0352592495975208, 0.109285519365772, 6.98576721766254,
         108.24153609028, 77696},
        {1, 0.0795275590551181, 2.69333333333333, 0.0771372804426413, 0.035297169804654, 0.173796926487418,
         6.9921824447637, 108.35794643695, 77727},
        {42, 1.29015748031496, 43.6933333333333, 0.000593814628033616, 0.069002323984778, 0.0111027330680489,
         0.0538268939967099, 211.828601775937, 90057},
    };
    for (const Expected& e : points) {
        const std::size_t c = std::size_t(e.c);
        // The expected values carry 15 significant digits.
        EXPECT_NEAR(r.J[c], e.J, std::fabs(e.J) * 1e-12) << e.c;
        EXPECT_NEAR(r.vl[c], e.vl, std::fabs(e.vl) * 1e-12) << e.c;
        expectRelative(r.ks[c], e.ks, "ks", e.c);
        expectRelative(r.kp[c], e.kp, "kp", e.c);
        expectRelative(r.eta[c], e.eta, "eta", e.c);
        expectRelative(r.S[c], e.S, "S", e.c);
        expectRelative(r.P[c], e.P, "P", e.c);
        EXPECT_EQ(r.Re07[c], e.Re07) << e.c;
    }
    expectRelative(r.ks1[0], 0.078236209100764, "ks1", 0);
    expectRelative(r.ks2[0], 0.00116970100651521, "ks2", 0);
    expectRelative(r.kp1[0], 0.020947597811266, "kp1", 0);
    expectRelative(r.kp2[0], 0.0143116517862548, "kp2", 0);
    expectRelative(r.etaid[0], 0.186742675235743, "etaid", 0);
    expectRelative(r.etaid[42], 0.982375415856837, "etaid", 42);

    // Every point of the result has thrust; the point that ended the sweep is kept
    // after them; the parts add up as written.
    for (int c = 0; c < r.count; ++c) {
        const std::size_t i = std::size_t(c);
        EXPECT_GT(r.ks[i], 0) << c;
        // EXPECT_EQ on doubles: ks must be computed exactly as ks1 − ks2, and kp as kp1 + kp2,
        // from the stored parts.
        EXPECT_EQ(r.ks[i], r.ks1[i] - r.ks2[i]) << c;
        EXPECT_EQ(r.kp[i], r.kp1[i] + r.kp2[i]) << c;
        // Re07 is rounded to a whole number.
        EXPECT_EQ(r.Re07[i], std::round(r.Re07[i])) << c;
        if (c > 0) {
            // The step is added once per point, so each speed is exactly the one before plus 1.0.
            EXPECT_EQ(r.vl[i], r.vl[i - 1] + 1.0) << c;
        }
    }
    // Entry 43 holds the point that ended the sweep: no thrust, one step on. Entry 44 stays zero,
    // since nothing is written past that point.
    EXPECT_LE(r.ks[43], 0);
    EXPECT_EQ(r.vl[43], r.vl[42] + 1.0);
    EXPECT_EQ(r.vl[44], 0);
    // The calculation shows no message.
    EXPECT_TRUE(TestSupport::Prompts().shown.empty());
}

// The records as the application loads them from a database file give the same bits.
TEST_F(PerformanceCalculation, RecordsLoadedFromADatabaseGiveTheSameResults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calc.rpd"));
    ASSERT_TRUE(ClassDB().NewDB(path));
    ClassDB db;
    ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);

    ClassProp stored(&db);
    stored.prof.name = QStringLiteral("worked example");
    fillAirfoil(stored.prof, kWorkedExample, &db);
    // The airfoil is stored first so that its id exists for Polare2DB and for profil_id.
    stored.prof.Profil2DB();
    ASSERT_GT(stored.prof.id, 0);
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE(stored.prof.Polare[std::size_t(k)]->Polare2DB(stored.prof.id, stored.prof.re[std::size_t(k)]));
    fillReferenceProp(stored);
    // id 0 before Prop2DB, and a positive id is checked after it.
    stored.id = 0;
    stored.name = QStringLiteral("reference");
    stored.profil_id = stored.prof.id;
    stored.Prop2DB();
    ASSERT_GT(stored.id, 0);

    ClassProp loaded(&db);
    // DB2Prop returns the key it loaded.
    ASSERT_EQ(loaded.DB2Prop(stored.id), stored.id);
    ASSERT_EQ(loaded.prof.n_res, 2);

    ClassProp inMemory(nullptr);
    fillAirfoil(inMemory.prof, kWorkedExample);
    fillReferenceProp(inMemory);

    const PerformanceResults fromFile = CalculatePerformance(loaded, 1.225);
    EXPECT_EQ(fromFile.count, 43);
    // The loaded record and the one built in memory must give identical bits: loading changes no
    // value the sweep reads.
    EXPECT_TRUE(sameBits(fromFile, CalculatePerformance(inMemory, 1.225)));
}

TEST_F(PerformanceCalculation, StartSpeedAndStep)
{
    struct Case {
        double dia;
        int32_t rpm;
        double pitchRatio; // at 0.7 R
        double startSpeed;
        double step;
    };
    // Start speed is 0.05·D·n/60. Step is Round(HD7·0.00625·n·D) / 10. Example for the third case:
    // 0.6·0.00625·6000·0.3 = 6.75, std::round takes it away from zero to 7, so the step is 0.7.
    const Case cases[] = {
        {500, 4000, 0.8, 100.0 / 60, 1.0},         // Round(10.0) / 10
        {254, 8000, 0.7571558884235198, ((0.05 * 0.254) * 8000) / 60, 1.0}, // Round(9.616)
        {300, 6000, 0.6, 1.5, 0.7},                // Round(6.75) rounds up
        {300, 6000, 0.56, 1.5, 0.6},               // Round(6.3) rounds down
        {254, 8000, 0.1, ((0.05 * 0.254) * 8000) / 60, 0.1}, // Round(1.27): the smallest step
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.dia << " mm, " << k.rpm << " rpm, H/D " << k.pitchRatio);
        ClassProp prop(nullptr);
        fillAirfoil(prop.prof, kPlain);
        prop.id = 1;
        prop.Dia = k.dia;
        prop.Radius = k.dia / 2;
        prop.Blattzahl = 2;
        prop.lastrpm = k.rpm;
        const double angle = angleForPitchRatio(k.pitchRatio);
        fillStations(prop, {0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 0.1, 0.05},
                     {angle, angle, angle, angle, angle, angle, angle, angle, angle});
        const PerformanceResults r = CalculatePerformance(prop, 1.225);
        // More than two points are needed so that at least one step can be compared.
        ASSERT_GT(r.count, 2);
        EXPECT_NEAR(prop.HD[7], k.pitchRatio, 1e-12);
        // The first point always has J = 0.05, converted to a speed.
        EXPECT_NEAR(r.vl[0], k.startSpeed, 1e-12);
        EXPECT_NEAR(r.J[0], 0.05, 1e-15);
        // The step, a whole number of tenths, is added to each point's speed.
        for (int c = 1; c <= std::min(r.count, 299); ++c)
            EXPECT_EQ(r.vl[std::size_t(c)], r.vl[std::size_t(c) - 1] + k.step) << c;
    }
}

// The sweep written out once more from its formulas, in their order of
// evaluation and with their constants, apart from the program's code.
PerformanceResults referenceSweep(ClassProp& prop, double rho)
{
    const double pi = std::numbers::pi;
    PerformanceResults r;
    r.rpm = prop.lastrpm;
    const double B = prop.Blattzahl;
    const double n = prop.lastrpm;
    // calc_beta must run before HD[7] and beta are read below.
    prop.calc_beta();
    const double D = prop.Dia / 1000;
    const double R = prop.Radius / 1000;
    double v = ((0.05 * D) * n) / 60;
    // Worked example: 90 mm at 1000 rpm with the reference angles gives 0.757·0.00625·1000·0.09 =
    // 0.426, which rounds to 0, so the step becomes 0.1.
    double dv = std::round(((prop.HD[7] * 0.00625) * n) * D) / 10;
    if (dv == 0)
        dv = 0.1;
    ClassProfile& prof = prop.prof;
    // At most 300 points, entries 0 … 299. count advances only after a point with thrust.
    while (r.count <= 299) {
        const std::size_t c = std::size_t(r.count);
        r.vl[c] = v;
        const double omega = (n * pi) / 30;
        // lambda = v/(ωR), so J = λπ = 60v/(nD).
        const double lambda = (v / omega) / R;
        double W[10], Re[10], k[10], sigma[10], phi0[10], F[10], fT[10], fP[10], alpha[10], delta[10];
        double TL[10], TD[10], PL[10], PD[10];
        for (std::size_t i = 2; i <= 9; ++i) {
            const double x = Globals::rR[i];
            W[i] = std::sqrt(v * v + ((((omega * omega) * x) * x) * R) * R);
            Re[i] = (((W[i] * prop.t[i]) * rho) / 0.0000179) / 1000;
            k[i] = lambda / x;
            sigma[i] = (((B * prop.tr[i]) / 2) / pi) / x;
            phi0[i] = std::atan(k[i]);
            // This is Prandtl's tip-loss factor. At x = 1, f is 0 and F is 0; dividing by F in the
            // iteration is why station 10 is left out.
            const double f = (((B / 2) * std::sqrt(lambda * lambda + 1)) / lambda) * (1 - x);
            F[i] = (std::acos(std::exp(-f)) * 2) / pi;
            fT[i] = ((sigma[i] * 7.751569170074954) * x) * (lambda * lambda + x * x);
            fP[i] = (((sigma[i] * 24.352272758500604) * x) * x) * (lambda * lambda + x * x);
        }
        for (std::size_t i = 2; i <= 9; ++i) {
            double d = 0, dNew = 0, a = 0;
            for (int pass = 1;; ++pass) {
                // Each pass averages the previous estimate with the new one. The first pass has
                // both at 0, so it starts from α = β − φ0.
                d = (d + dNew) / 2;
                a = (prop.beta[i] - phi0[i] * 57.3) - d;
                prof.interpolation_ca(a, Re[i]);
                // The positive root of the quadratic for the induced angle, in radians. It is
                // converted to degrees on the next line.
                dNew = ((-k[i]) + std::sqrt(k[i] * k[i] + ((sigma[i] * prof.ca) / F[i]) / std::cos(phi0[i]))) / 2;
                dNew = dNew * 57.3;
                // After the 21st pass, one last average is taken and the loop stops. So a station
                // makes at most 21 lift look-ups here.
                if (pass > 20) {
                    d = (d + dNew) / 2;
                    break;
                }
                // Settled when two estimates differ by less than 0.01°.
                if (std::fabs(dNew - d) < 0.01)
                    break;
            }
            alpha[i] = a;
            delta[i] = d;
        }
        for (std::size_t i = 2; i <= 9; ++i) {
            // Each point makes one more lift look-up and one drag look-up per station, at the
            // settled angle.
            prof.interpolation_ca(alpha[i], Re[i]);
            prof.interpolation_cw(alpha[i], Re[i]);
            const double phi = phi0[i] + delta[i] / 57.3;
            TL[i] = (fT[i] * prof.ca) * std::cos(phi);
            TD[i] = (fT[i] * prof.cw) * std::sin(phi);
            PL[i] = (fP[i] * prof.ca) * std::sin(phi);
            PD[i] = (fP[i] * prof.cw) * std::cos(phi);
        }
        const auto sum = [](const double* y) {
            // Simpson's rule with step 0.1 over r/R 0.2 … 1.0. The weights are h/3, 2h/3 and 4h/3,
            // rounded to four places. The tip term is left out because F is 0 there.
            return (0.0333 * y[2] + ((y[4] + y[6]) + y[8]) * 0.0667) + (((y[3] + y[5]) + y[7]) + y[9]) * 0.1333;
        };
        r.ks1[c] = sum(TL);
        r.ks2[c] = sum(TD);
        r.kp1[c] = sum(PL);
        r.kp2[c] = sum(PD);
        r.ks[c] = r.ks1[c] - r.ks2[c];
        r.kp[c] = r.kp1[c] + r.kp2[c];
        r.J[c] = lambda * pi;
        r.S[c] = ((((((rho / 60) / 60) * n) * n) * D) * D) * D * D * r.ks[c];
        // etaid uses only the lift parts, without drag.
        r.etaid[c] = (r.ks1[c] / r.kp1[c]) * r.J[c];
        r.eta[c] = (r.ks[c] / r.kp[c]) * r.J[c];
        r.P[c] = (((rho / 60) / 60) / 60) * n * n * n * D * D * D * D * D * r.kp[c];
        r.Re07[c] = std::round((((prop.t[7] * W[7]) * rho) / 0.0000179) / 1000);
        // !(ks > 0) also stops on NaN. The break comes before count advances, so this point stays
        // stored just past count.
        if (!(r.ks[c] > 0))
            break;
        v = v + dv;
        r.count = int32_t(c) + 1;
    }
    return r;
}

// A step that rounds to 0 (a 90 mm propeller at 1000 rpm: Round(0.43) = 0) would
// give every point the first speed; it is 0.1 m/s, the smallest step the rounding
// gives otherwise. Every other step, and every number, stays as it was.
TEST_F(PerformanceCalculation, AStepRoundingToZeroIsATenth)
{
    struct Case {
        const char* name;
        double dia;
        int32_t rpm;
        double pitchRatio; // at 0.7 R; 0 keeps the reference propeller's blade angles
        double step;
    };
    // Example for the second case: 0.5·0.00625·1000·0.1 = 0.3125, which rounds to 0, so the step
    // becomes 0.1.
    const Case cases[] = {
        {"90 mm at 1000 rpm", 90, 1000, 0, 0.1},          // Round(0.426)
        {"100 mm at 1000 rpm, H/D 0.5", 100, 1000, 0.5, 0.1}, // Round(0.3125)
        {"254 mm at 8000 rpm", 254, 8000, 0, 1.0},        // Round(9.616)
        {"254 mm at 8000 rpm, H/D 0.1", 254, 8000, 0.1, 0.1}, // Round(1.27)
        {"300 mm at 6000 rpm, H/D 0.6", 300, 6000, 0.6, 0.7}, // Round(6.75)
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Two identical records, because the sweep runs calc_beta on the record it is given. Each
        // sweep gets its own.
        ClassProp props[2] = {ClassProp(nullptr), ClassProp(nullptr)};
        for (ClassProp& prop : props) {
            fillAirfoil(prop.prof, kPlain);
            fillReferenceProp(prop);
            prop.Dia = k.dia;
            prop.Radius = k.dia / 2;
            prop.lastrpm = k.rpm;
            // A pitchRatio of 0 keeps the reference angles from fillReferenceProp.
            if (k.pitchRatio > 0) {
                const double angle = angleForPitchRatio(k.pitchRatio);
                fillStations(prop, {0.14, 0.15, 0.15, 0.14, 0.13, 0.12, 0.10, 0.08, 0.06},
                             {angle, angle, angle, angle, angle, angle, angle, angle, angle});
            }
        }
        const PerformanceResults r = CalculatePerformance(props[0], 1.225);
        ASSERT_GT(r.count, 1);
        EXPECT_EQ(r.vl[1], r.vl[0] + k.step);
        // Bit equality with referenceSweep shows that only the zero step was changed.
        EXPECT_TRUE(sameBits(r, referenceSweep(props[1], 1.225)));
    }
}

// Thrust all the way: a step of 0.1 m/s (a flat station 7 sets it) over blades
// pitched for far higher speeds.
TEST_F(PerformanceCalculation, ThrustThatNeverEndsStopsAt300Points)
{
    ClassProp prop(nullptr);
    fillAirfoil(prop.prof, kPlain);
    fillReferenceProp(prop);
    // Station 7 is set to 3°, so HD[7] = 0.7π·tan(3/57.3) ≈ 0.115. The step is
    // Round(0.115·0.00625·8000·0.254) = Round(1.46) = 1, giving 0.1.
    fillStations(prop, {0.14, 0.15, 0.15, 0.14, 0.13, 0.12, 0.10, 0.08, 0.06}, {40, 40, 40, 40, 40, 3, 40, 40, 40});
    const PerformanceResults r = CalculatePerformance(prop, 1.225);
    ASSERT_EQ(r.count, 300);
    EXPECT_NEAR(r.vl[1] - r.vl[0], 0.1, 1e-12);
    EXPECT_GT(r.ks[299], 0);
    for (const PerformanceResults::Array* a : arraysOf(r))
        EXPECT_EQ((*a)[300], 0);
}

TEST_F(PerformanceCalculation, NoThrustAtTheFirstPointGivesNoResult)
{
    struct Case {
        const char* name;
        double angle;
        double lift; // replaces every lift value when not zero
    };
    const Case cases[] = {
        {"blades set against the flow", -15, 0},
        {"lift not a number", 20, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClassProp prop(nullptr);
        fillAirfoil(prop.prof, kPlain);
        // When lift is 0, the polars are kept as they are.
        if (k.lift != 0)
            for (int p = 0; p < 2; ++p)
                prop.prof.Polare[std::size_t(p)]->ca.fill(k.lift);
        fillReferenceProp(prop);
        fillStations(prop, {0.14, 0.15, 0.15, 0.14, 0.13, 0.12, 0.10, 0.08, 0.06},
                     {k.angle, k.angle, k.angle, k.angle, k.angle, k.angle, k.angle, k.angle, k.angle});
        const PerformanceResults r = CalculatePerformance(prop, 1.225);
        EXPECT_EQ(r.count, 0);
        // Entry 0 holds the point that ended the sweep.
        EXPECT_FALSE(r.ks[0] > 0);
        // Entry 0 keeps the first point's speed even though count is 0.
        EXPECT_NEAR(r.vl[0], ((0.05 * 0.254) * 8000) / 60, 1e-12);
        EXPECT_NEAR(r.J[0], 0.05, 1e-15);
        EXPECT_EQ(r.vl[1], 0);
    }
}

// Nothing to compute: no result, no message, and the derived geometry untouched.
TEST_F(PerformanceCalculation, GuardGivesNoResultAndLeavesThePropellerAlone)
{
    struct Case {
        const char* name;
        // rho is passed by reference so that a case can change the density as well as the record.
        void (*change)(ClassProp&, double& rho);
    };
    const Case cases[] = {
        {"not stored", [](ClassProp& p, double&) { p.id = 0; }},
        {"no polars", [](ClassProp& p, double&) { p.prof.n_res = 0; }},
        {"first polar without points", [](ClassProp& p, double&) { p.prof.Polare[0]->n_points = 0; }},
        {"first polar missing", [](ClassProp& p, double&) { p.prof.Polare[0].reset(); }},
        {"rpm 0", [](ClassProp& p, double&) { p.lastrpm = 0; }},
        {"rpm negative", [](ClassProp& p, double&) { p.lastrpm = -6000; }},
        {"diameter 0", [](ClassProp& p, double&) { p.Dia = 0; }},
        {"diameter negative", [](ClassProp& p, double&) { p.Dia = -254; }},
        {"diameter not a number", [](ClassProp& p, double&) { p.Dia = std::nan(""); }},
        {"radius 0", [](ClassProp& p, double&) { p.Radius = 0; }},
        {"density 0", [](ClassProp&, double& rho) { rho = 0; }},
        {"density negative", [](ClassProp&, double& rho) { rho = -1.225; }},
        {"density not a number", [](ClassProp&, double& rho) { rho = std::nan(""); }},
        {"no blades", [](ClassProp& p, double&) { p.Blattzahl = 0; }},
        {"blades negative", [](ClassProp& p, double&) { p.Blattzahl = -2; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClassProp prop(nullptr);
        fillAirfoil(prop.prof, kWorkedExample);
        fillReferenceProp(prop);
        // Sentinels of −1 show whether calc_beta ran: it would overwrite beta and HD.
        prop.beta.fill(-1);
        prop.HD.fill(-1);
        double rho = 1.225;
        k.change(prop, rho);
        // PerformanceLookups counts lift and drag look-ups per station. Zero look-ups at station 7
        // show that the sweep did not start.
        PerformanceLookups lookups;
        const PerformanceResults r = CalculatePerformance(prop, rho, lookups);
        EXPECT_EQ(r.count, 0);
        EXPECT_EQ(r.vl[0], 0);
        EXPECT_EQ(r.ks[0], 0);
        EXPECT_EQ(prop.beta[7], -1); // calc_beta did not run
        EXPECT_EQ(prop.HD[7], -1);
        EXPECT_EQ(lookups.lift[7], 0);
    }
    EXPECT_TRUE(TestSupport::Prompts().shown.empty());
}

// The interpolation keeps one polar's values at every Reynolds number; two equal
// polars give the same to rounding.
TEST_F(PerformanceCalculation, ASinglePolarAirfoilComputesWithThatPolar)
{
    ClassProp single(nullptr);
    fillAirfoil(single.prof, {kPlain[1]});
    fillReferenceProp(single);
    ClassProp twice(nullptr);
    // Identical points at two Reynolds numbers: any interpolation between them gives those points
    // back.
    fillAirfoil(twice.prof, {{50000, kPlain[1].points}, {400000, kPlain[1].points}});
    fillReferenceProp(twice);

    const PerformanceResults a = CalculatePerformance(single, 1.225);
    const PerformanceResults b = CalculatePerformance(twice, 1.225);
    ASSERT_GT(a.count, 10);
    EXPECT_EQ(a.count, b.count);
    for (int c = 0; c < a.count; ++c) {
        const std::size_t i = std::size_t(c);
        // A relative tolerance of 1e-9 allows for rounding in the interpolation.
        EXPECT_NEAR(a.ks[i], b.ks[i], 1e-9 * std::fabs(b.ks[i])) << c;
        EXPECT_NEAR(a.kp[i], b.kp[i], 1e-9 * std::fabs(b.kp[i])) << c;
    }
}

// Lift rising by 1.5 within a millionth of a degree at 2 degrees: station 5's
// induced angle jumps back and forth across it and never settles, while the other
// stations sit in the flat part and settle. The speed changes little over the
// sweep (0.1 m/s steps from 66.7 m/s), so station 5 meets the jump at every point.
TEST_F(PerformanceCalculation, AStationThatNeverSettlesStopsAfter21Passes)
{
    ClassProp prop(nullptr);
    // Lift jumps from 0.5 to 2.0 between 2° and 2.000001°.
    fillAirfoil(prop.prof, {{100000, {{-20, 0.5, 0.01}, {2, 0.5, 0.01}, {2.000001, 2.0, 0.01}, {30, 2.0, 0.01}}}});
    prop.id = 1;
    prop.Dia = 1000;
    prop.Radius = 500;
    prop.Blattzahl = 2;
    // Worked example: 0.002·0.00625·80000·1.0 = 1, which rounds to 1, so the step is 0.1. The
    // start speed is 0.05·1·80000/60 = 66.7 m/s.
    prop.lastrpm = 80000; // with H/D 0.002 at 0.7 R the step is Round(1) / 10
    const double flat = angleForPitchRatio(0.002);
    // Station 5 meets the jump at an induced angle of 6.8 degrees, between the
    // angles that the low lift and the high lift induce.
    const double phi0 = std::atan((0.05 / 3.141592653589793) / 0.5) * 57.3;
    // Station 5's angle is set so that an induced angle of 6.8° puts its angle of attack right at
    // the jump.
    fillStations(prop, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
                 {flat, flat, flat, 2 + phi0 + 6.8, flat, flat, flat, flat, flat});
    PerformanceLookups lookups;
    const PerformanceResults r = CalculatePerformance(prop, 1.225, lookups);
    ASSERT_EQ(r.count, 300);
    EXPECT_EQ(r.vl[299], r.vl[298] + 0.1);
    // 21 passes and one final look-up per point; drag once per point.
    EXPECT_EQ(lookups.lift[5], 300 * 22);
    EXPECT_EQ(lookups.drag[5], 300);
    for (int i = 2; i <= 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lookups.drag[std::size_t(i)], 300);
        if (i != 5) { // settled before the limit
            // A station that settles needs fewer than 21 lift look-ups per point on average.
            EXPECT_LT(lookups.lift[std::size_t(i)], 300 * 21);
        }
    }
    // Station 10 is never looked up.
    EXPECT_EQ(lookups.lift[10], 0);
    EXPECT_TRUE(std::isfinite(r.ks[299]));
}

// Counts beyond the record's slots (as a damaged file could hold) read nothing
// outside them.
TEST_F(PerformanceCalculation, CountsBeyondTheRecordStayInside)
{
    ClassProp prop(nullptr);
    fillAirfoil(prop.prof, kPlain);
    fillReferenceProp(prop);
    // 40 polars, 500 points and −3 points go past the record's slots or below zero. count must
    // still stay within 0 … 300.
    prop.prof.n_res = 40;
    prop.prof.Polare[0]->n_points = 500;
    prop.prof.Polare[1]->n_points = -3;
    const PerformanceResults r = CalculatePerformance(prop, 1.225);
    EXPECT_GE(r.count, 0);
    EXPECT_LE(r.count, 300);
}
