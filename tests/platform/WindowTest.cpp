/*
 * Checks the window layer: how WindowBase builds a window, how ChangeEvents runs a bound handler,
 * how ExceptionBarrier turns an escaping exception into a message, and how PlaceInside moves a
 * frame onto a screen. ProbeWindow writes each step into a log owned by the test, so the order of
 * CreateControls, the controls' opening code and Event_Open can be compared as a list. The
 * ChangeEvents checks cover a line edit, a combo box and a checkbox. Each handler is raised both
 * by code and by user input, and a handler that sets its own control does not run again.
 * Exceptions are seen as "Fehler" messages collected by the test prompts.
 */
#include "TestSupport.h"
#include "platform/ChangeEvents.h"
#include "platform/ExceptionBarrier.h"
#include "platform/RuntimeException.h"
#include "platform/WindowBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Writes into log_, which the test owns and which must outlive the window. keepOpen is the answer
// Event_CancelClose gives, so the test can refuse a close and then allow it.
class ProbeWindow : public WindowBase {
public:
    explicit ProbeWindow(QStringList* log) : log_(log) {}
    QLineEdit* edit = nullptr;
    QComboBox* list = nullptr;
    bool keepOpen = false;

protected:
    void CreateControls() override
    {
        edit = new QLineEdit(Content());
        // This runs after CreateControls has returned: "controls made" comes first in the log, and
        // list is already set when this logs it.
        OnControlOpen([this] {
            *log_ << "edit open";
            // A control's opening code can already reach controls made after it.
            *log_ << QStringLiteral("list exists: %1").arg(list != nullptr);
        });
        list = new QComboBox(Content());
        list->addItems({"a", "b"});
        OnControlOpen([this] { *log_ << "list open"; });
        *log_ << "controls made";
    }
    // The log expects visible 0, so Event_Open runs before the window is shown.
    void Event_Open() override { *log_ << QStringLiteral("window open, visible: %1").arg(isVisible()); }
    bool Event_CancelClose(bool) override { return keepOpen; }
    void Event_Close() override { *log_ << "close"; }

private:
    QStringList* log_;
};

} // namespace

TEST(WindowBase, BuildsControlsThenTheirOpeningCodeThenTheWindow)
{
    QStringList log;
    // A QPointer is used so the test can tell when the closed window has been deleted.
    QPointer<ProbeWindow> w = WindowBase::Create<ProbeWindow>(&log);
    EXPECT_EQ(log, (QStringList{"controls made", "edit open", "list exists: 1", "list open", "window open, visible: 0"}));
    EXPECT_TRUE(w->IsBuilt());

    w->show();
    w->keepOpen = true;
    // With keepOpen true, Event_CancelClose refuses, so close() returns false and the window stays
    // visible.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    w->keepOpen = false;
    EXPECT_TRUE(w->close());
    // Runs the pending deleteLater now. Without it, w would still point at a live window when it
    // is checked below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()); // closed windows are deleted
    EXPECT_EQ(log.last(), "close");
}

TEST(ChangeEvents, CodeRaisesTheHandlerAtOnceButNeverInsideItself)
{
    QLineEdit edit;
    QStringList seen;
    // Sets "c" from inside its own handler. The expected list has no "c" entry, so the nested
    // SetText updates the text without raising the handler a second time.
    ChangeEvents::Bind(&edit, [&] {
        seen << edit.text();
        if (edit.text() == "b")
            ChangeEvents::SetText(&edit, "c"); // inside its own handler: no second run
    });
    ChangeEvents::SetText(&edit, "a");
    ChangeEvents::SetText(&edit, "a"); // the same value raises it again
    ChangeEvents::SetText(&edit, "b");
    EXPECT_EQ(seen, (QStringList{"a", "a", "b"}));
    EXPECT_EQ(edit.text(), "c");

    // The key click appends to "c", giving "cx", so typing goes through the same handler as
    // SetText.
    QTest::keyClicks(&edit, "x"); // user input reaches the same handler
    EXPECT_EQ(seen.last(), "cx");

    QComboBox list;
    list.addItems({"r0", "r1", "r2"});
    std::vector<int> rows;
    ChangeEvents::Bind(&list, [&] { rows.push_back(list.currentIndex()); });
    ChangeEvents::SetListIndex(&list, 2);
    // Row 7 does not exist, so currentIndex becomes -1, and -1 is recorded as a change.
    ChangeEvents::SetListIndex(&list, 7); // no such row: no selection
    EXPECT_EQ(rows, (std::vector<int>{2, -1}));
    list.show();
    // Key_Down from no selection moves to row 0. A user move is raised like a change made by code.
    QTest::keyClick(&list, Qt::Key_Down); // the user moves to a row: raised
    EXPECT_EQ(rows.back(), 0);
    const auto raisedBefore = rows.size();
    emit list.activated(0); // the same row chosen again: no change
    EXPECT_EQ(rows.size(), raisedBefore);

    QCheckBox box;
    int raised = 0;
    ChangeEvents::Bind(&box, [&] { ++raised; });
    // SetValue raises the handler once and the click raises it again, which gives 2.
    ChangeEvents::SetValue(&box, true);
    EXPECT_TRUE(box.isChecked());
    box.click(); // as a user click does
    EXPECT_EQ(raised, 2);
}

