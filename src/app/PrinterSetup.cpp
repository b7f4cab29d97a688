/*
 * Keeps the user's page layout in the preferences as a text block, reads it back, and prints with
 * it. Encode writes a header line and key=value lines, base64-encodes their UTF-8 and wraps the
 * result at 76 characters. Decode reverses this and returns nullopt for anything malformed,
 * oversized, or outside the page and printable-area limits. Apply loads the stored layout onto a
 * printer before Print shows the dialog, so the saved setup is what the dialog starts from.
 */
#include "PrinterSetup.h"

#include "platform/PrintSurface.h"
#include "platform/Prompts.h"

#include "model/Globals.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageSize>
#include <QPrinter>
#include <QStringList>
#include <cmath>

namespace PrinterSetup {

namespace {

// The preference key under which the encoded block is kept.
const char* const Key = "PrinterSetup";
// The first decoded line must equal this exactly, or the whole block is refused.
const char* const Header = "HarnveldPageSetup 1";
// No printer takes paper outside these sides; such a setup would print blank
// pages or rows off the page.
constexpr double MinPageMm = 10;
constexpr double MaxPageMm = 2000;
// The printable area left inside the margins, each way: at least this much and at
// least this part of the page.
constexpr double MinPrintableMm = 10;
// For example, a 100 mm side must keep 25 mm printable; a 20 mm side must keep 10 mm, since 0.25 ×
// 20 = 5 is below the minimum.
constexpr double MinPrintablePart = 0.25;

QString unitName(QPageLayout::Unit unit)
{
    switch (unit) {
    case QPageLayout::Millimeter: return QStringLiteral("mm");
    case QPageLayout::Point: return QStringLiteral("pt");
    case QPageLayout::Inch: return QStringLiteral("in");
    case QPageLayout::Pica: return QStringLiteral("pica");
    case QPageLayout::Didot: return QStringLiteral("didot");
    case QPageLayout::Cicero: return QStringLiteral("cicero");
    }
    // This is reached only for a unit outside the listed cases; it writes "mm".
    return QStringLiteral("mm");
}

// This is the inverse of unitName. An unknown name gives nullopt, which makes Decode refuse the
// block.
std::optional<QPageLayout::Unit> unitOf(const QString& name)
{
    for (auto unit : {QPageLayout::Millimeter, QPageLayout::Point, QPageLayout::Inch, QPageLayout::Pica,
                      QPageLayout::Didot, QPageLayout::Cicero})
        if (unitName(unit) == name)
            return unit;
    return std::nullopt;
}

QString number(double value)
{
    // This uses ten significant digits: 210 writes "210" and 297.0001 keeps all its digits.
    return QString::number(value, 'g', 10);
}

bool readNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    // Text that parses but is not finite is refused.
    return ok && std::isfinite(value);
}

} // namespace

