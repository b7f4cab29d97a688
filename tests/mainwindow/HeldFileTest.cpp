// A database file that another program holds locked past the wait for it (a
// database browser with changes not written): what was not stored is told once,
// in words, and the main window shows no speed of rotation as in force that the
// file does not hold.
#include "HeldElsewhere.h"
#include "MainWindowTestSupport.h"
#include "ShortWaits.h"
#include "TestSupport.h"
#include "charts/ClassDiaCanvas.h"
#include "platform/ChangeEvents.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace MainWindowTest;

namespace {

const QString kHeld = QStringLiteral(": the database \"Props.rpd\" is in use by another program, which holds it "
                                     "locked. Try again once that program has finished with it.");

struct HeldFile : ::testing::Test {
    void SetUp() override
    {
        SetUpGlobals();
        data.Fill([this](ClassDB* db) {
            bravo = AddPropeller(db, QStringLiteral("Bravo"), AddAirfoil(db, QStringLiteral("Foil")), 8000);
        });
        w = OpenWindow(data, bravo);
        ASSERT_TRUE(w);
        // The full check reads no more: the other program's lock comes after it.
        w->db->FinishFullCheck();
    }

    void typeRpm(const QString& text)
    {
        w->EditF_n->selectAll();
        QTest::keyClicks(w->EditF_n, text);
        QTest::keyClick(w->EditF_n, Qt::Key_Return);
    }

    void dragUp(int pixels)
    {
        QTest::mousePress(w->canv, Qt::LeftButton, {}, QPoint(400, 200));
        for (int y = 199; y >= 200 - pixels; --y) {
            QMouseEvent move(QEvent::MouseMove, QPointF(400, y), w->canv->mapToGlobal(QPointF(400, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w->canv, &move);
        }
        QTest::mouseRelease(w->canv, Qt::LeftButton, {}, QPoint(400, 200 - pixels));
    }

    static QStringList messages() { return TestSupport::Prompts().Messages(); }

    Database data;
    int32_t bravo = 0;
    MainWindow* w = nullptr;
};

} // namespace

// Typed with Return or dragged, a speed the file does not take is told once (a
// drag of many steps too), and the propeller is computed at the speed the file
// holds, read as it stands or, where the other program keeps readers out too, as
// the window last read it. Once the other program is done, a speed is stored.
TEST_F(HeldFile, ASpeedTheFileDoesNotTakeIsToldOnceAndNotShownAsInForce)
{
    const ShortWaits waits;
    for (const char* begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        // Kept out, the window cannot read the propeller's name either.
        const bool readersIn = QByteArray(begin).endsWith("IMMEDIATE");
        const QString told = QStringLiteral("The speed of rotation of the propeller%1 was not saved")
                                 .arg(readersIn ? QStringLiteral(" \"Bravo\"") : QString())
            + kHeld;
        for (const bool dragged : {false, true}) {
            SCOPED_TRACE(std::string(begin) + (dragged ? ", dragged" : ", typed"));
            TestSupport::Prompts().shown.clear();
            HeldElsewhere other(data.path, begin);
            ASSERT_TRUE(other.Holds());
            if (dragged) {
                dragUp(10);
                EXPECT_EQ(w->results.rpm, 8500);
                EXPECT_TRUE(messages().isEmpty());
                EXPECT_TRUE(QTest::qWaitFor([] { return !messages().isEmpty(); }, 3000));
            } else {
                typeRpm(QStringLiteral("9000"));
            }
            EXPECT_EQ(messages(), QStringList(told));
            EXPECT_EQ(w->EditF_n->text(), QStringLiteral("8000"));
            EXPECT_EQ(w->prop->lastrpm, 8000);
            EXPECT_EQ(w->results.rpm, 8000);
            other.Release();
            EXPECT_EQ(ReadRpm(data.path, bravo), 8000);
        }
    }
    TestSupport::Prompts().shown.clear();
    typeRpm(QStringLiteral("9000"));
    EXPECT_EQ(ReadRpm(data.path, bravo), 9000);
    EXPECT_EQ(w->results.rpm, 9000);
    EXPECT_TRUE(messages().isEmpty());
}
