// Where the keys go after a command by keys: to a place that shows it (a framed
// cell, a field's cursor and frame, a framed control), read from the pixels.
#include "AppTestSupport.h"
#include "EditorScene.h"
#include "TestSupport.h"
#include "airfoileditor/PolarDiagram.h"
#include "app/Preferences.h"
#include "charts/FocusPlace.h"
#include "mainwindow/ListWindow.h"
#include "propeditor/PropDiagram.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A key as the desktop hands it to the window in front: to its focus widget, and
// to its shortcuts.
void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

std::string nameOf(const QWidget* w)
{
    if (w == nullptr)
        return "nothing";
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " of "
           + w->window()->objectName().toStdString();
}

// Whether the widget looks other with the keys than without them.
bool showsFocus(QWidget* w)
{
    const QImage with = w->grab().toImage();
    w->clearFocus();
    const QImage without = w->grab().toImage();
    w->setFocus(Qt::OtherFocusReason);
    return with != without;
}

// The window in front has the keys on a control of its own that shows them.
void expectShownFocus(QWidget* window)
{
    ASSERT_TRUE(window != nullptr && AppTest::Activate(window));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus != nullptr && focus->window() == window) << nameOf(focus);
    EXPECT_TRUE(showsFocus(focus)) << nameOf(focus);
}

} // namespace

// Remove by keys (a row marked, Tab to Remove, Space): the point goes, nothing is
// marked and Remove is grey, and the keys stay in the table, on the cell that took
// the removed one's place, framed; the last point gone, they go to the first
// field of a new point.
TEST(KeyboardFocus, RemoveLeavesTheKeysWhereTheyShow)
{
    EditorScene::Launch scene;
    ProfDialog* foils = scene.OpenFoils();
    ASSERT_NE(foils, nullptr);
    ASSERT_TRUE(AppTest::Activate(foils));
    QTableWidget* box = foils->box;
    ASSERT_EQ(box->rowCount(), 6);
    for (int left = 5; left >= 0; --left) {
        SCOPED_TRACE(left);
        const int row = std::min(2, left);
        box->setFocus(Qt::TabFocusReason);
        box->selectRow(row);
        press(foils, Qt::Key_Tab);
        press(foils, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), foils->PushRemove);
        press(foils, Qt::Key_Space);
        ASSERT_EQ(box->rowCount(), left);
        EXPECT_FALSE(foils->PushRemove->isEnabled());
        EXPECT_TRUE(box->selectionModel()->selectedIndexes().isEmpty());
        QWidget* focus = QApplication::focusWidget();
        if (left > 0) {
            ASSERT_EQ(focus, box) << nameOf(focus);
            EXPECT_EQ(box->currentRow(), std::min(row, left - 1));
            // The frame stands on that cell: the rest of the table looks the same.
            const QRect cell = box->visualRect(box->currentIndex());
            const QImage with = box->viewport()->grab().toImage();
            box->clearFocus();
            const QImage without = box->viewport()->grab().toImage();
            EXPECT_NE(with.copy(cell), without.copy(cell));
            QImage outside = with;
            QImage outsideWithout = without;
            for (QImage* image : {&outside, &outsideWithout})
                for (int y = cell.top(); y <= cell.bottom(); ++y)
                    for (int x = cell.left(); x <= cell.right(); ++x)
                        image->setPixel(x, y, 0);
            EXPECT_EQ(outside, outsideWithout);
        } else {
            ASSERT_EQ(focus, foils->EditF[3]->LineField()) << nameOf(focus);
            EXPECT_TRUE(showsFocus(focus));
        }
    }
}

// A window opened by its command, the first time and again after it was closed,
// has the keys on a control of its own that shows them.
TEST(KeyboardFocus, AWindowOpenedByItsCommandShowsWhereTheKeysAre)
{
    EditorScene::Launch scene;
    ASSERT_TRUE(scene.main);
    {
        SCOPED_TRACE("main window");
        expectShownFocus(scene.main);
    }
    struct Row {
        const char* window;
        std::function<QWidget*()> open;
    };
    const Row rows[] = {
        {"result table",
         [&]() -> QWidget* {
             const QList<QWidget*> before = QApplication::topLevelWidgets();
             scene.main->BevelButton1->setFocus(Qt::TabFocusReason);
             press(scene.main, Qt::Key_Space);
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (qobject_cast<ListWindow*>(w) && !before.contains(w))
                     return w;
             return nullptr;
         }},
        {"preferences",
         [&]() -> QWidget* {
             press(scene.main, Qt::Key_Comma, Qt::ControlModifier);
             return Preferences::Instance();
         }},
        {"propeller editor", [&]() -> QWidget* { return scene.OpenProps(); }},
        {"propeller diagram",
         [&]() -> QWidget* {
             PropDialog* props = scene.OpenProps();
             props->CanvPlace->setFocus(Qt::TabFocusReason);
             press(props, Qt::Key_Return);
             return props->propdgm.data();
         }},
        {"airfoil editor", [&]() -> QWidget* { return scene.OpenFoils(); }},
        {"polar diagram",
         [&]() -> QWidget* {
             ProfDialog* foils = scene.OpenFoils();
             foils->CanvPlace->setFocus(Qt::TabFocusReason);
             press(foils, Qt::Key_Return);
             return foils->poldgm.data();
         }},
    };
    for (const Row& row : rows) {
        for (const char* time : {"opened", "opened again"}) {
            SCOPED_TRACE(std::string(row.window) + " " + time);
            ASSERT_TRUE(AppTest::Activate(scene.main));
            QPointer<QWidget> window = row.open();
            expectShownFocus(window);
            if (window)
                TestSupport::CloseDroppingEdits(window);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// Escape closes Preferences whatever had the keys before: also after its menu bar
// had them (Alt+F, Escape) and the user went to another window and came back.
TEST(KeyboardFocus, EscapeClosesPreferencesAfterItsMenuBarHadTheKeys)
{
    EditorScene::Launch scene;
    ASSERT_TRUE(scene.main && AppTest::Activate(scene.main));
    press(scene.main, Qt::Key_Comma, Qt::ControlModifier);
    QPointer<Preferences> prefs = Preferences::Instance();
    ASSERT_TRUE(AppTest::Activate(prefs));
    press(prefs, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 1000));
    press(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 1000));
    ASSERT_TRUE(prefs && prefs->isVisible());

    ASSERT_TRUE(AppTest::Activate(scene.main));
    press(scene.main, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(AppTest::Activate(prefs));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus != nullptr && focus->window() == prefs.data()) << nameOf(focus);
    EXPECT_TRUE(showsFocus(focus)) << nameOf(focus);
    press(prefs, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prefs || !prefs->isVisible(); }, 1000));

    // With the keys on a choice of the delimiter.
    press(scene.main, Qt::Key_Comma, Qt::ControlModifier);
    prefs = Preferences::Instance();
    ASSERT_TRUE(AppTest::Activate(prefs));
    auto* choice = prefs->findChild<QRadioButton*>(QStringLiteral("RadioDelim_1"));
    ASSERT_NE(choice, nullptr);
    choice->setFocus(Qt::TabFocusReason);
    press(prefs, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prefs || !prefs->isVisible(); }, 1000));
}