TEST(ExceptionBarrier, ReportsWhatEscapesAsFehler)
{
    // Messages from the barrier are collected here instead of being shown. Each one is "Fehler "
    // followed by the exception text, so an empty what() leaves "Fehler " with its space.
    auto& p = TestSupport::Prompts();
    ExceptionBarrier::Run([] { throw RuntimeException(QStringLiteral("NilObjectException")); });
    ExceptionBarrier::Run([] { throw std::runtime_error(""); });
    int after = 0;
    // The barrier returns normally after each exception, so later calls still run.
    ExceptionBarrier::Run([&] { ++after; });
    EXPECT_EQ(p.Messages(), (QStringList{"Fehler NilObjectException", "Fehler "}));
    EXPECT_EQ(after, 1);

    QLineEdit edit;
    // The throw happens inside SetText, and the barrier catches it there. IsRunning is false
    // afterwards, so the handler's running flag is cleared even when the handler throws.
    ChangeEvents::Bind(&edit, [] { throw RuntimeException(QStringLiteral("boom")); });
    ChangeEvents::SetText(&edit, "x");
    EXPECT_EQ(p.Messages().last(), "Fehler boom");
    EXPECT_FALSE(ChangeEvents::IsRunning(&edit)); // and it can run again
}

TEST(ExceptionBarrier, AGuardedSlotMayTakeFewerArgumentsThanTheSignal)
{
    auto& p = TestSupport::Prompts();
    QPushButton button;
    QTimer timer;
    int clicks = 0;
    bool checked = false;
    // clicked carries a bool. The first slot takes no arguments and the second takes the checked
    // state; both are wrapped the same way.
    QObject::connect(&button, &QPushButton::clicked, ExceptionBarrier::Guard([&] { ++clicks; }));
    QObject::connect(&button, &QPushButton::clicked, ExceptionBarrier::Guard([&](bool on) { checked = on; }));
    QObject::connect(&timer, &QTimer::timeout, ExceptionBarrier::Guard([] { throw RuntimeException(QStringLiteral("tick")); }));
    // Made checkable before the click, so click() toggles the button on and the bool slot receives
    // true.
    button.setCheckable(true);
    button.click();
    // Raises timeout by name. The lambda's exception ends up as a single "Fehler tick" message.
    QMetaObject::invokeMethod(&timer, "timeout");
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(p.Messages(), QStringList{"Fehler tick"});
}

TEST(WindowBase, PlaceInsideMovesAFrameIntoTheAvailableArea)
{
    struct Case {
        const char* what;
        QRect frame;
        QRect available;
        QPoint expected;
    };
    // Worked numbers for a 544x464 frame on this 1280x800 area: the right limit is 1280-544=736
    // and the bottom limit is 800-464=336. A frame larger than the area keeps its top left at 0,0.
    // An empty available rectangle leaves the frame where it was.
    const QRect screen(0, 0, 1280, 800);
    const Case cases[] = {
        {"inside", {100, 100, 544, 464}, screen, {100, 100}},
        {"title bar above the top", {392, -4, 544, 464}, screen, {392, 0}},
        {"beyond the right edge", {1051, 50, 544, 464}, screen, {736, 50}},
        {"beyond the left and bottom edges", {-30, 700, 544, 464}, screen, {0, 336}},
        {"touching the far edges", {736, 336, 544, 464}, screen, {736, 336}},
        {"larger than the area: top left stays inside", {50, 50, 1400, 900}, screen, {0, 0}},
        {"second screen below a panel", {1200, 0, 544, 464}, {1280, 24, 1920, 1056}, {1280, 24}},
        {"no area known", {-40, -40, 544, 464}, QRect(), {-40, -40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowBase::PlaceInside(c.frame, c.available), c.expected);
    }
}
