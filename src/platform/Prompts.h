#pragma once
#include <QString>
#include <cstdint>
#include <memory>

class QPageLayout;
class QPrinter;

// A three-button question. Return answers the action button; Escape and closing
// the dialog answer escapeButton, which a caller chooses so that a dismissal can
// never trigger a destructive answer.
struct MessageDialogSpec {
    enum class Button { Action, Cancel, Alternate };

    QString message;
    QString explanation;
    int icon = 0; // 0 note, 1 warning, 2 stop, 3 question
    QString actionCaption = QStringLiteral("OK");
    QString cancelCaption = QStringLiteral("Cancel");
    bool cancelVisible = false;
    QString alternateCaption;
    bool alternateVisible = false;
    Button escapeButton = Button::Cancel;
};

struct FileDialogSpec {
    QString title;
    QString promptText;
    QString initialFolder;
    QString suggestedName;
    QString filter; // Qt name filter such as "Harnveld database (*.rpd)"; empty: all files
    QString defaultSuffix; // save dialogs: added to a typed name without one ("rpd")
};

// The progress of a long task on the window's thread, shown while it lives.
class ProgressReport {
public:
    virtual ~ProgressReport() = default;
    // What is being done now, and how far: done of total (total 0: not known).
    virtual void Step(const QString& text, std::int64_t done, std::int64_t total) = 0;
};

// Every message box, confirmation, file dialog, page setup and print dialog of the
// program goes through the installed Prompts.
class Prompts {
public:
    virtual ~Prompts() = default;

    virtual void MsgBox(const QString& text) = 0;
    virtual MessageDialogSpec::Button ShowMessageDialog(const MessageDialogSpec& spec) = 0;
    // The chosen path, or the empty text when cancelled.
    virtual QString OpenFile(const FileDialogSpec& spec) = 0;
    // The same; a file that a connection of this program holds open (the same
    // file, whatever name leads to it) is refused with a message, as if cancelled.
    QString SaveFile(const FileDialogSpec& spec);
    virtual QString SelectFolder(const FileDialogSpec& spec) = 0;
    // True when confirmed; layout is preset by the caller and holds the choice.
    virtual bool PageSetup(QPageLayout& layout) = 0;
    // True when the user chose to print; printer is then set up for it. An output
    // file held open as SaveFile tells is refused: false, after the message.
    bool PrintDialog(QPrinter& printer);
    // A progress dialog for a task that may take longer than a moment; it shows
    // only once the task has taken that long, and closes with the report.
    virtual std::unique_ptr<ProgressReport> StartProgress(const QString& title) = 0;

    static Prompts& Current();
    // Installs prompts and returns the previous ones.
    static std::unique_ptr<Prompts> Install(std::unique_ptr<Prompts> prompts);

protected:
    // The dialogs themselves, for SaveFile and PrintDialog.
    virtual QString ShowSaveDialog(const FileDialogSpec& spec) = 0;
    virtual bool ShowPrintDialog(QPrinter& printer) = 0;

private:
    // True when path is refused for a write, after the message.
    bool refusedForWriting(const QString& path);
};
