// The propeller list, the notifications the editors send, the menu commands and
// closing the window with its editors.
#include "MainWindowTestSupport.h"
#include "TestSupport.h"
#include "app/App.h"
#include "platform/ChangeEvents.h"
#include "platform/MenuBar.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QWheelEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace MainWindowTest;

namespace {

// A separator row reads "----": a line with no text that cannot be chosen.
bool IsSeparator(const QComboBox* list, int row)
{
    const auto* model = qobject_cast<const QStandardItemModel*>(list->model());
    const QStandardItem* item = model ? model->item(row) : nullptr;
    return item && item->text().isEmpty() && !(item->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable))
           && item->data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

QStringList Rows(const QComboBox* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << (IsSeparator(list, i) ? QStringLiteral("----") : list->itemText(i)) + QLatin1Char('=')
                    + list->itemData(i).toString();
    return rows;
}

// Stands in for an editor: it may refuse to close, and notes whether the main
// window's database was still open when it closed.
class StubEditor : public WindowBase {
public:
    explicit StubEditor(MainWindow* main) : main_(main) {}
    bool refuse = false;
    bool closed = false;
    bool dbOpenAtClose = false;

protected:
    void CreateControls() override {}
    bool Event_CancelClose(bool) override { return refuse; }
    void Event_Close() override
    {
        closed = true;
        dbOpenAtClose = main_->db && main_->db->IsOpen();
    }

private:
    MainWindow* main_;
};

struct Fixture {
    Database data;
    int32_t foil = 0, other = 0, a = 0, b = 0;
    Fixture()
    {
        SetUpGlobals();
        data.Fill([this](ClassDB* db) {
            foil = AddAirfoil(db, QStringLiteral("Foil"));
            other = AddAirfoil(db, QStringLiteral("Other"));
            b = AddPropeller(db, QStringLiteral("b prop"), foil);
            a = AddPropeller(db, QStringLiteral("A prop"), foil);
        });
    }
};

} // namespace

TEST(MainWindowHub, ListIsRebuiltWithoutASelection)
{
    Database empty;
    SetUpGlobals();
    MainWindow* w = OpenWindow(empty, 5);
    EXPECT_EQ(Rows(w->PopupProp), QStringList({QStringLiteral("----=0"), QStringLiteral("New=0")}));
    EXPECT_EQ(w->PopupProp->currentIndex(), 0);

    const int32_t foil = AddAirfoil(w->db.get(), QStringLiteral("F"));
    const int32_t z = AddPropeller(w->db.get(), QStringLiteral("Zulu"), foil);
    const int32_t y = AddPropeller(w->db.get(), QStringLiteral("Yankee"), foil);
    w->DBchanged();
    EXPECT_EQ(Rows(w->PopupProp), QStringList({QStringLiteral("Yankee=%1").arg(y), QStringLiteral("Zulu=%1").arg(z),
                                               QStringLiteral("----=0"), QStringLiteral("New=0")}));
    EXPECT_EQ(w->PopupProp->currentIndex(), -1);

    // A failing query keeps the rows and shows the database's message once.
    ASSERT_TRUE(w->db->Execute(QStringLiteral("drop table Props")));
    w->DBchanged();
    EXPECT_EQ(w->PopupProp->count(), 4);
    EXPECT_EQ(TestSupport::Prompts().shown.size(), 1u);
}

// Keys and the wheel step over the separator row between the propellers and "New".
TEST(MainWindowHub, TheSeparatorRowCannotBeChosen)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.a);
    QComboBox* list = w->PopupProp;
    ASSERT_EQ(list->count(), 4);
    const int last = 1, newRow = 3;
    // Only the steps themselves: "New" would open the editor.
    const QSignalBlocker block(list);
    auto wheel = [list](int delta) {
        QWheelEvent event(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &event);
    };
    list->setCurrentIndex(last);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex(), newRow);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex(), last);
    wheel(-120);
    EXPECT_EQ(list->currentIndex(), newRow);
    wheel(120);
    EXPECT_EQ(list->currentIndex(), last);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentIndex(), newRow);
}

