// The airfoil editor's window: its controls, opening it from the main window,
// closing it with and without questions, and its menu commands.
#include "AirfoilEditorTestSupport.h"

#include "app/App.h"
#include "charts/ClassDiaCanvas.h"
#include "charts/MyCombo.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"
#include "platform/MenuItem.h"
#include "platform/RuntimeException.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QFile>
#include <QHelpEvent>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace AirfoilTest;

namespace {

struct Fixture {
    Database data;
    int32_t alpha = 0, beta = 0;
    MainWindow* main = nullptr;
    Fixture()
    {
        data.Fill([this](ClassDB* db) {
            beta = AddAirfoil(db, QStringLiteral("Beta"));
            alpha = AddAirfoil(db, QStringLiteral("Alpha"));
        });
        main = ShownMain(data);
    }
};

std::unique_ptr<App> startedApp()
{
    FileTypes::_Initialize();
    ImageTypes::_Initialize();
    QFile::remove(Globals::PrefsFilePath());
    auto app = std::make_unique<App>();
    app->Event_Open();
    return app;
}

// The colour of most of area.
QRgb mostOf(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(most))
            most = it.key();
    return most;
}

// How wide the ink in area is, from its first column to its last: pixels far
// darker than the colour of most of the area.
int inkWidth(const QImage& image, const QRect& area)
{
    const QRgb behind = mostOf(image, area);
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(behind) - qGray(image.pixel(x, y)) > 96) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

TEST(ProfDialogWindow, ControlsStandWhereTheyBelong)
{
    Fixture f;
    Editor* e = EditAirfoil(f.main, 0);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Airfoil"));
    EXPECT_EQ(e->Content()->size(), QSize(448, 440));
    EXPECT_FALSE(e->windowFlags() & Qt::WindowMaximizeButtonHint);

    struct Control {
        const char* name;
        QRect geometry;
        QString text;
    };
    const Control controls[] = {
        {"StaticT_0", {91, 56, 40, 20}, "Name"},
        {"Combo", {136, 55, 196, 22}, ""},
        {"EditF_1", {136, 85, 196, 50}, ""},
        {"EditF_0", {136, 143, 40, 22}, ""},
        {"EditF_2", {76, 353, 60, 22}, ""},
        {"EditF_3", {136, 353, 60, 22}, ""},
        {"EditF_4", {196, 353, 60, 22}, ""},
        {"EditF_5", {256, 353, 60, 22}, ""},
        {"PushDelete", {24, 400, 72, 20}, "Delete"},
        {"PushNew", {256, 400, 50, 20}, "New"},
        {"PushSave", {344, 400, 84, 20}, "Save"},
        {"StaticT_1", {61, 144, 70, 20}, "Delta Beta [°]"},
        {"StaticT_2", {51, 88, 80, 20}, "Comments"},
        {"Canv", {135, 10, 180, 40}, ""},
        {"box", {136, 174, 196, 180}, ""},
        {"StaticT_4", {12, 355, 60, 20}, "Re number"},
        {"StaticT_5", {344, 331, 80, 20}, "0 points"},
        {"StaticT_3", {362, 174, 48, 20}, "New"},
        {"LittleArrows1", {344, 174, 13, 23}, ""},
        {"PushAdd", {344, 353, 84, 20}, "Add"},
        {"PushRemove", {344, 258, 84, 20}, "Remove"},
    };
    for (const Control& c : controls) {
        auto* w = e->Content()->findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_TRUE(w) << c.name;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(label->text(), c.text) << c.name;
            // A label too narrow for its text in this font grows away from its field.
            const QRect g = w->geometry();
            if (label->alignment() & Qt::AlignRight)
                EXPECT_EQ(QRect(g.right() - c.geometry.width() + 1, g.top(), c.geometry.width(), g.height()), c.geometry) << c.name;
            else
                EXPECT_EQ(g, c.geometry) << c.name;
            EXPECT_GE(g.width(), c.geometry.width()) << c.name;
        } else {
            EXPECT_EQ(w->geometry(), c.geometry) << c.name;
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(button->text(), c.text) << c.name;
        }
    }
    // The name label is never shown; a new airfoil has nothing to delete, copy or save.
    EXPECT_FALSE(e->StaticT[0]->isVisible());
    for (QPushButton* b : {e->PushDelete, e->PushNew, e->PushSave, e->PushAdd, e->PushRemove})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(e->PushAdd->isDefault());
    EXPECT_EQ(e->Canv->toolTip(), QStringLiteral("Double-click to open polar diagram"));
    EXPECT_EQ(e->PushNew->toolTip(), QStringLiteral("Shift-click to copy this entry"));
    EXPECT_EQ(e->box->horizontalHeaderItem(0)->text(), QStringLiteral("ca"));
    EXPECT_EQ(e->box->horizontalHeaderItem(2)->text(), QStringLiteral("alpha"));
    EXPECT_TRUE(e->box->isColumnHidden(ProfDialog::KeyColumn));
    EXPECT_EQ(ComboRows(e->Combo), (QStringList{"", "Alpha", "Beta"}));
}

