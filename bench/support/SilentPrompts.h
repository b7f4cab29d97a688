#pragma once
#include "platform/Prompts.h"

// Says nothing and answers every question with Cancel: a benchmark times the
// work, never a dialog.
class SilentPrompts : public Prompts {
public:
    void MsgBox(const QString&) override {}
    MessageDialogSpec::Button ShowMessageDialog(const MessageDialogSpec&) override;
    QString OpenFile(const FileDialogSpec&) override { return {}; }
    QString SelectFolder(const FileDialogSpec&) override { return {}; }
    bool PageSetup(QPageLayout&) override { return false; }
    std::unique_ptr<ProgressReport> StartProgress(const QString& title) override;

protected:
    QString ShowSaveDialog(const FileDialogSpec&) override { return {}; }
    bool ShowPrintDialog(QPrinter&) override { return false; }
};
