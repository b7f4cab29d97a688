#include "Globals.h"

#include "platform/ChangeEvents.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImageReader>
#include <QImageWriter>
#include <QWidget>
#include <algorithm>

namespace Globals {

std::array<double, 12> rR{};
bool devVersion = false;

QString NthPart(const QString& text, int n)
{
    if (n <= 0)
        return QString();
    const qsizetype len = text.size();
    qsizetype pos = 0;
    for (int k = 1; k <= n; ++k) {
        while (pos < len && text.at(pos).unicode() <= 32)
            ++pos;
        const qsizetype start = pos;
        while (pos < len && text.at(pos).unicode() > 32)
            ++pos;
        if (start == pos)
            return QString();
        if (k == n)
            return text.mid(start, pos - start);
    }
    return QString();
}

namespace {

// The format characters that are drawn as a mark of their own: the number signs
// that stand before the digits they span (Unicode's prepended concatenation marks).
bool visibleFormat(char32_t c)
{
    return (c >= 0x0600 && c <= 0x0605) || c == 0x06DD || c == 0x070F || c == 0x0890 || c == 0x0891 || c == 0x08E2
           || c == 0x110BD || c == 0x110CD;
}

bool blankInName(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Other_Format:
        return !visibleFormat(c);
    default:
        return false;
    }
}

} // namespace

// One line in every list, title and menu entry: a tab in a menu entry starts its
// shortcut text, and in a list it widens the row to the screen's width. A format
// character either changes the order of the text after it (the bidirectional
// embeddings, overrides, isolates and marks), so that a title or a menu entry
// reads backwards from the name on, or it is invisible (zero-width blanks and
// joiners, the byte order mark, the soft hyphen), so that two names look alike:
// each is a blank, unless it is drawn as a mark of its own.
QString CleanName(const QString& name)
{
    QString clean;
    clean.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = name.at(i);
        char32_t code = c.unicode();
        qsizetype units = 1;
        if (c.isHighSurrogate() && i + 1 < n && name.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, name.at(i + 1));
            units = 2;
        }
        if (blankInName(code))
            clean += QLatin1Char(' ');
        else
            clean += name.mid(i, units);
        i += units - 1;
    }
    return clean;
}