// Every member of an array knows its index; a template member is member 0 with the
// array's settings, and its changes reach the handler of member 0. The timer knows
// its window and its index.
TEST(ProfDialogWindow, ControlArraysAreClassesThatKnowTheirIndex)
{
    Fixture f;
    Editor* e = EditAirfoil(f.main, f.beta);
    for (std::size_t i = 0; i < e->StaticT.size(); ++i)
        EXPECT_EQ(e->StaticT[i]->Index, int32_t(i));
    for (std::size_t i = 0; i < e->EditF.size(); ++i) {
        EXPECT_EQ(e->EditF[i]->Index, int32_t(i));
        EXPECT_EQ(e->EditF[i]->TextBox() != nullptr, i == 1) << i;
        EXPECT_EQ(e->EditF[i]->LineField() == nullptr, i == 1) << i;
    }

    auto* label = ProfControls::StaticT::Template(e);
    EXPECT_EQ(label->Index, 0);
    EXPECT_EQ(label->geometry(), QRect(91, 56, 40, 20));
    EXPECT_EQ(label->text(), QStringLiteral("Name"));
    EXPECT_TRUE(label->isHidden());

    auto* field = ProfControls::EditF::Template(e);
    EXPECT_EQ(field->Index, 0);
    EXPECT_EQ(field->geometry(), QRect(136, 143, 40, 22));
    QTest::keyClicks(field->LineField(), QStringLiteral("2.5"));
    EXPECT_EQ(e->prof->delta_beta, 2.5); // the delta beta field's handler
    EXPECT_TRUE(e->PushSave->isEnabled());

    // Only the editor can hold a member with a handler.
    QWidget other;
    EXPECT_THROW(ProfControls::EditF::Template(&other), RuntimeException);
    EXPECT_NE(ProfControls::StaticT::Template(&other), nullptr);

    EXPECT_EQ(e->Timer1->Window(), e);
    EXPECT_EQ(e->Timer1->_Index(), 0);
    EXPECT_EQ(e->Timer1->interval(), 2);
    EXPECT_TRUE(e->Timer1->isSingleShot());
    e->PushSave->setEnabled(false);
}

// The editor first shows a new airfoil, then the one asked for; that load is not
// reported to the main window, every later one is.
TEST(ProfDialogWindow, OpeningOnAStoredAirfoil)
{
    Fixture f;
    auto* e = WindowBase::Create<Editor>(f.main);
    EXPECT_EQ(e->ComboIndex, 0);
    EXPECT_EQ(e->Combo->currentIndex(), 0);
    EXPECT_FALSE(e->PushDelete->isEnabled());
    f.main->profdia = e;
    e->SelectMsg(f.beta);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(e->FieldText(0), QStringLiteral("1.5"));
    EXPECT_EQ(e->FieldText(1), QStringLiteral("Beta remark"));
    EXPECT_EQ(e->box->rowCount(), 6);
    EXPECT_EQ(e->Canv->Backdrop().pixel(5, 5), QColor(0x33, 0x66, 0x99).rgb());
    EXPECT_TRUE(e->PushDelete->isEnabled());
    EXPECT_TRUE(e->PushNew->isEnabled());
    EXPECT_FALSE(e->PushSave->isEnabled());
    EXPECT_TRUE(e->inhibit);
    EXPECT_TRUE(Settle(e));
    EXPECT_FALSE(e->inhibit);
    EXPECT_TRUE(e->IsOpen);
    EXPECT_TRUE(e->notices.empty());

    // The same airfoil again loads nothing, and leaves the editor telling its own
    // showings; another one is reported once it settled.
    e->SelectMsg(f.beta);
    EXPECT_TRUE(e->IsOpen);
    EXPECT_TRUE(e->notices.empty());
    e->SelectMsg(f.alpha);
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Alpha"));
    EXPECT_TRUE(e->notices.empty()); // SelectMsg's own load is never reported
    Settle(e);
    ChangeEvents::SetListIndex(e->Combo, 2);
    EXPECT_EQ(e->notices, (std::vector<Notice>{{"changed", f.beta, 0}}));
}

