/*
 * Implements test prompts that answer from a queue filled by the scripting methods and log every
 * prompt into shown. Each prompt records itself first. Then take consumes the front answer only if
 * its kind fits; otherwise onUnexpected hears of it and the prompt falls back to its dismissed
 * result. Progress dialogs are logged into progress by a ScriptedProgress that reaches its entry
 * by index.
 */
#include "ScriptedPrompts.h"

#include <QPrinter>

void ScriptedPrompts::ClickButton(const QString& caption) { answers_.push_back({AnswerKind::Button, caption, true, std::nullopt}); }
void ScriptedPrompts::PressReturn() { answers_.push_back({AnswerKind::Return, {}, true, std::nullopt}); }
void ScriptedPrompts::PressEscape() { answers_.push_back({AnswerKind::Escape, {}, true, std::nullopt}); }
void ScriptedPrompts::ChooseFile(const QString& path) { answers_.push_back({AnswerKind::File, path, true, std::nullopt}); }
void ScriptedPrompts::ConfirmPageSetup(const QPageLayout& layout)
{
    answers_.push_back({AnswerKind::PageSetup, {}, true, layout});
}
// A cancel keeps the PageSetup kind with ok false, so take still consumes it as this dialog's
// answer.
void ScriptedPrompts::CancelPageSetup() { answers_.push_back({AnswerKind::PageSetup, {}, false, std::nullopt}); }
void ScriptedPrompts::PrintToPdf(const QString& pdfPath) { answers_.push_back({AnswerKind::Print, pdfPath, true, std::nullopt}); }
// Cancel is a Print answer with ok false, so the print dialog consumes it rather than reporting it
// unexpected.
void ScriptedPrompts::CancelPrint() { answers_.push_back({AnswerKind::Print, {}, false, std::nullopt}); }

QStringList ScriptedPrompts::Messages() const
{
    QStringList out;
    for (const Shown& s : shown)
        if (s.kind == Kind::MsgBox || s.kind == Kind::MessageDialog)
            out << s.text;
    return out;
}

// Looks only at the front answer. A queued answer of another kind is not skipped: it stays queued
// for a later prompt, and this prompt is reported as unexpected. With an empty queue, every prompt
// is reported.
std::optional<ScriptedPrompts::Answer> ScriptedPrompts::take(std::initializer_list<AnswerKind> kinds, const QString& what)
{
    if (!answers_.empty()) {
        for (AnswerKind k : kinds) {
            if (answers_.front().kind == k) {
                Answer a = answers_.front();
                answers_.pop_front();
                return a;
            }
        }
    }
    if (onUnexpected)
        onUnexpected(what);
    return std::nullopt;
}

void ScriptedPrompts::MsgBox(const QString& text)
{
    shown.push_back({Kind::MsgBox, text, {}, {QStringLiteral("OK")}, {}, {}});
}

MessageDialogSpec::Button ScriptedPrompts::ShowMessageDialog(const MessageDialogSpec& spec)
{
    using Button = MessageDialogSpec::Button;
    QStringList buttons{spec.actionCaption};
    if (spec.cancelVisible)
        buttons << spec.cancelCaption;
    if (spec.alternateVisible)
        buttons << spec.alternateCaption;
    // Buttons are listed as action, then cancel, then alternate, each one only when it is visible.
    shown.push_back({Kind::MessageDialog, spec.message, spec.explanation, buttons, spec, {}});
    // Runs before take, so a handler can still queue the answer this dialog will receive.
    if (onShown)
        onShown(shown.back());

    // Maps the spec's escape button to a visible one; a hidden cancel or alternate button falls
    // back to Action.
    auto escapeAnswer = [&spec] {
        if (spec.escapeButton == Button::Cancel && spec.cancelVisible)
            return Button::Cancel;
        if (spec.escapeButton == Button::Alternate && spec.alternateVisible)
            return Button::Alternate;
        return Button::Action;
    };
    auto a = take({AnswerKind::Button, AnswerKind::Return, AnswerKind::Escape}, QStringLiteral("message dialog: ") + spec.message);
    // A missing answer and Escape both give the escape result.
    if (!a || a->kind == AnswerKind::Escape)
        return escapeAnswer();
    if (a->kind == AnswerKind::Return)
        return Button::Action;
    // Captions must match exactly and are checked in the order action, cancel, alternate, so when
    // two visible buttons share a caption, the earlier one wins.
    if (a->text == spec.actionCaption)
        return Button::Action;
    if (spec.cancelVisible && a->text == spec.cancelCaption)
        return Button::Cancel;
    if (spec.alternateVisible && a->text == spec.alternateCaption)
        return Button::Alternate;
    // A caption that names no visible button is reported and then treated like Escape.
    if (onUnexpected)
        onUnexpected(QStringLiteral("no button \"%1\" in dialog: %2").arg(a->text, spec.message));
    return escapeAnswer();
}