namespace {

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool tagsEqual(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

} // namespace

int IndexFromTag(const QComboBox* list, const QVariant& tag)
{
    const int count = list->count();
    for (int row = 0; row < count; ++row)
        if (tagsEqual(list->itemData(row), tag))
            return row;
    return std::max(0, count / 2);
}

int IndexFromComboTag(const QComboBox* combo, const QVariant& tag)
{
    return IndexFromTag(combo, tag);
}

void SetToTag(QComboBox* list, const QVariant& tag)
{
    // An empty list has no row to select; it stays without a selection.
    if (list->count() == 0)
        return;
    ChangeEvents::SetListIndex(list, IndexFromTag(list, tag));
}

void SetComboToTag(QComboBox* combo, const QVariant& tag)
{
    SetToTag(combo, tag);
}

QString NameInQuestion(const QString& name)
{
    constexpr int kLongestName = 40;
    return name.size() > kLongestName ? name.left(kLongestName - 1) + QChar(0x2026) : name;
}

bool KillConfirm(const QString& consequence)
{
    MessageDialogSpec spec;
    spec.icon = 3;
    spec.message = QStringLiteral("Delete this record?");
    spec.explanation = QStringLiteral("This action cannot be undone.");
    if (!consequence.isEmpty())
        spec.explanation = consequence + QStringLiteral("\n\n") + spec.explanation;
    spec.actionCaption = QStringLiteral("Don't delete");
    spec.cancelCaption = QStringLiteral("Delete");
    spec.cancelVisible = true;
    // Escape or closing the dialog must never delete.
    spec.escapeButton = MessageDialogSpec::Button::Action;
    return Prompts::Current().ShowMessageDialog(spec) == MessageDialogSpec::Button::Cancel;
}

int AskSave()
{
    return AskSaveAbout(QString(), QString());
}

// Another window may have asked for another record already: the question says
// which record's changes it is about.
int AskSaveAbout(const QString& kind, const QString& name)
{
    MessageDialogSpec spec;
    spec.icon = 3;
    spec.message = QStringLiteral("Save changes?");
    if (!kind.isEmpty())
        spec.explanation = name.isEmpty() ? QStringLiteral("The new %1 has changes that are not saved.").arg(kind)
                                          : QStringLiteral("The %1 \"%2\" has changes that are not saved.").arg(kind, name);
    spec.actionCaption = QStringLiteral("Save");
    spec.cancelCaption = QStringLiteral("Cancel");
    spec.cancelVisible = true;
    spec.alternateCaption = QStringLiteral("Don't save");
    spec.alternateVisible = true;
    spec.escapeButton = MessageDialogSpec::Button::Cancel;
    switch (Prompts::Current().ShowMessageDialog(spec)) {
    case MessageDialogSpec::Button::Action: return 0;
    case MessageDialogSpec::Button::Cancel: return 1;
    case MessageDialogSpec::Button::Alternate: return 2;
    }
    return 1;
}

// Nothing can be saved, so nothing is offered but to drop the edits or keep
// them; the safe answer is the default, and every dismissal.
bool AskDiscardAbout(const QString& kind, const QString& name, const QString& why)
{
    MessageDialogSpec spec;
    spec.icon = 1;
    spec.message = name.isEmpty() ? QStringLiteral("The new %1 has changes that cannot be saved.").arg(kind)
                                  : QStringLiteral("The %1 \"%2\" has changes that cannot be saved.").arg(kind, name);
    spec.explanation = why;
    spec.actionCaption = QStringLiteral("Cancel");
    spec.alternateCaption = QStringLiteral("Discard changes");
    spec.alternateVisible = true;
    spec.escapeButton = MessageDialogSpec::Button::Action;
    return Prompts::Current().ShowMessageDialog(spec) == MessageDialogSpec::Button::Alternate;
}

bool AskModify()
{
    return AskModifyAbout(QString(), QString(), QString());
}

// Quit may ask about both editors' records in turn: the question says which
// stored record a Yes replaces, and under which name when it was renamed.
bool AskModifyAbout(const QString& kind, const QString& name, const QString& storedName, const QString& note)
{
    MessageDialogSpec spec;
    spec.icon = 3;
    spec.message = QStringLiteral("Do you really want to modify this database entry?");
    if (!kind.isEmpty()) {
        const QString stored = storedName.isEmpty() ? name : storedName;
        spec.explanation = QStringLiteral("The %1 \"%2\" in the database is replaced by the values shown").arg(kind, stored);
        if (stored != name)
            spec.explanation += QStringLiteral(", named \"%1\"").arg(name);
        spec.explanation += QLatin1Char('.');
    }
    if (!note.isEmpty())
        spec.explanation += (spec.explanation.isEmpty() ? QString() : QStringLiteral("\n\n")) + note;
    spec.actionCaption = QStringLiteral("No");
    spec.alternateCaption = QStringLiteral("Yes");
    spec.alternateVisible = true;
    spec.escapeButton = MessageDialogSpec::Button::Action;
    return Prompts::Current().ShowMessageDialog(spec) == MessageDialogSpec::Button::Alternate;
}

bool IsFileError(int lastErrorCode)
{
    QString message;
    switch (lastErrorCode) {
    case NoFileError: return false;
    case TargetNotExisting: message = QStringLiteral("Target not existing"); break;
    case FileNotFound: message = QStringLiteral("File not found"); break;
    case PermissionDenied: message = QStringLiteral("Permission denied"); break;
    case NoMemory: message = QStringLiteral("No memory"); break;
    case FileInUse: message = QStringLiteral("File is in use"); break;
    case InvalidName: message = QStringLiteral("Invalid name"); break;
    default: message = QStringLiteral("File error ") + QString::number(lastErrorCode); break;
    }
    Prompts::Current().MsgBox(message);
    return true;
}

bool WindowExists(const QWidget* window)
{
    if (window == nullptr)
        return false;
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [window](const QWidget* w) { return w == window && w->isVisible(); });
}

double GetMax(std::span<const double> values, int n)
{
    double result = 0;
    const int count = std::min<qsizetype>(n, qsizetype(values.size()));
    for (int i = 0; i < count; ++i)
        result = std::max(result, values[std::size_t(i)]);
    return result;
}

double GetMin(std::span<const double> values, int n)
{
    double result = 9999999999.0;
    const int count = std::min<qsizetype>(n, qsizetype(values.size()));
    for (int i = 0; i < count; ++i)
        result = std::min(result, values[std::size_t(i)]);
    return result;
}

QByteArray Pic2String(const QImage& picture)
{
    if (picture.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture))
        return QByteArray();
    return bytes;
}

QImage String2Pic(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QImage();
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // A camera's picture stands as the camera was held (its EXIF orientation).
    reader.setAutoTransform(true);
    QImage picture;
    if (!reader.read(&picture))
        return QImage();
    return picture;
}

} // namespace Globals
