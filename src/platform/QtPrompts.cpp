#include "QtPrompts.h"
#include "TypedName.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace {
QWidget* parentWindow()
{
    return QApplication::activeWindow();
}

constexpr QChar BreakHere(0x200B); // zero width space: a line may break here

// Copies of a message label's selection, as written: without the breaks that wrap
// its long names. The label's own copies are taken over where they start (Ctrl+C,
// its context menu, the selection a mouse makes); the clipboard is never watched,
// so what another program put there is left as it is.
class CopyAsWritten : public QObject {
public:
    explicit CopyAsWritten(QObject* parent)
        : QObject(parent)
    {
    }

    static QString Selected(const QLabel* label) { return label->selectedText().remove(BreakHere); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label == nullptr)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) && label->hasSelectedText()) {
                QGuiApplication::clipboard()->setText(Selected(label));
                return true;
            }
            return false;
        case QEvent::ContextMenu: {
            auto* menu = new QMenu(label);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            QAction* copy = menu->addAction(QMessageBox::tr("&Copy"), label, [label] {
                QGuiApplication::clipboard()->setText(Selected(label));
            });
            copy->setEnabled(label->hasSelectedText());
            menu->addAction(QMessageBox::tr("Select All"), label,
                            [label] { label->setSelection(0, int(label->text().size())); });
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // The label hands its selection to the system's selection as it stands.
            static_cast<QObject*>(label)->event(event);
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (clipboard->supportsSelection() && label->hasSelectedText())
                clipboard->setText(Selected(label), QClipboard::Selection);
            return true;
        }
        default: return false;
        }
    }
};

// The box wraps long names; what the user copies from it is the message as written.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        // The informative label exists only once its text is set.
        for (QLabel* label : findChildren<QLabel*>()) {
            label->removeEventFilter(&copies_);
            label->installEventFilter(&copies_);
        }
        QMessageBox::showEvent(event);
    }

private:
    CopyAsWritten copies_{nullptr};
};

// Qt's own file dialog reads a typed name with a quote in it as a list of quoted
// names ("a" "b"): `APC 10" x 6".csv` would be saved as " x 6", and a typed name
// that names no file could open another one. Every typed name is read by one rule
// (TypedName) instead, which takes it as typed. A platform's own dialog gives the
// name as typed by itself.
class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The file chosen: as typed when a name was typed.
    QString Chosen() const
    {
        if (!typedPath_.isEmpty())
            return typedPath_;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.constFirst();
    }

    void accept() override
    {
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit != nullptr && edit->isVisible() ? edit->text() : QString();
        if (typed.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        const bool opens = acceptMode() == AcceptOpen || fileMode() == ExistingFile || fileMode() == ExistingFiles;
        const TypedName::Outcome outcome =
            TypedName::Resolve(directory().absolutePath(), typed,
                               opens ? TypedName::Purpose::Open : TypedName::Purpose::Save, defaultSuffix());
        switch (outcome.kind) {
        case TypedName::Outcome::Kind::Folder:
            setDirectory(outcome.path);
            edit->clear();
            return;
        case TypedName::Outcome::Kind::Refused: {
            // The dialog stays for another name.
            MessageBox refusal(QMessageBox::Warning, windowTitle(), QtPrompts::Wrappable(outcome.message),
                               QMessageBox::Ok, this);
            refusal.setTextFormat(Qt::PlainText);
            refusal.exec();
            return;
        }
        case TypedName::Outcome::Kind::File: break;
        }
        const QFileInfo info(outcome.path);
        if (!opens && info.exists() && !testOption(DontConfirmOverwrite)) {
            MessageBox question(QMessageBox::Warning, windowTitle(),
                                QtPrompts::Wrappable(QStringLiteral("\"%1\" already exists.\nDo you want to replace it?")
                                                         .arg(info.fileName())),
                                QMessageBox::Yes | QMessageBox::No, this);
            question.setTextFormat(Qt::PlainText);
            question.setDefaultButton(QMessageBox::No);
            if (question.exec() != QMessageBox::Yes)
                return;
        }
        typedPath_ = outcome.path;
        QDialog::accept();
    }

private:
    QString typedPath_;
};

QString chosenFile(FileDialog& dialog, const FileDialogSpec& spec)
{
    if (!spec.suggestedName.isEmpty())
        dialog.selectFile(spec.suggestedName);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.Chosen();
}
} // namespace