TEST(MainWindowHub, PropChangedFollowsTheEditedPropeller)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.a);
    ASSERT_EQ(w->prop->id, f.a);
    const double thrust = w->results.S[0];

    // The list already shows it: nothing is reloaded, the edit is computed.
    w->prop->beta_u[7] += 3;
    w->PropChanged();
    EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("A prop"));
    EXPECT_EQ(w->prop->beta_u[7], 19 + 3);
    EXPECT_NE(w->results.S[0], thrust);

    // Not open yet: nothing is computed.
    w->IsOpen = false;
    w->results.count = -1;
    w->PropChanged();
    EXPECT_EQ(w->results.count, -1);
    w->IsOpen = true;

    // The list without a selection (rebuilt after a save) selects the propeller again.
    w->DBchanged();
    w->PropChanged();
    EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("A prop"));
    EXPECT_EQ(w->prop->beta_u[7], 19); // loaded from the database by the selection

    // A propeller never stored selects the separator row, the first tagged 0.
    w->prop->id = 0;
    w->PropChanged();
    EXPECT_EQ(w->PopupProp->currentIndex(), w->PopupProp->count() - 2);
    EXPECT_TRUE(IsSeparator(w->PopupProp, w->PopupProp->currentIndex()));
    EXPECT_EQ(w->results.count, 0);
    EXPECT_EQ(w->StaticText1->text(), QString());
}

TEST(MainWindowHub, ProfileNotifications)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.a);
    w->results.count = -1;
    w->ProfileChanged(f.other);
    EXPECT_EQ(w->results.count, -1);
    w->ProfileDBChanged(f.other, 0);
    w->ProfileDBChanged(f.foil, f.other);
    EXPECT_EQ(w->results.count, -1);
    EXPECT_EQ(w->prop->prof.id, f.foil);
    w->IsOpen = false;
    w->ProfileChanged(f.foil);
    EXPECT_EQ(w->results.count, -1);
    w->IsOpen = true;
    w->ProfileChanged(f.foil);
    EXPECT_EQ(w->results.count, 43);
}

TEST(MainWindowHub, CommandsReturnFalse)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.a);
    auto& prompts = TestSupport::Prompts();
    prompts.ChooseFile(QString()); // both folder dialogs cancelled
    prompts.ChooseFile(QString());
    prompts.CancelPrint();
    EXPECT_FALSE(w->_EditPropeller_Action());
    EXPECT_FALSE(w->_EditProfile_Action());
    EXPECT_FALSE(w->_EditImportProfile_Action());
    EXPECT_FALSE(w->_EditImportProps_Action());
    EXPECT_FALSE(w->_FilePrint_Action());
    w->canv_pic_DoubleClick(3, 4);
    w->ItemEditWindow(QStringLiteral("Elsewhere"), 1);
    EXPECT_EQ(w->prop->id, f.a);
    EXPECT_TRUE(w->db->IsOpen());
}

// Editors go first, then the database, then the Window-menu entry; an editor that
// refuses keeps the main window and its database open.
TEST(MainWindowHub, CloseTakesTheEditorsFirst)
{
    Fixture f;
    App app;
    app.Event_Open();
    MainWindow* w = OpenWindow(f.data, f.a);
    w->show();
    MenuItem* windows = app.MenuBar()->Child(QStringLiteral("WindowMenu"));
    ASSERT_EQ(windows->Count(), 1);

    auto* propEditor = WindowBase::Create<StubEditor>(w);
    auto* airfoilEditor = WindowBase::Create<StubEditor>(w);
    propEditor->show();
    airfoilEditor->show();
    w->PropDia = propEditor;
    w->profdia = airfoilEditor;

    airfoilEditor->refuse = true;
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->db->IsOpen());
    EXPECT_EQ(windows->Count(), 1);
    EXPECT_TRUE(propEditor->closed);
    EXPECT_TRUE(propEditor->dbOpenAtClose);
    EXPECT_FALSE(Globals::WindowExists(w->PropDia));

    airfoilEditor->refuse = false;
    QPointer<MainWindow> main(w);
    EXPECT_FALSE(w->_FileCloseWindow_Action());
    EXPECT_TRUE(airfoilEditor->closed);
    EXPECT_TRUE(airfoilEditor->dbOpenAtClose);
    ASSERT_TRUE(main); // deleted later
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(main->db->IsOpen());
    EXPECT_EQ(windows->Count(), 0);
}