QString ScriptedPrompts::fileAnswer(Kind kind, const FileDialogSpec& spec)
{
    // The title goes into text and the suggested name into explanation, as the Shown fields
    // describe.
    shown.push_back({kind, spec.title, spec.suggestedName, {}, {}, spec});
    auto a = take({AnswerKind::File}, QStringLiteral("file dialog: ") + spec.title);
    // A missing answer gives an empty path, the same result as ChooseFile with an empty text.
    return a ? a->text : QString();
}

QString ScriptedPrompts::OpenFile(const FileDialogSpec& spec) { return fileAnswer(Kind::OpenFile, spec); }
QString ScriptedPrompts::ShowSaveDialog(const FileDialogSpec& spec) { return fileAnswer(Kind::SaveFile, spec); }
QString ScriptedPrompts::SelectFolder(const FileDialogSpec& spec) { return fileAnswer(Kind::SelectFolder, spec); }

bool ScriptedPrompts::PageSetup(QPageLayout& layout)
{
    shown.push_back({Kind::PageSetup, {}, {}, {}, {}, {}});
    auto a = take({AnswerKind::PageSetup}, QStringLiteral("page setup"));
    if (!a || !a->ok)
        return false;
    if (a->layout)
        layout = *a->layout;
    return true;
}

bool ScriptedPrompts::ShowPrintDialog(QPrinter& printer)
{
    shown.push_back({Kind::Print, {}, {}, {}, {}, {}});
    auto a = take({AnswerKind::Print}, QStringLiteral("print dialog"));
    if (!a || !a->ok)
        return false;
    // Sends the caller's printer output to a PDF file at the queued path.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(a->text);
    return true;
}

namespace {

class ScriptedProgress : public ProgressReport {
public:
    ScriptedProgress(ScriptedPrompts& prompts, std::size_t index)
        : prompts_(prompts), index_(index)
    {
    }
    void Step(const QString& text, std::int64_t done, std::int64_t) override
    {
        // Looks up the entry by index on each step instead of keeping a reference, because
        // progress may reallocate when another dialog starts.
        ScriptedPrompts::Progress& entry = prompts_.progress.at(index_);
        // Only consecutive repeats are collapsed: steps "A", "A", "B", "A" give texts A, B, A,
        // while steps counts 4.
        if (entry.texts.isEmpty() || entry.texts.back() != text)
            entry.texts << text;
        ++entry.steps;
        if (prompts_.onStep)
            prompts_.onStep(text, done);
    }

private:
    ScriptedPrompts& prompts_;
    std::size_t index_;
};

} // namespace

std::unique_ptr<ProgressReport> ScriptedPrompts::StartProgress(const QString& title)
{
    progress.push_back({title, {}, 0});
    // The report refers back to this ScriptedPrompts, so it must not outlive it.
    return std::make_unique<ScriptedProgress>(*this, progress.size() - 1);
}
