#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

class Graphics;
class QFontMetrics;
class QHelpEvent;
class QLabel;
class QLineEdit;
class QWidget;

// A number in a place narrower than its text. Cut at the edge it would read as
// another number ("0.1285" for 0.12859, "14047173" for 1404717334.5), so it is
// shown whole when it fits, else in the form that fits with the most of its
// significant digits: shortened in its decimals ("0.1285…", never "0.000…"), or
// with one whole digit and a power of ten ("1.40…e+9", "1.23e-5" for 0.0000123),
// the decimal form where both show as many. Where not even two digits cut short
// and its power fit, its first digit rounded does ("1e+11", or "1e11", for
// 99999999999, never "9…e+10"); the ellipsis alone only where nothing fits, and
// a field draws its narrowest form a little narrower instead where that is
// enough ("1e400"). The whole text is its tool tip. Blanks around a number are
// dropped before it is shortened.
// Only what is drawn changes: the text itself, which is what is stored, stays whole.
// A name in a label narrower than it is shortened in its middle instead, as Qt's
// lists show long rows: its start and end, which tell it from others, stay.
class NumberFit : public QObject {
public:
    // How wide a text is drawn, in the units of the width it must fit.
    using Measure = std::function<double(const QString&)>;

    // The widths of texts of numbers in one font, from the advances of their
    // characters, so that a table of numbers is fitted without laying out every
    // candidate text. A font that kerns those characters, and a text with any other
    // character, are measured as drawn.
    class Advances {
    public:
        explicit Advances(const QFont& font);
        const QFont& Font() const { return font_; }
        double operator()(const QString& text) const;

    private:
        static constexpr int AsciiSize = 128;
        QFont font_;
        QFontMetricsF metrics_;
        std::array<double, AsciiSize> ascii_{}; // < 0: not a character of numbers
        double ellipsis_ = 0;
        bool kerns_ = false;
    };

    // text as it fits into width pixels in the font of metrics. A power of ten
    // added to a text without a decimal point takes decimalPoint into its digits
    // (the user's when empty).
    static QString Shown(const QString& text, const QFontMetrics& metrics, int width,
                         const QString& decimalPoint = QString());
    // The same for text measured by measure, as on a printout.
    static QString Shown(const QString& text, const Measure& measure, double width,
                         const QString& decimalPoint = QString());
    // A text that is no number, a name: whole where it fits, else cut at its end
    // with "…" (the ellipsis alone where not even one character fits).
    static QString CutAtEnd(const QString& text, const Measure& measure, double width);
    // The same, measured on g in its current text style.
    static QString CutAtEnd(const QString& text, Graphics& g, double width);
    // A text with a number among words ("Blade angle adjust -2.5°"): the words stay
    // and the number is shortened as Shown does; where the words do not fit either,
    // the text is shortened at its end before the number.
    static QString ShownWithin(const QString& text, const QFontMetrics& metrics, int width);

    // The field draws its text as Shown while it has no focus, whole while it is
    // edited, and gives the whole text as its tool tip while it does not fit.
    static void Install(QLineEdit* field);
    // The label (plain text, one line, no frame) draws its text as ShownWithin and
    // gives the whole text as its tool tip while it does not fit.
    static void Install(QLabel* label);
    // The label draws its text, a name, as ShownName, with the whole as its tool tip.
    static void InstallName(QLabel* label);
    // A name as it fits into width pixels: "Eppler E…387 mod".
    static QString ShownName(const QString& name, const QFontMetrics& metrics, int width);
    // What the field draws now.
    static QString ShownText(const QLineEdit* field);
    // What the label draws now.
    static QString ShownText(const QLabel* label);

    // For a tool tip request on widget: the whole text as the tip when shown is
    // shortened. False (nothing shown) when shown is the whole text, blanks around
    // it aside.
    static bool ShowWholeText(const QHelpEvent* event, QWidget* widget, const QString& text, const QString& shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NumberFit(QWidget* widget, bool names);
    bool fieldEvent(QLineEdit* field, QEvent* event);
    bool labelEvent(QLabel* label, QEvent* event);

    bool names_ = false;
};
