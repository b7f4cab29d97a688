/*
 * Cancel for every message dialog, and a progress report that ignores each step.
 */
#include "SilentPrompts.h"

MessageDialogSpec::Button SilentPrompts::ShowMessageDialog(const MessageDialogSpec&)
{
    return MessageDialogSpec::Button::Cancel;
}

std::unique_ptr<ProgressReport> SilentPrompts::StartProgress(const QString&)
{
    struct Quiet : ProgressReport {
        void Step(const QString&, std::int64_t, std::int64_t) override {}
    };
    return std::make_unique<Quiet>();
}