// The blade-angle offset shows every digit, and where its field is too narrow it
// is drawn shortened, never cut, with the whole value as the field's tip.
TEST(ProfDialogWindow, ANumberLongerThanItsFieldShowsWholeOrVisiblyShortened)
{
    Fixture f;
    const int32_t gamma = AddAirfoil(f.main->db.get(), QStringLiteral("Gamma"), 2, 6, 1.23456789);
    Editor* e = EditAirfoil(f.main, gamma);
    QLineEdit* field = e->EditF[0]->LineField();
    EXPECT_EQ(field->text(), QStringLiteral("1.23456789"));

    const auto painted = TestSupport::PaintedTexts(field);
    ASSERT_EQ(painted.size(), 1u);
    const QString shown = painted[0].text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("1.")) && shown.endsWith(QChar(0x2026))) << shown.toStdString();
    const QPoint inside(field->width() / 2, field->height() / 2);
    QHelpEvent tip(QEvent::ToolTip, inside, field->mapToGlobal(inside));
    QApplication::sendEvent(field, &tip);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("1.23456789"));
    QToolTip::hideText();
}

// Closing asks about unsaved changes, of a stored airfoil as of a new one.
TEST(ProfDialogWindow, ClosingAsksAboutUnsavedChanges)
{
    struct Case {
        const char* what;
        bool stored;
        bool edited;
        QStringList answers; // empty: no question
        bool closes;
        int airfoilsAfter;
        double betaStored;
    };
    const Case cases[] = {
        {"stored airfoil, nothing to save", true, false, {}, true, 2, 1.5},
        {"stored airfoil, cancel", true, true, {"Cancel"}, false, 2, 1.5},
        {"stored airfoil, don't save", true, true, {"Don't save"}, true, 2, 1.5},
        {"stored airfoil, save", true, true, {"Save", "Yes"}, true, 2, 2},
        {"stored airfoil, save declined", true, true, {"Save", "No"}, false, 2, 1.5},
        {"new airfoil, nothing to save", false, false, {}, true, 2, 1.5},
        {"new airfoil, cancel", false, true, {"Cancel"}, false, 2, 1.5},
        {"new airfoil, don't save", false, true, {"Don't save"}, true, 2, 1.5},
        {"new airfoil, save", false, true, {"Save"}, true, 3, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        auto& p = TestSupport::Prompts();
        p.shown.clear();
        Editor* e = EditAirfoil(f.main, f.beta);
        if (!c.stored) {
            e->shift = true;
            QTest::mouseClick(e->PushNew, Qt::LeftButton); // a copy of Beta, never stored
        }
        if (c.edited)
            TypeField(e, 0, QStringLiteral("2"));
        EXPECT_EQ(e->PushSave->isEnabled(), c.edited);
        for (const QString& answer : c.answers)
            p.ClickButton(answer);
        QPointer<Editor> editor = e;
        e->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(editor.isNull(), c.closes);
        QStringList asked;
        if (!c.answers.isEmpty())
            asked << QStringLiteral("Save changes?");
        if (c.answers.size() > 1)
            asked << QStringLiteral("Do you really want to modify this database entry?");
        EXPECT_EQ(p.Messages(), asked);
        EXPECT_EQ(CountRows(f.main->db.get(), QStringLiteral("select myid from Profile")), c.airfoilsAfter);
        ClassProfile stored(f.main->db.get());
        stored.DB2Profil(f.beta);
        EXPECT_EQ(stored.delta_beta, c.betaStored);
        EXPECT_EQ(f.main->profdia.isNull(), c.closes);
        if (editor)
            TestSupport::CloseDroppingEdits(editor);
    }
}

TEST(ProfDialogWindow, AFailedSaveOnClosingKeepsTheWindow)
{
    Fixture f;
    auto& p = TestSupport::Prompts();
    Editor* e = EditAirfoil(f.main, f.beta);
    e->shift = true;
    QTest::mouseClick(e->PushNew, Qt::LeftButton);
    TypeName(e, QStringLiteral("Alpha")); // a name that is taken
    EXPECT_TRUE(e->PushSave->isEnabled());
    p.ClickButton(QStringLiteral("Save"));
    QPointer<Editor> editor = e;
    e->close();
    EXPECT_TRUE(editor);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(p.Messages(), (QStringList{"Save changes?", "Alpha  is already registered"}));
    e->PushSave->setEnabled(false);
}

// The menu's Save follows the button and does what it does.
TEST(ProfDialogWindow, SaveMenuItemMirrorsTheButton)
{
    auto app = startedApp();
    Fixture f;
    Editor* e = EditAirfoil(f.main, f.beta);
    MenuItem* save = FileSave();
    ASSERT_TRUE(save);
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e, 2000));
    MenuCommands::RunEnableMenuItems(app->MenuBar());
    EXPECT_FALSE(save->Enabled());
    TypeField(e, 0, QStringLiteral("2.5"));
    MenuCommands::RunEnableMenuItems(app->MenuBar());
    EXPECT_TRUE(save->Enabled());

    TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
    EXPECT_TRUE(MenuCommands::Invoke(QStringLiteral("FileSave")));
    EXPECT_FALSE(e->PushSave->isEnabled());
    EXPECT_EQ(e->Combo->currentIndex(), e->ComboIndex);
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Beta"));
    ClassProfile stored(f.main->db.get());
    stored.DB2Profil(f.beta);
    EXPECT_EQ(stored.delta_beta, 2.5);
    MenuCommands::RunEnableMenuItems(app->MenuBar());
    EXPECT_FALSE(save->Enabled());

    // Its Window-menu entry comes and goes with it.
    MenuItem* windows = app->MenuBar()->Child(QStringLiteral("WindowMenu"));
    ASSERT_TRUE(windows);
    int entries = windows->Count();
    EXPECT_TRUE(e->mItem);
    EXPECT_EQ(e->mItem->Text(), QStringLiteral("Airfoil"));
    MenuCommands::Invoke(QStringLiteral("FileCloseWindow"));
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(windows->Count(), entries - 1);
}

