#pragma once
#include "Prompts.h"

#include <QPageLayout>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Prompts for tests: hands back queued answers in order and records every prompt.
// A prompt that needs an answer when none of its kind is queued is reported through
// onUnexpected and answered as if dismissed (Escape, or cancel).
class ScriptedPrompts : public Prompts {
public:
    enum class Kind { MsgBox, MessageDialog, OpenFile, SaveFile, SelectFolder, PageSetup, Print };

    struct Shown {
        Kind kind;
        QString text;        // message, or dialog title
        QString explanation; // message dialog explanation, or suggested file name
        QStringList buttons; // visible buttons of a message dialog, action first
        MessageDialogSpec spec;
        FileDialogSpec file;
    };

    // Message dialog answers.
    void ClickButton(const QString& caption);
    void PressReturn();
    void PressEscape();
    // File, save and folder dialogs: a path, or an empty text to cancel.
    void ChooseFile(const QString& path);
    // Page setup: confirm with layout, or cancel.
    void ConfirmPageSetup(const QPageLayout& layout);
    void CancelPageSetup();
    // Print dialog: print into a PDF file, or cancel.
    void PrintToPdf(const QString& pdfPath);
    void CancelPrint();

    // A progress dialog: its title, each text it showed (once per change) and
    // how many steps it was told.
    struct Progress {
        QString title;
        QStringList texts;
        int steps = 0;
    };

    std::vector<Shown> shown;
    std::vector<Progress> progress;
    std::function<void(const QString&)> onUnexpected;
    // Runs when a message dialog shows, before it is answered.
    std::function<void(const Shown&)> onShown;
    // Runs at each step of a progress dialog, once it is recorded.
    std::function<void(const QString& text, std::int64_t done)> onStep;

    // The texts of every message box and message dialog, in order.
    QStringList Messages() const;
    std::size_t PendingAnswers() const { return answers_.size(); }

    void MsgBox(const QString& text) override;
    MessageDialogSpec::Button ShowMessageDialog(const MessageDialogSpec& spec) override;
    QString OpenFile(const FileDialogSpec& spec) override;
    QString SelectFolder(const FileDialogSpec& spec) override;
    bool PageSetup(QPageLayout& layout) override;
    std::unique_ptr<ProgressReport> StartProgress(const QString& title) override;

protected:
    QString ShowSaveDialog(const FileDialogSpec& spec) override;
    bool ShowPrintDialog(QPrinter& printer) override;

private:
    enum class AnswerKind { Button, Return, Escape, File, PageSetup, Print };
    struct Answer {
        AnswerKind kind;
        QString text;
        bool ok = true;
        std::optional<QPageLayout> layout;
    };
    std::optional<Answer> take(std::initializer_list<AnswerKind> kinds, const QString& what);
    QString fileAnswer(Kind kind, const FileDialogSpec& spec);

    std::deque<Answer> answers_;
};
