#include "NumberFit.h"

#include "Graphics.h"
#include "NumberText.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

const QString Ellipsis = QStringLiteral("\u2026");

// The margin a line edit keeps between its contents and its text.
constexpr int LineEditMargin = 2;

// Shortened forms of one number, each narrower than the one before it.
using Forms = std::vector<QString>;

// The significant digits a form shows: from its first digit that is not 0 to its
// power of ten.
qsizetype significantShown(const QString& form)
{
    qsizetype count = 0;
    bool started = false;
    for (const QChar c : form) {
        if (c == QLatin1Char('e') || c == QLatin1Char('E'))
            break;
        if (!c.isDigit())
            continue;
        started = started || c != QLatin1Char('0');
        count += started ? 1 : 0;
    }
    return count;
}

// The digits after the decimal point go first, the last one first, so what stays
// reads as the beginning of the number; its sign, whole digits and exponent stay,
// for they make its size. A number below 1 keeps its first significant digit:
// "0.000…" for 0.000345 would read as 0.
Forms decimalForms(const NumberText::NumberParts& n)
{
    Forms forms;
    const QString lead = n.sign + n.whole;
    const qsizetype fewest = n.DecimalsToFirstSignificant();
    // A point left alone before the ellipsis says nothing: it goes with the last digit.
    for (qsizetype keep = n.fraction.size() - 1; keep >= std::max<qsizetype>(fewest, 1); --keep)
        forms.push_back(lead + n.point + n.fraction.left(keep) + Ellipsis + n.exponent);
    if (fewest == 0 && !n.whole.isEmpty() && !n.point.isEmpty())
        forms.push_back(lead + Ellipsis + n.exponent);
    // Before a power of ten, one digit cut short says less than that digit
    // rounded ("9…e+20" against "1e+21"), as with powerForms.
    if (!n.exponent.isEmpty())
        std::erase_if(forms, [](const QString& form) { return significantShown(form) < 2; });
    return forms;
}

// Whole digits too many for the place, or decimals that leave out more digits: one
// whole digit and a power of ten, with every digit where that fits, else the last
// ones go first, down to two digits: a first digit alone before the ellipsis
// ("9…e+10" for 99999999999) says less than that digit rounded ("1e+11"), which
// is as short and as near as one digit comes. Only forms that show more than
// moreThan significant digits.
struct PowerForms {
    QString whole; // nothing left out
    Forms shortened;
};

PowerForms powerForms(const NumberText::NumberParts& n, const QString& digits, const QString& decimalPoint,
                      qsizetype moreThan)
{
    PowerForms forms;
    // A zero has no power of ten, and no power of ten shows more than every digit.
    if (digits.isEmpty() || digits.size() <= moreThan)
        return forms;
    const QString power = NumberText::ExponentText(n.Magnitude());
    const QString first = n.sign + digits.at(0);
    if (digits.size() == 1) {
        forms.whole = first + power;
        return forms;
    }
    const QString point = !n.point.isEmpty()      ? n.point
                          : !decimalPoint.isEmpty() ? decimalPoint
                                                    : QLocale().decimalPoint();
    forms.whole = first + point + digits.mid(1) + power;
    for (qsizetype keep = digits.size() - 2; keep >= std::max<qsizetype>(moreThan, 1); --keep)
        forms.shortened.push_back(first + point + digits.mid(1, keep) + Ellipsis + power);
    return forms;
}

// The narrowest forms of a number: its first significant digit rounded, with its
// power of ten ("1e+11" for 99999999999), then with the power written short
// ("1e11"). Where two digits cut short no longer fit, a rounded digit says more
// than one cut short or the ellipsis alone. None for 0.
Forms roundedForms(const NumberText::NumberParts& n)
{
    const QString digits = n.SignificantDigits();
    if (digits.isEmpty())
        return {};
    int first = digits.at(0).digitValue();
    int magnitude = n.Magnitude();
    if (digits.size() > 1 && digits.at(1).digitValue() >= 5 && ++first == 10) {
        first = 1;
        ++magnitude;
    }
    const QString mantissa = n.sign + QString::number(first);
    const QString power = NumberText::ExponentText(magnitude);
    return {mantissa + power, mantissa + QString(power).remove(QLatin1Char('+'))};
}

// The first of forms that fits into width; empty when none does.
QString firstFitting(const Forms& forms, const NumberFit::Measure& measure, double width)
{
    const auto fits = std::partition_point(forms.begin(), forms.end(),
                                           [&](const QString& form) { return measure(form) > width; });
    return fits == forms.end() ? QString() : *fits;
}

