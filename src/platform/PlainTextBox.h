#pragma once
#include <QPlainTextEdit>

// The program's text box of several lines. A paste, from any key, menu or mouse
// button, reaches Qt only when the clipboard holds text.
class PlainTextBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Whether source holds text to paste; false for no source at all.
    static bool HoldsText(const QMimeData* source);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
