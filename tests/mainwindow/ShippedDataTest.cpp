#include "TestSupport.h"
#include "app/ShippedDatabase.h"
#include "mainwindow/FolderImport.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/PerformanceCalculation.h"
#include "model/ClassDB.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/Globals.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>

// The airfoils and propellers that ship with the program, in the database that
// the build makes of them.

namespace {

std::vector<int32_t> keys(ClassDB& db, const QString& table)
{
    std::vector<int32_t> ids;
    auto rows = db.Select(QStringLiteral("select myid from ") + table + QStringLiteral(" order by myid"));
    if (rows)
        for (RecordSet set = *rows; !set.Eof(); set.MoveNext())
            ids.push_back(set.IdxField(1).IntegerValue());
    return ids;
}

int filesIn(const QString& folder, FolderImport::Kind kind)
{
    return int(FolderImport::MatchingFiles(QDir(QStringLiteral(HARNVELD_SHIPPED_DATA)).filePath(folder), kind).size());
}

class ShippedData : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i <= 10; ++i)
            Globals::rR[std::size_t(i)] = i / 10.0;
        const QString path = dir_.filePath(QStringLiteral("HarnveldData.rpd"));
        QString error;
        ASSERT_EQ(ShippedDatabase::Build(QStringLiteral(HARNVELD_SHIPPED_DATA), path, &error),
                  ShippedDatabase::Result::Built)
            << error.toStdString();
        ASSERT_EQ(db_.OpenDB(path), ClassDB::Opened);
    }

    QString path() const { return dir_.filePath(QStringLiteral("HarnveldData.rpd")); }

    QTemporaryDir dir_;
    ClassDB db_;
};

} // namespace

TEST_F(ShippedData, EveryAirfoilHasSixPolarsInOrderAndItsPicture)
{
    const std::vector<int32_t> airfoils = keys(db_, QStringLiteral("Profile"));
    EXPECT_GE(airfoils.size(), 8u);
    EXPECT_EQ(int(airfoils.size()), filesIn(QStringLiteral("airfoils"), FolderImport::Kind::Profiles));
    for (const int32_t id : airfoils) {
        ClassProfile prof(&db_);
        ASSERT_EQ(prof.DB2Profil(id), id);
        SCOPED_TRACE(prof.name.toStdString());
        EXPECT_FALSE(prof.name.isEmpty());
        // Where the numbers come from.
        EXPECT_FALSE(prof.Rem1.isEmpty());
        EXPECT_FALSE(prof.Rem2.isEmpty());
        EXPECT_EQ(prof.pic.size(), QSize(ClassProfile::PicWidth, ClassProfile::PicHeight));
        ASSERT_EQ(prof.n_res, ClassProfile::MaxPolars);
        // Up to a light aircraft's Reynolds numbers; from the lowest at which
        // XFOIL's solution is credible for the section, near a model propeller's.
        EXPECT_LE(prof.re[0], 250000);
        EXPECT_GE(prof.re[5], 1000000);
        for (int k = 0; k < prof.n_res; ++k) {
            SCOPED_TRACE(prof.re[std::size_t(k)]);
            if (k > 0) {
                EXPECT_GT(prof.re[std::size_t(k)], prof.re[std::size_t(k - 1)]);
            }
            const ClassPolare& polar = *prof.Polare[std::size_t(k)];
            ASSERT_GE(polar.n_points, 10);
            ASSERT_LE(polar.n_points, ClassPolare::MaxPoints);
            int top = 0;
            int least = 0;
            int cheapest = 0;
            for (int j = 0; j < polar.n_points; ++j) {
                const auto p = std::size_t(j);
                if (j > 0) {
                    EXPECT_GT(polar.alpha[p], polar.alpha[p - 1]);
                }
                // What the interpolation takes logarithms of.
                EXPECT_GT(polar.cw[p], 0);
                EXPECT_GT(polar.ca[p], -2);
                if (polar.ca[p] > polar.ca[std::size_t(top)])
                    top = j;
                if (polar.ca[p] < polar.ca[std::size_t(least)])
                    least = j;
                if (polar.cw[p] < polar.cw[std::size_t(cheapest)])
                    cheapest = j;
            }
            // Attached flow somewhere: a separated polar never gets below this.
            EXPECT_LE(polar.cw[std::size_t(cheapest)], 0.05);
            // One branch of the flow, as XFOIL follows it from 0 degrees both ways:
            // lift climbs from its least value to its greatest, never faster than
            // attached flow's slope allows but for a small step, and past either
            // end it never turns back by much; a solution from another branch (a
            // separated one carried along, a leap to the attached one) shows as a
            // turn or a leap. The program continues each polar beyond its ends
            // itself. The one leap a polar may hold is its negative stall where
            // that is the lower surface separating at the nose: below the least
            // drag, with drag leaping too.
            bool nose = false;
            for (int j = least + 1; j <= top; ++j) {
                const auto p = std::size_t(j);
                const double rise = polar.ca[p] - polar.ca[p - 1];
                EXPECT_GE(rise, -0.03) << "from " << polar.alpha[p - 1] << " to " << polar.alpha[p] << " deg";
                const bool leap = rise > 0.1 + 0.12 * (polar.alpha[p] - polar.alpha[p - 1]);
                if (leap && !nose && j <= cheapest && polar.cw[p - 1] > 1.6 * polar.cw[p]) {
                    nose = true;
                    continue;
                }
                EXPECT_FALSE(leap) << "lift " << polar.ca[p - 1] << " to " << polar.ca[p] << " from "
                                   << polar.alpha[p - 1] << " to " << polar.alpha[p] << " deg";
            }
            double trough = polar.ca[std::size_t(top)];
            for (int j = top + 1; j < polar.n_points; ++j) {
                const auto p = std::size_t(j);
                EXPECT_LE(polar.ca[p], trough + 0.05) << "past the stall, at " << polar.alpha[p] << " deg";
                trough = std::min(trough, polar.ca[p]);
            }
            double crest = polar.ca[std::size_t(least)];
            for (int j = least - 1; j >= 0; --j) {
                const auto p = std::size_t(j);
                EXPECT_GE(polar.ca[p], crest - 0.05) << "below the negative stall, at " << polar.alpha[p] << " deg";
                crest = std::max(crest, polar.ca[p]);
            }
            // Up to the stall drag grows smoothly from its least value.
            for (int j = cheapest + 1; j <= top; ++j) {
                const auto p = std::size_t(j);
                EXPECT_LE(std::max(polar.cw[p] / polar.cw[p - 1], polar.cw[p - 1] / polar.cw[p]), 1.6)
                    << "from " << polar.alpha[p - 1] << " to " << polar.alpha[p] << " deg";
            }
            // A blade's working range: from below 0 degrees to past the stall.
            EXPECT_LT(polar.alpha[0], 0);
            EXPECT_GE(polar.alpha[std::size_t(top)], 5);
            EXPECT_LT(top, polar.n_points - 1);
        }
    }
}