// A number (n, written as number) in width: the form that shows the most of its
// significant digits, and of two that show as many the decimal one, which reads
// without a power of ten ("8.12e-3" over "0.008…", "0.12…" over "1.2…e-1"). A
// number too long even for two digits cut short and its power of ten shows its
// first digit rounded; the ellipsis alone only where not even that fits: any
// digits cut from it would read as a number of another size.
QString shortened(const QString& number, const NumberText::NumberParts& n, const NumberFit::Measure& measure,
                  double width, const QString& decimalPoint)
{
    if (measure(number) <= width)
        return number;
    const QString decimal = firstFitting(decimalForms(n), measure, width);
    const qsizetype decimalDigits = decimal.isEmpty() ? 0 : significantShown(decimal);
    const PowerForms power = powerForms(n, n.SignificantDigits(), decimalPoint, decimalDigits);
    if (!power.whole.isEmpty() && measure(power.whole) <= width)
        return power.whole;
    if (QString form = firstFitting(power.shortened, measure, width); !form.isEmpty())
        return form;
    if (!decimal.isEmpty())
        return decimal;
    const QString rounded = firstFitting(roundedForms(n), measure, width);
    return rounded.isEmpty() ? Ellipsis : rounded;
}

// Text that is no number, shortened at its end.
QString cutAtEnd(const QString& text, const NumberFit::Measure& measure, double width)
{
    for (qsizetype keep = text.size(); keep > 0; --keep) {
        if (keep < text.size() && text.at(keep).isLowSurrogate())
            continue; // never half a character
        const QString cut = text.left(keep) + Ellipsis;
        if (measure(cut) <= width)
            return cut;
    }
    return Ellipsis;
}

NumberFit::Measure advanceIn(const QFontMetrics& metrics)
{
    return [&metrics](const QString& text) { return double(metrics.horizontalAdvance(text)); };
}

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

// A field squeezes its text a little rather than show the ellipsis alone.
constexpr double NarrowestSqueeze = 0.8;

// What a field draws, and how much narrower than the font draws it.
struct FieldText {
    QString text;
    double squeeze = 1;
};

// Where only the ellipsis would fit, the narrowest whole form of the text (the
// text, or its rounded first digit with a short power of ten) is drawn a little
// narrower, when that is enough: "1e400" in a field for four digits.
FieldText fieldText(const QLineEdit* field)
{
    const QString text = field->text();
    if (field->hasFocus())
        return {text};
    const QFontMetrics metrics = field->fontMetrics();
    const int width = textWidth(field);
    const QString shown = NumberFit::Shown(text, metrics, width);
    if (shown != Ellipsis)
        return {shown};
    QString narrowest = text.trimmed();
    if (const std::optional<NumberText::NumberParts> n = NumberText::SplitNumber(narrowest)) {
        const Forms rounded = roundedForms(*n);
        if (!rounded.empty() && metrics.horizontalAdvance(rounded.back()) < metrics.horizontalAdvance(narrowest))
            narrowest = rounded.back();
    }
    const int need = metrics.horizontalAdvance(narrowest);
    if (need > 0 && width >= need * NarrowestSqueeze)
        return {narrowest, std::min(1.0, double(width) / need)};
    return {shown};
}

// Labels that draw their text as one line of plain text.
bool fitsLabel(const QLabel* label)
{
    if (label->wordWrap() || label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText)
        return false;
    return label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text());
}

// Where the label draws its text: inside its margin and, on the side it is
// aligned to, its indent.
QRect textRect(const QLabel* label)
{
    const int margin = label->margin();
    QRect r = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (align & Qt::AlignLeft)
            r.setLeft(r.left() + indent);
        if (align & Qt::AlignRight)
            r.setRight(r.right() - indent);
    }
    return r;
}

} // namespace

NumberFit::Advances::Advances(const QFont& font)
    : font_(font)
    , metrics_(font)
{
    ascii_.fill(-1);
    for (const char* c = "0123456789.,+-eE"; *c != 0; ++c)
        ascii_[std::size_t(*c)] = metrics_.horizontalAdvance(QLatin1Char(*c));
    ellipsis_ = metrics_.horizontalAdvance(Ellipsis.at(0));
    // Pairs of these characters that the font kerns would make a sum of advances
    // differ from the text as drawn.
    for (const char* probe : {"-1.0123456789e+9", "0.98765432,1e-7", "-4.7\u2026e+1"}) {
        const QString text = QString::fromUtf8(probe);
        double sum = 0;
        for (const QChar c : text)
            sum += c == Ellipsis.at(0) ? ellipsis_ : ascii_[c.unicode()];
        if (std::abs(sum - metrics_.horizontalAdvance(text)) > 0.01)
            kerns_ = true;
    }
}

double NumberFit::Advances::operator()(const QString& text) const
{
    if (kerns_)
        return metrics_.horizontalAdvance(text);
    double width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < AsciiSize && ascii_[u] >= 0)
            width += ascii_[u];
        else if (c == Ellipsis.at(0))
            width += ellipsis_;
        else
            return metrics_.horizontalAdvance(text);
    }
    return width;
}

