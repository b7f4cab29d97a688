#pragma once
#include "Prompts.h"

// Prompts shown as real Qt dialogs. Message text is always plain text, and a long
// name in it wraps inside the box. A name typed into a file dialog is read by the
// one rule of TypedName.
class QtPrompts : public Prompts {
public:
    void MsgBox(const QString& text) override;
    MessageDialogSpec::Button ShowMessageDialog(const MessageDialogSpec& spec) override;
    QString OpenFile(const FileDialogSpec& spec) override;
    QString SelectFolder(const FileDialogSpec& spec) override;
    bool PageSetup(QPageLayout& layout) override;
    std::unique_ptr<ProgressReport> StartProgress(const QString& title) override;

    // text with a break allowed between the characters of every run of characters
    // too long for a line of its own (a file name), and nowhere else.
    static QString Wrappable(const QString& text);

protected:
    QString ShowSaveDialog(const FileDialogSpec& spec) override;
    bool ShowPrintDialog(QPrinter& printer) override;
};
