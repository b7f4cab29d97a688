#include "ShippedDatabase.h"

#include "airfoileditor/PictureFit.h"
#include "mainwindow/FolderImport.h"
#include "model/ClassDB.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "model/TextLineReader.h"
#include "platform/NativePath.h"
#include "platform/NumberText.h"
#include "platform/StaleFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#ifdef Q_OS_UNIX
#endif

namespace {

// A shipped picture is a small drawing; anything larger is not one.
constexpr qint64 kMaxPictureBytes = 1024 * 1024;

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool isOrLinks(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// No database, the user's or ours, is empty: a zero-byte file is one that never
// got written, and it only keeps the program from starting on a database. With a
// journal beside it, it is left alone: the engine would play that journal back
// into whatever file then stands at the path.
bool isEmptyFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != 0)
        return false;
    for (const char* companion : {"-journal", "-wal"})
        if (isOrLinks(path + QLatin1String(companion)))
            return false;
    return true;
}


// A build stopped hard (killed, power lost) leaves its part and the engine's
// journal next to the target, and nothing else would ever remove them. A part
// whose process still runs belongs to a build going on now.
void removeStaleParts(const QString& target)
{
    const QFileInfo info(target);
    const QRegularExpression ours(QStringLiteral("^%1\\.([0-9]{1,10})\\.part(-journal|-wal|-shm)?$")
                                      .arg(QRegularExpression::escape(info.fileName())));
    const qint64 self = QCoreApplication::applicationPid();
    StaleFiles::Sweep(info.absolutePath(),
                      {[&ours](const QString& name) { return ours.match(name).hasMatch(); },
                       [&](const QString& name, const struct stat&) {
                           const qint64 pid = ours.match(name).captured(1).toLongLong();
                           return pid > 0 && pid <= INT32_MAX && (pid == self || !StaleFiles::ProcessRuns(pid));
                       },
                       {}});
}

// Files of the folder whose names end in the extension, sorted. The folder import
// takes a wider set of names; an editor's backup ("clarky.prf~") is no data here.
QStringList dataFiles(const QString& folder, const QString& extension)
{
    return NativePath::FilePaths(folder,
                                 [&](const QString& name) { return name.endsWith(extension, Qt::CaseInsensitive); });
}

// The part replaces the target only where none stands or where an empty file does.
bool movePartToTarget(const QString& part, const QString& target)
{
    if (!isEmptyFile(target))
        return QFile::rename(part, target);
    std::error_code ec;
    std::filesystem::rename(NativePath::ToNative(part).toStdString(), NativePath::ToNative(target).toStdString(), ec);
    return !ec;
}

// The picture drawn into a blank well as a dropped picture would be, so any size
// of drawing fits the 180 x 40 pixels of the record.
bool storePicture(ClassDB& db, int32_t id, const QString& path, QString* error)
{
    QFile file;
    QString reason;
    if (!NativePath::OpenForReading(file, path, &reason))
        return fail(error, QStringLiteral("cannot open the picture: ") + reason);
    if (file.size() > kMaxPictureBytes)
        return fail(error, QStringLiteral("the picture is too large"));
    const QImage source = Globals::String2Pic(file.read(kMaxPictureBytes + 1));
    if (source.isNull())
        return fail(error, QStringLiteral("not a picture"));
    ClassProfile airfoil(&db);
    if (airfoil.DB2Profil(id) != id)
        return fail(error, QStringLiteral("the stored airfoil cannot be read back: ") + db.ErrorMessage());
    airfoil.Makepic();
    PictureFit::Draw(airfoil.pic, source);
    airfoil.SetPic(airfoil.pic);
    airfoil.Profil2DB();
    return airfoil.id == id || fail(error, QStringLiteral("the database refused the picture: ") + db.ErrorMessage());
}

// The airfoils' keys by the name of the polar file each came from.
using AirfoilKeys = QHash<QString, int32_t>;

bool linkPropeller(ClassDB& db, int32_t id, const ShippedDatabase::Link& link, const AirfoilKeys& airfoils,
                   QString* error)
{
    const int32_t airfoil = airfoils.value(link.airfoilFile, 0);
    if (airfoil <= 0)
        return fail(error, QStringLiteral("its airfoil file \"%1\" is not among the airfoils").arg(link.airfoilFile));
    ClassProp prop(&db);
    if (prop.DB2Prop(id) != id)
        return fail(error, QStringLiteral("the stored propeller cannot be read back: ") + db.ErrorMessage());
    prop.profil_id = airfoil;
    prop.lastrpm = link.rpm;
    prop.Prop2DB();
    return prop.id == id || fail(error, QStringLiteral("the database refused it: ") + db.ErrorMessage());
}

bool importAirfoils(ClassDB& db, const QString& folder, AirfoilKeys& keys, QString* error)
{
    FolderImport import(&db, FolderImport::Kind::Profiles, {});
    const QStringList files = dataFiles(folder, QStringLiteral(".prf"));
    if (files.isEmpty())
        return fail(error, QStringLiteral("no airfoil files (\"*.prf\") in %1").arg(folder));
    for (const QString& path : files) {
        const QFileInfo file(path);
        QString reason;
        if (!import.ImportFile(path, &reason))
            return fail(error, file.fileName() + QStringLiteral(": ") + reason);
        const int32_t id = db.GetLastRow(QStringLiteral("Profile"));
        keys.insert(file.fileName(), id);
        const QString picture = file.dir().filePath(file.completeBaseName() + QStringLiteral(".png"));
        if (QFileInfo(picture).isFile() && !storePicture(db, id, picture, &reason))
            return fail(error, QFileInfo(picture).fileName() + QStringLiteral(": ") + reason);
    }
    return true;
}

