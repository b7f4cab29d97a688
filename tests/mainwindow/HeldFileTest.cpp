// A database file that another program holds locked past the wait for it (a
// database browser with changes not written): what was not stored is told once,
// in words, and the main window shows no speed of rotation as in force that the
// file does not hold.
#include "HeldElsewhere.h"
#include "MainWindowTestSupport.h"
#include "ShortWaits.h"
#include "TestSupport.h"
#include "airfoileditor/AirfoilEditorTestSupport.h"
#include "airfoileditor/ProfDialog.h"
#include "charts/ClassDiaCanvas.h"
#include "platform/ChangeEvents.h"
#include "propeditor/PropControls.h"
#include "propeditor/PropDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <functional>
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
            // Polars of six points: enough for the airfoil editor to save.
            foil = AirfoilTest::AddAirfoil(db, QStringLiteral("Foil"));
            bravo = AddPropeller(db, QStringLiteral("Bravo"), foil, 8000);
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

    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Database data;
    int32_t foil = 0, bravo = 0;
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

// Every save that meets the lock (a propeller's, an airfoil's with its polars
// and picture, their deletions, a folder import) says that another program holds
// the file and what was not stored, and the file stays as it was.
TEST_F(HeldFile, EverySaveSaysAnotherProgramHoldsTheFileAndWhatWasNotStored)
{
    const ShortWaits waits;
    constexpr int kBlades = 1, kDelete = 0, kSave = 2;
    auto& p = TestSupport::Prompts();
    auto propEditor = [this] {
        w->ItemEditWindow(QStringLiteral("Props"), bravo);
        auto* e = dynamic_cast<PropDialog*>(w->PropDia.data());
        EXPECT_TRUE(e && QTest::qWaitFor([e] { return !e->inhibit; }, 2000));
        return e;
    };
    auto airfoilEditor = [this] {
        w->ItemEditWindow(QStringLiteral("Profile"), foil);
        auto* e = dynamic_cast<ProfDialog*>(w->profdia.data());
        EXPECT_TRUE(e && QTest::qWaitFor([e] { return !e->Timer1->isActive(); }, 2000));
        return e;
    };
    const QString folder = data.dir.filePath(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(TestSupport::DataPath(QStringLiteral("propeller_example.prp")),
                            folder + QStringLiteral("/x.prp")));
    const QString locked =
        QStringLiteral(": the database \"Props.rpd\" is in use by another program, which holds it locked");

    const struct {
        const char* what;
        std::function<void()> save;
        QString told;
    } saves[] = {
        {"propeller saved",
         [&] {
             PropDialog* e = propEditor();
             e->EditF[kBlades]->selectAll();
             QTest::keyClicks(e->EditF[kBlades], QStringLiteral("3"));
             QTest::keyClick(e->EditF[kBlades], Qt::Key_Return);
             p.ClickButton(QStringLiteral("Yes"));
             e->PushB_Action(kSave);
         },
         QStringLiteral("The propeller \"Bravo\" was not saved") + kHeld},
        {"propeller deleted",
         [&] {
             p.ClickButton(QStringLiteral("Delete"));
             propEditor()->PushB_Action(kDelete);
         },
         QStringLiteral("The propeller \"Bravo\" was not deleted") + kHeld},
        {"airfoil saved with its polars and picture",
         [&] {
             ProfDialog* e = airfoilEditor();
             e->box->item(0, 0)->setText(QStringLiteral("0.25"));
             p.ClickButton(QStringLiteral("Yes"));
             e->PushSave_Action();
         },
         QStringLiteral("The airfoil could not be saved") + locked},
        {"airfoil deleted",
         [&] {
             p.ClickButton(QStringLiteral("Delete"));
             airfoilEditor()->PushDelete_Action();
         },
         QStringLiteral("The airfoil could not be deleted") + locked},
        {"folder imported",
         [&] {
             p.ChooseFile(folder);
             w->_EditImportProps_Action();
             EXPECT_TRUE(QTest::qWaitFor([&] { return !p.Messages().isEmpty(); }, 5000));
         },
         QStringLiteral("0 of 1 propeller file imported.\n\nNot imported:\nx.prp: The database refused it") + locked},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.what);
        p.shown.clear();
        const QByteArray before = bytesOf(data.path);
        HeldElsewhere other(data.path);
        ASSERT_TRUE(other.Holds());
        save.save();
        ASSERT_FALSE(p.Messages().isEmpty());
        EXPECT_EQ(p.Messages().back(), save.told);
        EXPECT_EQ(p.Messages().filter(QStringLiteral("in use by another program")).size(), 1);
        EXPECT_EQ(p.PendingAnswers(), 0u);
        other.Release();
        EXPECT_TRUE(bytesOf(data.path) == before);
    }
}
