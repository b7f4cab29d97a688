#include "QtPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>

namespace {
QWidget* parentWindow()
{
    return QApplication::activeWindow();
}

QString startPath(const FileDialogSpec& spec)
{
    if (spec.suggestedName.isEmpty())
        return spec.initialFolder;
    if (spec.initialFolder.isEmpty())
        return spec.suggestedName;
    return QDir(spec.initialFolder).filePath(spec.suggestedName);
}
} // namespace

void QtPrompts::MsgBox(const QString& text)
{
    QMessageBox box(parentWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

MessageDialogSpec::Button QtPrompts::ShowMessageDialog(const MessageDialogSpec& spec)
{
    using Button = MessageDialogSpec::Button;
    QMessageBox box(parentWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(spec.message);
    if (!spec.explanation.isEmpty())
        box.setInformativeText(spec.explanation);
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
    return QFileDialog::getOpenFileName(parentWindow(), spec.title, startPath(spec), spec.filter);
}

QString QtPrompts::SaveFile(const FileDialogSpec& spec)
{
    if (spec.defaultSuffix.isEmpty())
        return QFileDialog::getSaveFileName(parentWindow(), spec.title, startPath(spec), spec.filter);
    // The dialog adds the suffix before it asks about replacing a file, so the
    // question names the file that will be replaced.
    QFileDialog dialog(parentWindow(), spec.title, spec.initialFolder, spec.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(spec.defaultSuffix);
    if (!spec.suggestedName.isEmpty())
        dialog.selectFile(spec.suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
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

bool QtPrompts::PrintDialog(QPrinter& printer)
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
            dialog_.setLabelText(text);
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