QString NumberFit::Shown(const QString& text, const QFontMetrics& metrics, int width, const QString& decimalPoint)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Blanks around a number take room and say nothing: it is fitted bare.
    const QString bare = text.trimmed();
    const std::optional<NumberText::NumberParts> number = NumberText::SplitNumber(bare);
    if (!number)
        return metrics.elidedText(text, Qt::ElideRight, width);
    return shortened(bare, *number, advanceIn(metrics), width, decimalPoint);
}

QString NumberFit::Shown(const QString& text, const Measure& measure, double width, const QString& decimalPoint)
{
    if (measure(text) <= width)
        return text;
    // Blanks around a number take room and say nothing: it is fitted bare.
    const QString bare = text.trimmed();
    const std::optional<NumberText::NumberParts> number = NumberText::SplitNumber(bare);
    if (!number)
        return cutAtEnd(text, measure, width);
    return shortened(bare, *number, measure, width, decimalPoint);
}

QString NumberFit::CutAtEnd(const QString& text, const Measure& measure, double width)
{
    return measure(text) <= width ? text : cutAtEnd(text, measure, width);
}

QString NumberFit::CutAtEnd(const QString& text, Graphics& g, double width)
{
    return CutAtEnd(text, [&g](const QString& t) { return g.StringWidth(t); }, width);
}

QString NumberFit::ShownWithin(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const std::optional<NumberText::NumberParts> number = NumberText::LastNumberIn(text);
    if (!number)
        return metrics.elidedText(text, Qt::ElideRight, width);
    const QString before = text.left(number->start);
    const QString after = text.mid(number->end);
    const int room = width - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
    const QString shown = before + Shown(text.mid(number->start, number->end - number->start), metrics, room) + after;
    if (metrics.horizontalAdvance(shown) <= width)
        return shown;
    // Not even the words fit: they are shortened, and no digit of the number shows.
    return cutAtEnd(before, advanceIn(metrics), width);
}

void NumberFit::Install(QLineEdit* field)
{
    if (field != nullptr)
        field->installEventFilter(new NumberFit(field, false));
}

void NumberFit::Install(QLabel* label)
{
    if (label != nullptr)
        label->installEventFilter(new NumberFit(label, false));
}

void NumberFit::InstallName(QLabel* label)
{
    if (label != nullptr)
        label->installEventFilter(new NumberFit(label, true));
}

NumberFit::NumberFit(QWidget* widget, bool names)
    : QObject(widget)
    , names_(names)
{
}

QString NumberFit::ShownName(const QString& name, const QFontMetrics& metrics, int width)
{
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

QString NumberFit::ShownText(const QLineEdit* field)
{
    return fieldText(field).text;
}

QString NumberFit::ShownText(const QLabel* label)
{
    if (!fitsLabel(label))
        return label->text();
    for (const QObject* child : label->children())
        if (const auto* fit = dynamic_cast<const NumberFit*>(child); fit != nullptr && fit->names_)
            return ShownName(label->text(), label->fontMetrics(), textRect(label).width());
    return ShownWithin(label->text(), label->fontMetrics(), textRect(label).width());
}

bool NumberFit::ShowWholeText(const QHelpEvent* event, QWidget* widget, const QString& text, const QString& shown)
{
    if (shown == text || shown == text.trimmed())
        return false;
    QToolTip::showText(event->globalPos(), text, widget);
    return true;
}

bool NumberFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip && event->type() != QEvent::Paint)
        return false;
    if (auto* field = qobject_cast<QLineEdit*>(watched))
        return fieldEvent(field, event);
    if (auto* label = qobject_cast<QLabel*>(watched))
        return labelEvent(label, event);
    return false;
}

bool NumberFit::fieldEvent(QLineEdit* field, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const QString text = field->text();
        const QString fitted = Shown(text, field->fontMetrics(), textWidth(field));
        return ShowWholeText(static_cast<QHelpEvent*>(event), field, text, fitted);
    }
    if (field->hasFocus())
        return false;
    const FieldText shown = fieldText(field);
    if (shown.text == field->text())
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
    painter.translate(r.left(), 0);
    painter.scale(shown.squeeze, 1);
    painter.drawText(QRectF(0, r.top(), r.width() / shown.squeeze, r.height()), int(horizontal | Qt::AlignVCenter),
                     shown.text);
    return true;
}

bool NumberFit::labelEvent(QLabel* label, QEvent* event)
{
    const QString text = label->text();
    const QString shown = ShownText(label);
    if (event->type() == QEvent::ToolTip)
        return ShowWholeText(static_cast<QHelpEvent*>(event), label, text, shown);
    if (shown == text)
        return false; // the label draws it as it is
    // The label's own drawing of a frameless plain text, with the shortened text.
    QPainter painter(label);
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    label->style()->drawItemText(&painter, textRect(label), int(align), label->palette(), label->isEnabled(), shown,
                                 label->foregroundRole());
    return true;
}
