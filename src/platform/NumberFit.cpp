#include "NumberFit.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace {

const QString Ellipsis = QStringLiteral("\u2026");

// The margin a line edit keeps between its contents and its text.
constexpr int LineEditMargin = 2;

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The frame option a line edit paints its panel with.
QStyleOptionFrame panelOption(const QLineEdit* field)
{
    QStyleOptionFrame panel;
    panel.initFrom(field);
    panel.rect = field->contentsRect();
    panel.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, field) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    if (field->isReadOnly())
        panel.state |= QStyle::State_ReadOnly;
    panel.features = QStyleOptionFrame::None;
    return panel;
}

// Where the field draws its text.
QRect textRect(const QLineEdit* field, const QStyleOptionFrame& panel)
{
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &panel, field);
    return contents.marginsRemoved(field->textMargins()).adjusted(LineEditMargin, 0, -LineEditMargin, 0);
}

// A line edit scrolls once its text and the cursor no longer fit.
int textWidth(const QLineEdit* field)
{
    return textRect(field, panelOption(field)).width() - 1;
}

} // namespace

// The digits after the decimal point go first, the last one first, so what stays
// reads as the beginning of the number; its sign, whole digits and exponent stay,
// for they make its size. A number too long even for those shows the ellipsis
// alone: any of its digits would read as a number of another size. Text that is
// no number is shortened at its end.
QString NumberFit::Shown(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && isDigit(text.at(i)))
        ++i;
    const qsizetype wholeEnd = i;
    const QString point = QLocale().decimalPoint();
    if (i < n && (text.at(i) == QLatin1Char('.') || point.contains(text.at(i)))) {
        ++i;
        while (i < n && isDigit(text.at(i)))
            ++i;
    }
    const qsizetype fractionEnd = i;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            ++j;
        const qsizetype exponentDigits = j;
        while (j < n && isDigit(text.at(j)))
            ++j;
        if (j > exponentDigits)
            i = j;
    }
    const bool number = i == n && fractionEnd > digitsStart && (wholeEnd > digitsStart || fractionEnd > wholeEnd + 1);
    if (number) {
        const QString whole = text.left(wholeEnd);
        const QString fraction = text.mid(wholeEnd, fractionEnd - wholeEnd);
        const QString exponent = text.mid(fractionEnd);
        // A point left alone before the ellipsis says nothing: it goes with the last digit.
        for (qsizetype keep = fraction.size() - 1; keep >= 0; --keep) {
            if (keep == 1)
                continue;
            const QString candidate = whole + fraction.left(keep) + Ellipsis + exponent;
            if (metrics.horizontalAdvance(candidate) <= width)
                return candidate;
        }
        return Ellipsis;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void NumberFit::Install(QLineEdit* field)
{
    if (field != nullptr)
        field->installEventFilter(new NumberFit(field));
}

NumberFit::NumberFit(QLineEdit* field)
    : QObject(field)
{
}

QString NumberFit::ShownText(const QLineEdit* field)
{
    if (field->hasFocus())
        return field->text();
    return Shown(field->text(), field->fontMetrics(), textWidth(field));
}

bool NumberFit::ShowWholeText(const QHelpEvent* event, QWidget* widget, const QString& text, const QString& shown)
{
    if (shown == text)
        return false;
    QToolTip::showText(event->globalPos(), text, widget);
    return true;
}

bool NumberFit::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field == nullptr)
        return false;
    if (event->type() == QEvent::ToolTip) {
        const QString text = field->text();
        const QString fitted = Shown(text, field->fontMetrics(), textWidth(field));
        return ShowWholeText(static_cast<QHelpEvent*>(event), field, text, fitted);
    }
    if (event->type() != QEvent::Paint || field->hasFocus())
        return false;
    const QString shown = ShownText(field);
    if (shown == field->text())
        return false; // the field draws it as it is
    // The field's own drawing, with the shortened text in place of the whole one.
    const QStyleOptionFrame panel = panelOption(field);
    QPainter painter(field);
    field->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, field);
    const QRect r = textRect(field, panel);
    painter.setClipRect(r.adjusted(-LineEditMargin, 0, LineEditMargin, 0));
    painter.setFont(field->font());
    painter.setPen(field->palette().color(field->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const Qt::Alignment horizontal = QStyle::visualAlignment(field->layoutDirection(), field->alignment())
                                     & Qt::AlignHorizontal_Mask;
    painter.drawText(r, int(horizontal | Qt::AlignVCenter), shown);
    return true;
}