QString Encode(const QPageLayout& layout)
{
    const QPageSize size = layout.pageSize();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    const QMarginsF m = layout.margins();
    QStringList lines;
    lines << QString::fromLatin1(Header);
    // A custom size is written as "custom". That matches no named key, so Decode rebuilds it from
    // the mm line.
    lines << QStringLiteral("size=%1").arg(size.id() == QPageSize::Custom ? QStringLiteral("custom") : size.key());
    lines << QStringLiteral("mm=%1x%2").arg(number(mm.width()), number(mm.height()));
    lines << QStringLiteral("orientation=%1")
                 .arg(layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    lines << QStringLiteral("unit=%1").arg(unitName(layout.units()));
    // The margins are in the layout's own unit, which the unit line records.
    lines << QStringLiteral("margins=%1,%2,%3,%4").arg(number(m.left()), number(m.top()), number(m.right()), number(m.bottom()));
    const QByteArray base64 = lines.join(QLatin1Char('\n')).toUtf8().toBase64();
    QStringList chunks;
    // For example, 200 base64 characters become lines of 76, 76 and 48.
    for (qsizetype i = 0; i < base64.size(); i += 76)
        chunks << QString::fromLatin1(base64.mid(i, 76));
    return chunks.join(QLatin1Char('\n'));
}

std::optional<QPageLayout> Decode(const QString& stored)
{
    QByteArray base64 = stored.toLatin1();
    // This strips the line breaks Encode added, and any carriage returns, before decoding.
    base64.replace('\r', QByteArray()).replace('\n', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // Invalid base64 or more than 4096 decoded bytes ends decoding here.
    if (!decoded || decoded.decoded.size() > 4096)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(decoded.decoded).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first() != QLatin1String(Header))
        return std::nullopt;

    QString sizeKey;
    double widthMm = 0, heightMm = 0;
    QString orientation;
    std::optional<QPageLayout::Unit> unit;
    QStringList margins;
    // Lines without "=" and unknown names are skipped; for a repeated name, the last value wins.
    for (const QString& line : lines.mid(1)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (name == QLatin1String("size"))
            sizeKey = value;
        else if (name == QLatin1String("mm")) {
            const QStringList wh = value.split(QLatin1Char('x'));
            if (wh.size() != 2 || !readNumber(wh[0], widthMm) || !readNumber(wh[1], heightMm))
                return std::nullopt;
        } else if (name == QLatin1String("orientation"))
            orientation = value;
        else if (name == QLatin1String("unit"))
            unit = unitOf(value);
        else if (name == QLatin1String("margins"))
            margins = value.split(QLatin1Char(','));
    }
    // The mm sides are checked even for a named size, so a missing mm line leaves them at 0 and
    // refuses the block.
    if (!(widthMm > 0 && heightMm > 0 && widthMm <= MaxPageMm && heightMm <= MaxPageMm) || !unit || margins.size() != 4)
        return std::nullopt;
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
        return std::nullopt;
    double m[4];
    for (int i = 0; i < 4; ++i)
        if (!readNumber(margins[i], m[i]) || m[i] < 0)
            return std::nullopt;

    // A named size comes back by its id; anything else as a custom size.
    QPageSize pageSize;
    // This scans every named id except Custom; the first key equal to the stored one wins.
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        if (id == int(QPageSize::Custom))
            continue;
        if (QPageSize::key(QPageSize::PageSizeId(id)) == sizeKey) {
            pageSize = QPageSize(QPageSize::PageSizeId(id));
            break;
        }
    }
    // No match (including "custom") leaves the size invalid, so the stored millimetre sides are
    // used.
    if (!pageSize.isValid())
        pageSize = QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter);
    const QPageLayout::Orientation o = orientation == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
    QPageLayout layout(pageSize, o, QMarginsF(m[0], m[1], m[2], m[3]), *unit);
    // If the built layout does not hold exactly the margins read, the block is refused.
    if (!layout.isValid() || layout.margins() != QMarginsF(m[0], m[1], m[2], m[3]))
        return std::nullopt;
    const QSizeF full = layout.fullRect(QPageLayout::Millimeter).size();
    const QSizeF printable = layout.paintRect(QPageLayout::Millimeter).size();
    // For example, a 210 mm wide page with 20 mm side margins leaves 170 mm, which passes; 100 mm
    // margins leave 10 mm, under 52.5, and are refused.
    auto sane = [](double side, double inside) {
        return side >= MinPageMm && side <= MaxPageMm && inside >= MinPrintableMm
               && inside >= MinPrintablePart * side;
    };
    if (!sane(full.width(), printable.width()) || !sane(full.height(), printable.height()))
        return std::nullopt;
    return layout;
}

std::optional<QPageLayout> Stored()
{
    const QString stored = Globals::FromPrefs(QString::fromLatin1(Key));
    // An empty preference means nothing has been stored.
    if (stored.isEmpty())
        return std::nullopt;
    return Decode(stored);
}

void Store(const QPageLayout& layout)
{
    Globals::ToPrefs(QString::fromLatin1(Key), Encode(layout));
}

void Apply(QPrinter& printer)
{
    // A block that fails to decode leaves the printer's own defaults.
    if (const auto layout = Stored())
        printer.setPageLayout(*layout);
}

void Print(const std::function<void(PrintSurface& surface)>& draw, const QString& failureText)
{
    QPrinter printer;
    Apply(printer);
    // A cancelled dialog ends here, without drawing and without a message.
    if (!Prompts::Current().PrintDialog(printer))
        return;
    PrintSurface surface(printer);
    // Finish runs whether or not the surface opened; a false result shows failureText.
    if (surface.IsOpen())
        draw(surface);
    if (!surface.Finish())
        Prompts::Current().MsgBox(failureText);
}

} // namespace PrinterSetup
