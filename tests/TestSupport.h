#pragma once
#include "platform/ScriptedPrompts.h"

#include <QTest>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QLineEdit;
class QWidget;

// Shared by every test program: the scripted prompts of the running test and
// the fixture folder.
namespace TestSupport {

// The prompts installed for the running test; fresh for every test.
ScriptedPrompts& Prompts();
// A fixture file in tests/data.
QString DataPath(const QString& name);
// Resets the program's module state (preferences, delimiter, radius table,
// the quitting flag).
void ResetGlobals();
// Writes a file at a path given as the system's bytes, which need not be UTF-8
// (Qt cannot name such a file); false when it cannot.
bool WriteNativeFile(const QByteArray& path, const QByteArray& bytes);
// A text as a widget draws it, at the start of its baseline in the widget, and
// how wide it is drawn there.
struct PaintedText {
    QString text;
    QPointF at;
    double width = 0;
};
// Every text that widget draws when it paints, in the order drawn: what the user
// reads there, whatever the font.
std::vector<PaintedText> PaintedTexts(QWidget* widget);

// The ways a user confirms what was typed into a field of a window.
enum class Confirm { Return, Enter, LeaveField, CloseWindow };
constexpr Confirm EveryConfirm[] = {Confirm::Return, Confirm::Enter, Confirm::LeaveField, Confirm::CloseWindow};
// Confirms field so: Return, the keypad's Enter, the focus leaving it for the
// next field, or closing window.
void ConfirmField(QLineEdit* field, Confirm how, QWidget* window);

// The controls the focus visits as Tab is pressed, from first on, in its window
// (which must be the active one), by the names the window gives them: the inner
// widget of a control (a combo box's line edit) counts as the control. Ends where
// it comes back to first, or after limit presses.
QStringList TabOrder(QWidget* first, int limit = 60);

// The tool tip that shows while the pointer rests in the middle of widget, enabled
// or not; empty when none shows.
QString HoverTip(QWidget* widget);

// Prompts that answer every question about edits with the button that drops them
// ("Don't save", "Discard changes") and record nothing.
class DroppingPrompts : public ScriptedPrompts {
public:
    MessageDialogSpec::Button ShowMessageDialog(const MessageDialogSpec& spec) override;
};
// Closes window as a user who keeps nothing of what was typed; the running test's
// prompts are back afterwards.
void CloseDroppingEdits(QWidget* window);

// Answers the modal dialogs that come up while it lives, one step each in the order
// given, from inside the dialog's own event loop: for the real dialogs of the
// prompt layer's Qt form. A dialog that its step leaves open, or one for which no
// step is left, fails the test and is closed, so that no test waits on a dialog.
class ModalAnswers {
public:
    using Step = std::function<void(QWidget* dialog)>;
    explicit ModalAnswers(std::vector<Step> steps);
    // The steps not used fail the test.
    ~ModalAnswers();

private:
    void poll();
    QObject context_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::vector<QPointer<QWidget>> answered_;
};

} // namespace TestSupport

// Checks that wait for the event loop to bring a value about, failing the test
// as gtest counts failures (Qt's own waiting checks report to a QTest run only,
// and under gtest pass whatever they find).
#define EXPECT_TRUE_SOON(condition)                                                                              \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 5000)) << #condition
#define EXPECT_EQ_SOON(actual, expected)                                                                         \
    do {                                                                                                         \
        QTest::qWaitFor([&] { return (actual) == (expected); }, 5000);                                          \
        EXPECT_EQ(actual, expected);                                                                             \
    } while (false)