// Below a polar's first point the calculation holds that point's lift, turned
// with the cosine of the distance: a polar that began at positive lift would give
// a section lift at every angle below it.
TEST_F(ShippedData, EveryPolarBeginsAtNoLift)
{
    for (const int32_t id : keys(db_, QStringLiteral("Profile"))) {
        ClassProfile prof(&db_);
        ASSERT_EQ(prof.DB2Profil(id), id);
        SCOPED_TRACE(prof.name.toStdString());
        for (int k = 0; k < prof.n_res; ++k) {
            const ClassPolare& polar = *prof.Polare[std::size_t(k)];
            EXPECT_LE(polar.ca[0], 0) << "at Re " << prof.re[std::size_t(k)] << ", " << polar.alpha[0] << " deg";
        }
    }
}

// Any shipped airfoil on one blade: its thrust runs out a little past the
// blade's pitch speed, not at some multiple of it.
TEST_F(ShippedData, EveryAirfoilEndsABladesThrustNearItsPitchSpeed)
{
    ClassProp prop(&db_);
    for (const int32_t id : keys(db_, QStringLiteral("Props"))) {
        ASSERT_EQ(prop.DB2Prop(id), id);
        if (prop.name.startsWith(QStringLiteral("12x8")))
            break;
    }
    ASSERT_TRUE(prop.name.startsWith(QStringLiteral("12x8")));
    const double pitchRatio = 8.0 / 12.0;
    for (const int32_t id : keys(db_, QStringLiteral("Profile"))) {
        ASSERT_EQ(prop.prof.DB2Profil(id), id);
        prop.profil_id = id;
        SCOPED_TRACE(prop.prof.name.toStdString());
        const PerformanceResults r = CalculatePerformance(prop, 1.225);
        ASSERT_GT(r.count, 0);
        EXPECT_LE(r.J[std::size_t(r.count - 1)], 1.5 * pitchRatio);
    }
}

