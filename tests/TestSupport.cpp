/*
 * Helpers shared by the test programs, each working through real Qt events or the system's own
 * calls rather than through the code under test. PaintedTexts renders a widget onto a private
 * paint device whose engine keeps only text items, mapped through the painter's transform into
 * widget coordinates. TabOrder and HoverTip drive focus and help events and read back what the
 * application shows. ModalAnswers reschedules a one-millisecond poll that finds each new modal
 * widget and hands it to the next queued step from inside that dialog's own event loop.
 */
#include "TestSupport.h"

#include "model/Globals.h"
#include "platform/WindowBase.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTransform>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace TestSupport {
namespace {

// A paint device that keeps the texts drawn on it and draws nothing else.
class TextRecorder : public QPaintDevice {
public:
    // Filled by the engine's drawTextItem, one entry per text item in the order the painter draws
    // them.
    std::vector<PaintedText> texts;

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    // A fixed 2000 by 2000 device at 96 dpi with a pixel ratio of 1, so any widget rendered at the
    // origin fits and sizes are not scaled.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 2000;
        case PdmHeight: return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // This metric is the ratio times devicePixelRatioFScale, so a ratio of 1 reports the scale
        // itself.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* device)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , device_(device)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        // Only the transform is tracked, so texts drawn by child widgets, painted with their
        // offset in it, land where they sit in the rendered widget.
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform_ = state.transform();
        }
        // Pixmaps, polygons and paths are accepted and dropped.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QPointF start = transform_.map(at);
            // The width is the mapped end point's x minus the mapped start's x: an item 40 wide
            // under a scale of 2 is recorded as 80.
            device_->texts.push_back({item.text(), start, transform_.map(at + QPointF(item.width(), 0)).x() - start.x()});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder* device_;
        QTransform transform_;
    };
    // Mutable because paintEngine is const and must hand out a non-const engine bound to this
    // device.
    mutable Engine engine_{this};
};

} // namespace

ScriptedPrompts& Prompts()
{
    // The cast holds only while the installed prompts derive from ScriptedPrompts, as the per-test
    // listener installs them.
    return static_cast<ScriptedPrompts&>(::Prompts::Current());
}

QString DataPath(const QString& name)
{
    return QDir(QStringLiteral(HARNVELD_TEST_DATA)).filePath(name);
}

void ResetGlobals()
{
    Globals::ThePrefs.clear();
    Globals::Delimiter.clear();
    Globals::rR.fill(0.0);
    Globals::devVersion = false;
    // A test that quit the application leaves the flag behind it.
    WindowBase::SetAppQuitting(false);
}

// POSIX calls take the path bytes as they are, with no conversion through QString; an existing
// file is cut to nothing, a new one gets mode 0644.
bool WriteNativeFile(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure; the descriptor is closed either way, and a failed close
    // fails too.
    const bool written = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

std::vector<PaintedText> PaintedTexts(QWidget* widget)
{
    TextRecorder recorder;
    widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
    return recorder.texts;
}

namespace {

// Climbs to the nearest ancestor whose name is set and does not start with "qt_", so an inner
// widget counts as its control; null when no ancestor qualifies.
QWidget* namedControl(QWidget* w)
{
    while (w && (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))))
        w = w->parentWidget();
    return w;
}

} // namespace

QStringList TabOrder(QWidget* first, int limit)
{
    QStringList names;
    first->setFocus(Qt::TabFocusReason);
    // The walk starts from where the focus really went, which may be a named ancestor of an inner
    // widget rather than first itself.
    QWidget* start = namedControl(QApplication::focusWidget());
    if (start == nullptr)
        return names;
    names << start->objectName();
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = namedControl(QApplication::focusWidget());
        // An unnamed stop or the return to the start ends the list.
        if (now == nullptr || now == start)
            break;
        names << now->objectName();
    }
    return names;
}

MessageDialogSpec::Button DroppingPrompts::ShowMessageDialog(const MessageDialogSpec& spec)
{
    // The alternate button when it is shown, otherwise whatever Escape would press.
    return spec.alternateVisible ? MessageDialogSpec::Button::Alternate : spec.escapeButton;
}

QString HoverTip(QWidget* widget)
{
    // Hidden first, so a tip left over from an earlier widget is not read as this one's.
    QToolTip::hideText();
    const QPoint middle = widget->rect().center();
    QHelpEvent hover(QEvent::ToolTip, middle, widget->mapToGlobal(middle));
    QApplication::sendEvent(widget, &hover);
    // A tip that was asked to hide may still be fading: only a tip shown now counts.
    const QString tip = hover.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return tip;
}

void CloseDroppingEdits(QWidget* window)
{
    // Install hands back the prompts it replaces; putting them back restores the test's own queued
    // answers.
    std::unique_ptr<::Prompts> running = ::Prompts::Install(std::make_unique<DroppingPrompts>());
    window->close();
    ::Prompts::Install(std::move(running));
}

void ConfirmField(QLineEdit* field, Confirm how, QWidget* window)
{
    switch (how) {
    case Confirm::Return: QTest::keyClick(field, Qt::Key_Return); break;
    // The keypad modifier makes this the keypad's Enter key rather than a second Return.
    case Confirm::Enter: QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier); break;
    case Confirm::LeaveField: {
        // The focus-out goes straight to the field, with Tab as its reason, as when the user tabs
        // on.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
        break;
    }
    case Confirm::CloseWindow: window->close(); break;
    }
}

ModalAnswers::ModalAnswers(std::vector<Step> steps)
    : steps_(std::move(steps))
{
    // Timers tied to context_ die with this object, so no poll outlives it.
    QTimer::singleShot(1, &context_, [this] { poll(); });
}

ModalAnswers::~ModalAnswers()
{
    // A step still queued here means its dialog never came up.
    EXPECT_EQ(next_, steps_.size()) << "dialogs that never came";
}

// A single shot each time: a timer never fires inside its own slot, and a step may
// wait in the event loop of the next dialog it brings up.
void ModalAnswers::poll()
{
    // Rescheduled before the step runs, since a step may open another dialog and not return until
    // that dialog's loop ends.
    QTimer::singleShot(1, &context_, [this] { poll(); });
    QWidget* modal = QApplication::activeModalWidget();
    // Answered dialogs are kept by QPointer, so a dialog still up between polls is answered once
    // and a deleted one drops out of the match.
    const bool seen = std::any_of(answered_.begin(), answered_.end(), [&](const QPointer<QWidget>& w) { return w == modal; });
    if (modal != nullptr && modal->isVisible() && !seen) {
        answered_.emplace_back(modal);
        // Guarded, so the check below sees whether the step deleted the dialog.
        QPointer<QWidget> dialog = modal;
        if (next_ < steps_.size())
            steps_[next_++](modal);
        else
            ADD_FAILURE() << "a dialog nobody answers: " << modal->windowTitle().toStdString();
        // A dialog the step left open fails the test; a QDialog is rejected so its exec returns,
        // any other modal widget is closed.
        if (dialog && dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open: " << dialog->windowTitle().toStdString();
            if (auto* d = qobject_cast<QDialog*>(dialog.data()))
                d->reject();
            else
                dialog->close();
        }
    }
}

} // namespace TestSupport