bool importPropellers(ClassDB& db, const QString& folder, const AirfoilKeys& airfoils, QString* error)
{
    const QStringList files = dataFiles(folder, QStringLiteral(".prp"));
    if (files.isEmpty())
        return fail(error, QStringLiteral("no propeller files (\"*.prp\") in %1").arg(folder));
    // Without it every shipped propeller would lack its airfoil and speed.
    const QString linkFile = QDir(folder).filePath(ShippedDatabase::LinkFileName());
    QHash<QString, ShippedDatabase::Link> links;
    QString reason;
    if (!ShippedDatabase::ReadLinks(linkFile, links, &reason))
        return fail(error, reason);

    FolderImport import(&db, FolderImport::Kind::Props, {});
    QSet<QString> used;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        if (!import.ImportFile(path, &reason))
            return fail(error, name + QStringLiteral(": ") + reason);
        // A shipped propeller without its airfoil would show no results.
        const auto link = links.constFind(name);
        if (link == links.constEnd())
            return fail(error, QStringLiteral("%1: not named in %2").arg(name, ShippedDatabase::LinkFileName()));
        used.insert(name);
        if (!linkPropeller(db, db.GetLastRow(QStringLiteral("Props")), *link, airfoils, &reason))
            return fail(error, name + QStringLiteral(": ") + reason);
    }
    for (auto it = links.constBegin(); it != links.constEnd(); ++it)
        if (!used.contains(it.key()))
            return fail(error, QStringLiteral("%1 names \"%2\", which is no propeller file of the folder")
                                   .arg(ShippedDatabase::LinkFileName(), it.key()));
    return true;
}

} // namespace

QString ShippedDatabase::LinkFileName()
{
    return QStringLiteral("links.txt");
}

bool ShippedDatabase::ReadLinks(const QString& path, QHash<QString, Link>& links, QString* error)
{
    const QString fileName = QFileInfo(path).fileName();
    TextLineReader file;
    if (!file.Open(path))
        return fail(error, QStringLiteral("%1: cannot open the file: %2")
                               .arg(NativePath::Readable(QDir::toNativeSeparators(path)), file.ErrorString()));
    for (int number = 1; !file.AtEnd(); ++number) {
        const QString line = file.ReadLine();
        const QString propFile = Globals::NthPart(line, 1);
        if (propFile.isEmpty() || propFile.startsWith(QLatin1Char('#')))
            continue;
        const QString rpmText = Globals::NthPart(line, 3);
        // A fourth field would be a file name with a blank in it, which links the wrong thing.
        if (rpmText.isEmpty() || !Globals::NthPart(line, 4).isEmpty())
            return fail(error, QStringLiteral("%1, line %2: not \"propeller-file airfoil-file rpm\"").arg(fileName).arg(number));
        // The whole field, not its leading number: "12,000" or "12k" is no 12.
        const std::optional<NumberText::NumberParts> digits = NumberText::SplitNumber(rpmText);
        const bool whole = digits && digits->sign.isEmpty() && digits->point.isEmpty() && digits->exponent.isEmpty();
        const double rpm = whole ? NumberText::Val(rpmText) : 0;
        if (!(rpm >= 1) || rpm > INT32_MAX)
            return fail(error, QStringLiteral("%1, line %2: the rpm \"%3\" is not a whole number above 0")
                                   .arg(fileName)
                                   .arg(number)
                                   .arg(rpmText));
        if (links.contains(propFile))
            return fail(error, QStringLiteral("%1, line %2: \"%3\" is named twice").arg(fileName).arg(number).arg(propFile));
        links.insert(propFile, Link{Globals::NthPart(line, 2), NumberText::ToInt32(rpm)});
    }
    // A line past the reader's limit ends the file early.
    if (!file.Refusal().isEmpty())
        return fail(error, QStringLiteral("%1: %2").arg(fileName, file.Refusal()));
    return true;
}

ShippedDatabase::Result ShippedDatabase::Build(const QString& dataFolder, const QString& target, QString* error)
{
    removeStaleParts(target);
    if (isOrLinks(target) && !isEmptyFile(target))
        return Result::AlreadyThere;
    if (!QFileInfo(dataFolder).isDir()) {
        fail(error, QStringLiteral("no data folder %1").arg(dataFolder));
        return Result::Failed;
    }
    const QDir data(dataFolder);

    // A name of this process next to the target, so the rename at the end stays on
    // one file system and two builds at once never share a half-made file.
    const QString part = QStringLiteral("%1.%2.part").arg(target).arg(QCoreApplication::applicationPid());
    QFile::remove(part);
    bool ok = false;
    {
        ClassDB db;
        // A build has no one to show a message to: the failure is told once, below.
        db.SetShowErrors(false);
        ok = db.NewDB(part) || fail(error, QStringLiteral("cannot create the database: ") + db.ErrorMessage());
        AirfoilKeys airfoils;
        ok = ok && importAirfoils(db, data.filePath(QStringLiteral("airfoils")), airfoils, error);
        ok = ok && importPropellers(db, data.filePath(QStringLiteral("propellers")), airfoils, error);
    }
    // Never onto a file that appeared meanwhile: QFile::rename does not replace one.
    if (ok && !movePartToTarget(part, target)) {
        ok = false;
        if (isOrLinks(target) && !isEmptyFile(target)) {
            QFile::remove(part);
            return Result::AlreadyThere;
        }
        fail(error, QStringLiteral("cannot rename %1 to %2").arg(part, target));
    }
    if (!ok) {
        QFile::remove(part);
        return Result::Failed;
    }
    return Result::Built;
}