// The help page and the README list each shipped airfoil with the Reynolds
// numbers of its polars: regenerated data must not leave them telling old ones.
TEST_F(ShippedData, TheHelpPageAndTheReadmeListEachAirfoilsReynoldsNumbers)
{
    const auto read = [](const char* path) {
        QFile f(QDir(QStringLiteral(HARNVELD_SHIPPED_DATA)).filePath(QString::fromUtf8(path)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString page = read("../src/app/HVHelp/help.html");
    const QString readme = read("../README.md");
    ASSERT_FALSE(page.isEmpty());
    ASSERT_FALSE(readme.isEmpty());
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const int32_t id : keys(db_, QStringLiteral("Profile"))) {
        ClassProfile prof(&db_);
        ASSERT_EQ(prof.DB2Profil(id), id);
        QStringList numbers;
        for (int k = 0; k < prof.n_res; ++k)
            numbers << english.toString(qlonglong(prof.re[std::size_t(k)]));
        const QString list = numbers.join(QStringLiteral(", "));
        EXPECT_TRUE(page.contains(QStringLiteral("<tr><td>%1</td><td>%2</td>").arg(prof.name, list)))
            << prof.name.toStdString() << ": " << list.toStdString();
        EXPECT_TRUE(readme.contains(QStringLiteral("| %1 | %2 |").arg(prof.name, list)))
            << prof.name.toStdString() << ": " << list.toStdString();
    }
}

TEST_F(ShippedData, EveryPropellerComputesAtItsStoredRpmWithItsAirfoil)
{
    const std::vector<int32_t> props = keys(db_, QStringLiteral("Props"));
    EXPECT_GE(props.size(), 6u);
    EXPECT_EQ(int(props.size()), filesIn(QStringLiteral("propellers"), FolderImport::Kind::Props));
    std::set<int> blades;
    double largest = 0;
    for (const int32_t id : props) {
        ClassProp prop(&db_);
        ASSERT_EQ(prop.DB2Prop(id), id);
        SCOPED_TRACE(prop.name.toStdString());
        // A short name; what it is made of is told in the help page.
        EXPECT_LE(prop.name.size(), 24);
        ASSERT_GT(prop.profil_id, 0);
        EXPECT_GE(prop.lastrpm, 1000);
        EXPECT_LE(prop.lastrpm, 80000);
        blades.insert(prop.Blattzahl);
        largest = std::max(largest, prop.Dia);

        const PerformanceResults r = CalculatePerformance(prop, 1.225);
        ASSERT_GT(r.count, 0);
        EXPECT_GT(r.S[0], 0);
        const double peak = *std::max_element(r.eta.begin(), r.eta.begin() + r.count);
        EXPECT_GE(peak, 0.4);
        EXPECT_LE(peak, 0.9);
        // A full sweep at once: from the start up to where the thrust runs out.
        EXPECT_GE(r.count, 10);
        EXPECT_LT(r.count, PerformanceResults::MaxPoints);
        // Below its airfoil's lowest polar a blade section holds that polar's
        // lift, which is not what the section does there: the blades work within
        // the polars, but for the root station.
        const double lowest = prop.prof.re[0];
        const double R = prop.Radius / 1000;
        const double omega = (prop.lastrpm * 3.14159265358979323846) / 30;
        int evaluations = 0;
        int below = 0;
        double outerLeast = lowest;
        for (int c = 0; c < r.count; ++c) {
            const double v = r.vl[std::size_t(c)];
            for (int i = 2; i <= 9; ++i) {
                const double x = i / 10.0;
                const double W = std::sqrt(v * v + ((((omega * omega) * x) * x) * R) * R);
                const double Re = (((W * prop.t[std::size_t(i)]) * 1.225) / 0.0000179) / 1000;
                ++evaluations;
                below += Re < lowest;
                if (i >= 3)
                    outerLeast = std::min(outerLeast, Re);
            }
        }
        EXPECT_GE(outerLeast, 0.85 * lowest) << "from 0.3 R out, against the lowest polar's " << lowest;
        EXPECT_LE(below, 0.15 * evaluations) << below << " of " << evaluations << " below Re " << lowest;
        // Thrust falls with flight speed at every step: a rise is a polar's kink.
        for (int c = 1; c < r.count; ++c) {
            EXPECT_LE(r.S[std::size_t(c)] - r.S[std::size_t(c - 1)], 0.005 * r.S[0])
                << "from " << r.vl[std::size_t(c - 1)] << " to " << r.vl[std::size_t(c)] << " m/s";
        }
    }
    EXPECT_TRUE(blades.count(3));
    EXPECT_GE(largest, 1500);
}

// Each shipped propeller's name shows whole in the main window's propeller list,
// in the list's own font and style.
TEST_F(ShippedData, EveryPropellerNameFitsTheMainWindowsList)
{
    auto db = std::make_unique<ClassDB>();
    ASSERT_EQ(db->OpenDB(path()), ClassDB::Opened);
    Globals::ToPrefs(QStringLiteral("rho"), QStringLiteral("1.225"));
    MainWindow* w = WindowBase::Create<MainWindow>(std::move(db));
    ASSERT_TRUE(w);
    w->show();
    QComboBox* list = w->PopupProp;
    const int names = list->count() - 2; // then the separator and "New"
    EXPECT_EQ(names, int(keys(db_, QStringLiteral("Props")).size()));
    for (int i = 0; i < names; ++i) {
        list->setCurrentIndex(i);
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        option.frame = list->hasFrame();
        option.currentText = list->currentText();
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        // The label is drawn one pixel in from each side of the field.
        EXPECT_LE(list->fontMetrics().horizontalAdvance(list->currentText()), field.width() - 2)
            << list->currentText().toStdString() << " in " << field.width() << " pixels";
    }
    w->close();
}
