#include "MainWindowTestSupport.h"
#include "ReadOnlyFiles.h"
#include "TestSupport.h"
#include "airfoileditor/AirfoilEditorTestSupport.h"
#include "airfoileditor/ProfDialog.h"
#include "charts/MyCombo.h"
#include "platform/ChangeEvents.h"
#include "propeditor/PropControls.h"
#include "propeditor/PropDialog.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace MainWindowTest;

namespace {

const QString kToldOnce = QStringLiteral("The database \"Props.rpd\" is read-only: changes will not be stored.");

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A main window on a file it may only read: three propellers on one airfoil that
// the airfoil editor could store.
struct ReadOnlyDatabase : ::testing::Test {
    void SetUp() override
    {
        SetUpGlobals();
        data.Fill([&](ClassDB* db) {
            foil = AirfoilTest::AddAirfoil(db, QStringLiteral("A6"));
            for (int i = 1; i <= 3; ++i)
                AddPropeller(db, QStringLiteral("P%1").arg(i), foil, 5000 + 1000 * i);
        });
        before = bytesOf(data.path);
        {
            ReadOnlyFiles locked(data.path);
            w = OpenWindow(data, 1);
        }
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->db->IsReadOnly());
        w->show();
    }

    void choose(const QString& text) { ChangeEvents::SetListIndex(w->PopupProp, w->PopupProp->findText(text)); }
    QStringList messages() const { return TestSupport::Prompts().Messages(); }

    Database data;
    QByteArray before;
    int32_t foil = 0;
    QPointer<MainWindow> w;
};

} // namespace

TEST_F(ReadOnlyDatabase, IsToldOnceAtOpenAndNoDisplayTriesToWrite)
{
    for (int i = 0; i < 30; ++i)
        choose(QStringLiteral("P%1").arg(i % 3 + 1));
    EXPECT_EQ(w->prop->name, QStringLiteral("P3"));
    EXPECT_GT(w->results.count, 0);
    EXPECT_EQ(messages(), QStringList(kToldOnce));
    EXPECT_TRUE(bytesOf(data.path) == before);
}

TEST_F(ReadOnlyDatabase, TheEditorsOfferNoSaveAndRefuseToDelete)
{
    TestSupport::Prompts().shown.clear();
    w->_EditPropeller_Action();
    auto* props = dynamic_cast<PropDialog*>(w->PropDia.data());
    ASSERT_TRUE(props);
    ASSERT_TRUE(QTest::qWaitFor([props] { return !props->inhibit; }, 2000));
    QLineEdit* diameter = props->EditF[0];
    diameter->selectAll();
    QTest::keyClicks(diameter, QStringLiteral("300"));
    QTest::keyClick(diameter, Qt::Key_Return);
    EXPECT_EQ(w->prop->Dia, 300); // the edit still reaches the results
    EXPECT_FALSE(props->PushB[2]->isEnabled());
    choose(QStringLiteral("P2")); // nothing to ask about: it could not be saved
    EXPECT_EQ(w->prop->name, QStringLiteral("P2"));
    EXPECT_TRUE(messages().isEmpty());
    QTest::mouseClick(props->PushB[0], Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList(kToldOnce));
    EXPECT_EQ(w->PopupProp->count(), 5); // three propellers, "-" and "New"

    TestSupport::Prompts().shown.clear();
    w->_EditProfile_Action();
    auto* airfoils = dynamic_cast<ProfDialog*>(w->profdia.data());
    ASSERT_TRUE(airfoils);
    ASSERT_TRUE(AirfoilTest::Settle(airfoils));
    ASSERT_TRUE(airfoils->PushDelete->isEnabled());
    AirfoilTest::TypeField(airfoils, 0, QStringLiteral("2.5"));
    EXPECT_FALSE(airfoils->PushSave->isEnabled());
    QTest::mouseClick(airfoils->PushDelete, Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList(kToldOnce));
    EXPECT_EQ(airfoils->Combo->count(), 2); // the blank row and A6
    EXPECT_TRUE(bytesOf(data.path) == before);
}