QString QtPrompts::Wrappable(const QString& text)
{
    // Longer than any word; a run this long is a name, a path or a number.
    constexpr qsizetype LongRun = 30;
    QString out;
    out.reserve(text.size() + text.size() / 2);
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i).isSpace()) {
            out += text.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        for (qsizetype k = i; k < end; ++k) {
            out += text.at(k);
            // Never inside a character, nor before a mark that belongs to it.
            if (end - i > LongRun && k + 1 < end && !text.at(k).isHighSurrogate() && !text.at(k + 1).isMark())
                out += BreakHere;
        }
        i = end;
    }
    return out;
}

void QtPrompts::MsgBox(const QString& text)
{
    MessageBox box(parentWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(Wrappable(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

MessageDialogSpec::Button QtPrompts::ShowMessageDialog(const MessageDialogSpec& spec)
{
    using Button = MessageDialogSpec::Button;
    MessageBox box(parentWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(Wrappable(spec.message));
    if (!spec.explanation.isEmpty())
        box.setInformativeText(Wrappable(spec.explanation));
    switch (spec.icon) {
    case 1: box.setIcon(QMessageBox::Warning); break;
    case 2: box.setIcon(QMessageBox::Critical); break;
    case 3: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::Information); break;
    }
    QPushButton* action = box.addButton(spec.actionCaption, QMessageBox::AcceptRole);
    QPushButton* cancel = spec.cancelVisible ? box.addButton(spec.cancelCaption, QMessageBox::RejectRole) : nullptr;
    QPushButton* alternate = spec.alternateVisible ? box.addButton(spec.alternateCaption, QMessageBox::DestructiveRole) : nullptr;
    box.setDefaultButton(action);
    QPushButton* escape = action;
    if (spec.escapeButton == Button::Cancel && cancel)
        escape = cancel;
    else if (spec.escapeButton == Button::Alternate && alternate)
        escape = alternate;
    box.setEscapeButton(escape);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == nullptr)
        clicked = escape;
    if (clicked == cancel)
        return Button::Cancel;
    if (clicked == alternate)
        return Button::Alternate;
    return Button::Action;
}

QString QtPrompts::OpenFile(const FileDialogSpec& spec)
{
    FileDialog dialog(parentWindow(), spec.title, spec.initialFolder, spec.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(dialog, spec);
}

QString QtPrompts::ShowSaveDialog(const FileDialogSpec& spec)
{
    FileDialog dialog(parentWindow(), spec.title, spec.initialFolder, spec.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added before the dialog asks about replacing a file, so the question names
    // the file that will be replaced.
    if (!spec.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(spec.defaultSuffix);
    return chosenFile(dialog, spec);
}

QString QtPrompts::SelectFolder(const FileDialogSpec& spec)
{
    return QFileDialog::getExistingDirectory(parentWindow(), spec.title, spec.initialFolder);
}

bool QtPrompts::PageSetup(QPageLayout& layout)
{
    QPrinter printer;
    printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer, parentWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    layout = printer.pageLayout();
    return true;
}

bool QtPrompts::ShowPrintDialog(QPrinter& printer)
{
    QPrintDialog dialog(&printer, parentWindow());
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// The dialog shows once the task has run half a second; each step lets it paint
// (a modal progress dialog handles the events of its own value change), no more
// often than the eye needs.
class DialogProgress : public ProgressReport {
public:
    explicit DialogProgress(const QString& title)
        : dialog_(QString(), QString(), 0, kScale, parentWindow())
    {
        // Plain text, like every message, and a long name wraps inside the dialog.
        auto* label = new QLabel(&dialog_);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        dialog_.setLabel(label);
        dialog_.setWindowTitle(title);
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(500);
        dialog_.setCancelButton(nullptr);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0); // starts the dialog's own clock towards showing
        clock_.start();
    }

    void Step(const QString& text, std::int64_t done, std::int64_t total) override
    {
        if (text == text_ && clock_.elapsed() < 40)
            return;
        clock_.restart();
        if (text != text_) {
            text_ = text;
            dialog_.setLabelText(QtPrompts::Wrappable(text));
        }
        if (total <= 0) {
            // A busy bar: the dialog acts (shows, paints) only on a value that changes.
            dialog_.setRange(0, 0);
            dialog_.setValue(++busy_);
            return;
        }
        dialog_.setRange(0, kScale);
        dialog_.setValue(int(std::min<std::int64_t>(kScale, done * kScale / total)));
    }

private:
    static constexpr int kScale = 1000;
    QProgressDialog dialog_;
    QElapsedTimer clock_;
    QString text_;
    int busy_ = 0;
};

} // namespace

std::unique_ptr<ProgressReport> QtPrompts::StartProgress(const QString& title)
{
    return std::make_unique<DialogProgress>(title);
}