// Closing the editor closes the diagram it follows and clears the main window's
// reference only when that reference is this editor.
TEST(ProfDialogWindow, ClosingTakesItsDiagramAndClearsOnlyItsOwnReference)
{
    Fixture f;
    Editor* e = EditAirfoil(f.main, f.beta);
    e->Canv_DoubleClick(0, 0);
    QPointer<PolarDiagram> diagram = e->poldgm;
    ASSERT_TRUE(diagram);
    e->close();
    EXPECT_TRUE(f.main->profdia.isNull());
    EXPECT_FALSE(diagram && diagram->isVisible());

    // The next request makes a fresh editor.
    Editor* second = EditAirfoil(f.main, f.alpha);
    EXPECT_NE(second, e);
    EXPECT_EQ(f.main->profdia.data(), second);
    auto* stray = WindowBase::Create<Editor>(f.main);
    stray->show();
    stray->close();
    EXPECT_EQ(f.main->profdia.data(), second);

    // Closing the main window closes its editor with it.
    QPointer<Editor> editor = second;
    f.main->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
}

// Tab goes as the screen reads: name, comments, delta beta, the points, the polar
// arrows and Remove, the row that adds a point, then the buttons below, and round
// again through the picture above the name. The table is left with Tab as any
// control is.
TEST(ProfDialogWindow, TabFollowsTheScreen)
{
    Fixture f;
    Editor* e = EditAirfoil(f.main, f.beta);
    TypeField(e, 0, QStringLiteral("2"));               // Save on
    e->box->selectRow(1);                                // Remove on
    TypeField(e, 3, QStringLiteral("0.5"));              // Add on
    TypeField(e, 4, QStringLiteral("0.02"));
    TypeField(e, 5, QStringLiteral("3"));
    ASSERT_TRUE(e->PushSave->isEnabled() && e->PushRemove->isEnabled() && e->PushAdd->isEnabled());
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e, 2000));
    const QStringList expected{"Combo",   "EditF_1", "EditF_0", "box",     "LittleArrows1", "PushRemove", "EditF_2",
                               "EditF_3", "EditF_4", "EditF_5", "PushAdd", "PushDelete",    "PushNew",    "PushSave",
                               "CanvPlace"};
    EXPECT_EQ(TestSupport::TabOrder(e->Combo), expected);
}

