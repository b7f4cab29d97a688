#pragma once
#include <QObject>
#include <QString>

class QFontMetrics;
class QHelpEvent;
class QLineEdit;
class QWidget;

// A number in a place narrower than its text. Cut at the edge it would read as
// another number ("0.1285" for 0.12859), so it is shown whole when it fits and
// else visibly shortened ("0.1285…", "1.23…e+7"), with the whole text as its tool
// tip. Only what is drawn changes: the text itself, which is what is stored, stays whole.
class NumberFit : public QObject {
public:
    // text as it fits into width pixels in the font of metrics.
    static QString Shown(const QString& text, const QFontMetrics& metrics, int width);

    // The field draws its text as Shown while it has no focus, whole while it is
    // edited, and gives the whole text as its tool tip while it does not fit.
    static void Install(QLineEdit* field);
    // What the field draws now.
    static QString ShownText(const QLineEdit* field);

    // For a tool tip request on widget: the whole text as the tip when shown is
    // shortened. False (nothing shown) when shown is the whole text.
    static bool ShowWholeText(const QHelpEvent* event, QWidget* widget, const QString& text, const QString& shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit NumberFit(QLineEdit* field);
};
