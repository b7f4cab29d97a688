/*
 * Checks that the two import menu commands store the propeller and airfoil files found in a folder
 * the user picks, while the propeller list and the current propeller stay as they were.
 */
#include "MainWindowTestSupport.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace MainWindowTest;

TEST(MainWindowImport, MenuCommandsImportTheChosenFolderAndLeaveThePropellerListAsItWas)
{
    SetUpGlobals();
    Database data;
    int32_t propId = 0;
    data.Fill([&](ClassDB* db) { propId = AddPropeller(db, QStringLiteral("P1"), AddAirfoil(db, QStringLiteral("A2"))); });
    QPointer<MainWindow> w = OpenWindow(data, propId);
    ASSERT_TRUE(w);
    const int rowsBefore = w->PopupProp->count();

    const QString folder = data.dir.filePath(QStringLiteral("in"));
    QDir().mkpath(folder);
    QFile::copy(TestSupport::DataPath(QStringLiteral("propeller_example.prp")), folder + QStringLiteral("/x.prp"));
    QFile::copy(TestSupport::DataPath(QStringLiteral("airfoil_example.prf")), folder + QStringLiteral("/y.prf"));

    auto& p = TestSupport::Prompts();
    // The folder answer is queued before each command, since the command asks for its folder while
    // it runs.
    p.ChooseFile(folder);
    EXPECT_FALSE(w->_EditImportProps_Action());
    // The _SOON check waits for each import's message, which may come after its command has
    // returned false.
    EXPECT_EQ_SOON(p.Messages().size(), 1);
    p.ChooseFile(folder);
    EXPECT_FALSE(w->_EditImportProfile_Action());
    EXPECT_EQ_SOON(p.Messages().size(), 2);

    // One row imported per command: each table's last key moves one past what the fixture stored.
    EXPECT_EQ(w->db->GetLastRow(QStringLiteral("Props")), propId + 1);
    EXPECT_EQ(w->db->GetLastRow(QStringLiteral("Profile")), 2);
    EXPECT_EQ(w->PopupProp->count(), rowsBefore);
    EXPECT_EQ(w->prop->id, propId); // the current propeller is not touched
}