// The picture is reached with Shift+Tab from the name below it, framed while it
// has the focus; Return, Enter or Space opens the polar diagram, as a
// double-click does. The editor still opens on the name.
TEST(ProfDialogWindow, TheKeyboardOpensThePolarDiagramFromThePicture)
{
    Fixture f;
    Editor* e = EditAirfoil(f.main, f.beta);
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e, 2000));
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Combo"));

    const QImage plain = e->Canv->grab().toImage();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        e->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(e, 2000));
        e->Combo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget* place = QApplication::focusWidget();
        ASSERT_TRUE(place && place->parentWidget() == e->Canv);
        EXPECT_NE(e->Canv->grab().toImage(), plain); // the frame
        const QPointer<PolarDiagram> before = e->poldgm;
        QTest::keyClick(place, key);
        ASSERT_TRUE(e->poldgm);
        EXPECT_NE(e->poldgm, before);
        EXPECT_TRUE(e->poldgm->isVisible());
    }
    TestSupport::CloseDroppingEdits(e);
}

// A grey Save says in its tip why it is grey, in the words of the question on
// leaving; grey for nothing edited, or on, it says nothing, and the tip follows
// Save as it turns on and off.
TEST(ProfDialogWindow, AGreySaveSaysWhyInItsTip)
{
    struct Case {
        const char* what;
        void (*edit)(ProfDialog*);
        const char* why;
    };
    const Case cases[] = {
        {"name deleted",
         [](ProfDialog* e) {
             e->Combo->lineEdit()->selectAll();
             QTest::keyClick(e->Combo->lineEdit(), Qt::Key_Backspace);
         },
         "You cannot leave the name field empty."},
        {"delta beta refused", [](ProfDialog* e) { TypeField(e, 0, QStringLiteral("2abc")); },
         "The delta beta value needs a number."},
        {"four points left",
         [](ProfDialog* e) {
             for (int i = 0; i < 2; ++i) {
                 e->box->selectRow(0);
                 QTest::mouseClick(e->PushRemove, Qt::LeftButton);
             }
         },
         "Polar 1 of 2 needs at least 5 points."},
    };
    auto& p = TestSupport::Prompts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        Editor* e = EditAirfoil(f.main, f.beta);
        ASSERT_FALSE(e->PushSave->isEnabled());
        EXPECT_EQ(TestSupport::HoverTip(e->PushSave), QString());
        TypeField(e, 0, QStringLiteral("2"));
        ASSERT_TRUE(e->PushSave->isEnabled());
        EXPECT_EQ(TestSupport::HoverTip(e->PushSave), QString());

        c.edit(e);
        ASSERT_FALSE(e->PushSave->isEnabled());
        EXPECT_EQ(e->PushSave->toolTip(), QString::fromLatin1(c.why));
        EXPECT_EQ(TestSupport::HoverTip(e->PushSave), QString::fromLatin1(c.why));
        p.shown.clear();
        p.PressEscape();
        e->close();
        ASSERT_EQ(p.shown.size(), 1u);
        EXPECT_EQ(p.shown[0].explanation, QString::fromLatin1(c.why));
        TestSupport::CloseDroppingEdits(e);
    }
}

// At the larger fonts a desktop theme sets, the point table's headings stand
// whole: each is as wide as the same heading given all the room it could want.
TEST(ProfDialogWindow, ThePointTablesHeadingsStandWholeInALargerDesktopFont)
{
    const QFont desktop = QApplication::font();
    for (const double points : {9.0, 11.0, 13.0, 15.0}) {
        SCOPED_TRACE(points);
        QFont larger = desktop;
        larger.setPointSizeF(points);
        QApplication::setFont(larger);
        {
            Fixture f;
            Editor* e = EditAirfoil(f.main, f.beta);
            QHeaderView* header = e->box->horizontalHeader();
            // The lines between the sections are no part of a heading.
            auto ink = [header](int c) {
                const QRect section(header->sectionViewportPosition(c) + 2, 0, header->sectionSize(c) - 4,
                                    header->height());
                return inkWidth(header->grab().toImage(), section);
            };
            const QRect place = e->box->geometry();
            for (int c = 0; c < 3; ++c) {
                const int shown = ink(c);
                const int width = header->sectionSize(c);
                e->box->resize(1600, place.height());
                header->resizeSection(c, 400);
                QApplication::processEvents();
                EXPECT_GE(shown + 1, ink(c)) << e->box->horizontalHeaderItem(c)->text().toStdString();
                header->resizeSection(c, width);
                e->box->setGeometry(place);
            }
            TestSupport::CloseDroppingEdits(e);
            f.main->close();
        }
        QApplication::setFont(desktop);
    }
}
