// The preferences store of module Globals.
#include "Globals.h"

#include "platform/AppVersion.h"
#include "platform/FileReplace.h"
#include "platform/NativePath.h"
#include "platform/NumberText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <cmath>

namespace Globals {

QString ThePrefs;
QString Delimiter;

namespace {

// A preferences file beyond this size is not ours; it is ignored like a missing one.
constexpr qint64 MaxPrefsFileSize = 1 << 20;

QString keyPart(const QString& field)
{
    const qsizetype eq = field.indexOf(QLatin1Char('='));
    return eq < 0 ? field : field.left(eq);
}

// Every value is stored with "%", ";" and NUL percent-encoded: a ";" would end the
// entry, so typed text could add or change other entries, and a NUL would make the
// whole file unreadable. Other text is stored as it is, so files written before
// this encoding read the same.
struct Escape {
    QChar character;
    QLatin1String code;
};
const Escape Escapes[] = {
    {QLatin1Char('%'), QLatin1String("%25")}, // first, so the other codes are not encoded again
    {QLatin1Char(';'), QLatin1String("%3B")},
    {QChar(0), QLatin1String("%00")},
};

QString encodeValue(QString value)
{
    for (const Escape& e : Escapes)
        value.replace(e.character, e.code);
    return value;
}

QString decodeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const Escape* match = nullptr;
        if (value.at(i) == QLatin1Char('%'))
            for (const Escape& e : Escapes)
                if (QStringView(value).mid(i, 3).compare(e.code, Qt::CaseInsensitive) == 0)
                    match = &e;
        if (match) {
            out += match->character;
            i += 2;
        } else {
            out += value.at(i);
        }
    }
    return out;
}

// Reads the file as UTF-8 text; anything that is not plain text of a sane size
// counts as no file.
bool readPrefsFile(const QString& path, QString& content)
{
    QFile file;
    if (!NativePath::OpenForReading(file, path, nullptr))
        return false;
    if (file.size() > MaxPrefsFileSize)
        return false;
    const QByteArray bytes = file.read(MaxPrefsFileSize + 1);
    if (bytes.size() > MaxPrefsFileSize || bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    content = text;
    return true;
}

} // namespace

QString PrefsFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("Harnveld Preferences"));
}

void ToPrefs(const QString& key, const QString& value)
{
    const QString stored = encodeValue(value);
    QStringList fields = ThePrefs.split(QLatin1Char(';'));
    fields.removeLast(); // the text after the last ";" is no entry
    QString result;
    bool matched = false;
    for (const QString& field : fields) {
        if (keyPart(field).compare(key, Qt::CaseInsensitive) == 0) {
            result += key + QLatin1Char('=') + stored;
            matched = true;
        } else {
            result += field;
        }
        result += QLatin1Char(';');
    }
    if (!matched)
        result += key + QLatin1Char('=') + stored + QLatin1Char(';');
    ThePrefs = result;
}

QString FromPrefs(const QString& key)
{
    const QStringList fields = ThePrefs.split(QLatin1Char(';'));
    for (const QString& field : fields) {
        if (keyPart(field).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        const QString value = eq < 0 ? QString() : field.mid(eq + 1);
        return decodeValue(value);
    }
    return QString();
}

void SetDefaultPrefs()
{
    ToPrefs(QStringLiteral("version"), AppVersion::LongVersion());
    ToPrefs(QStringLiteral("file"), QStringLiteral("HarnveldData.rpd"));
    ToPrefs(QStringLiteral("prop"), QStringLiteral("5"));
    ToPrefs(QStringLiteral("profil"), QStringLiteral("5"));
    ToPrefs(QStringLiteral("n"), QStringLiteral("8000"));
    ToPrefs(QStringLiteral("rho"), QStringLiteral("1.225"));
    ToPrefs(QStringLiteral("delimiter"), QStringLiteral("0"));
    ToPrefs(QStringLiteral("ShowPoints"), QStringLiteral("True"));
    ToPrefs(QStringLiteral("Combined"), QStringLiteral("False"));
    ToPrefs(QStringLiteral("Decdelimiter"), QStringLiteral("1"));
    ToPrefs(QStringLiteral("tau"), QStringLiteral("0"));
    ToPrefs(QStringLiteral("diagram"), QStringLiteral("0"));
}

void GetThePrefs()
{
    QString content;
    if (readPrefsFile(PrefsFilePath(), content)) {
        ThePrefs = content;
        if (FromPrefs(QStringLiteral("version")).compare(AppVersion::LongVersion(), Qt::CaseInsensitive) == 0)
            return;
    } else if (QFile::exists(PrefsFilePath())) {
        ThePrefs.clear(); // unreadable or not a preferences file: start afresh
    }
    SetDefaultPrefs();
}

void SaveThePrefs()
{
    // A write-protected file or folder is the user's choice and keeps the old
    // preferences silently; a save that fails on the way (a full disk) says so.
    const QString path = PrefsFilePath();
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !info.isWritable() || !info.permission(QFile::WriteOwner)))
        return; // a write-protected file stays as it is, even for a superuser
    if (!QDir().mkpath(info.path()) || !QFileInfo(info.path()).isWritable())
        return;
    FileReplace::Save(path, ThePrefs.toUtf8());
}

int PrefsCode(const QString& key, int count)
{
    const double code = NumberText::CDbl(FromPrefs(key));
    return code >= 0 && code < count && code == std::trunc(code) ? int(code) : -1;
}

void SetDelimiter()
{
    // A code from elsewhere that names no delimiter is no choice: the default, as
    // keeping the delimiter of before could mean none at all in the CSV file.
    static const char* const delimiters[] = {";", " ", "\t", ","};
    const int code = PrefsCode(QStringLiteral("Delimiter"), 4);
    Delimiter = QString::fromLatin1(delimiters[code < 0 ? 0 : code]);
}

} // namespace Globals
