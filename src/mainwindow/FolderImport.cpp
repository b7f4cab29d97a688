#include "FolderImport.h"

#include "model/ClassDB.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "model/TextLineReader.h"
#include "platform/ExceptionBarrier.h"
#include "platform/NativePath.h"
#include "platform/NumberText.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A longer list of failed files would not fit a message box.
constexpr int kListedFailures = 20;
// Enough of a file to tell text from binary.
constexpr qint64 kSniffBytes = 64 * 1024;

// Whether text starts with a number, as the readers take it (a line without one
// reads as 0, which says the file is not what it claims to be).
bool startsWithNumber(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i).isSpace())
        ++i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    bool digits = false;
    auto skipDigits = [&] {
        while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
            ++i;
            digits = true;
        }
    };
    skipDigits();
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        skipDigits();
    }
    return digits;
}

// A count: a number without a fractional part.
bool startsWithCount(const QString& text)
{
    const double value = NumberText::Val(text);
    return startsWithNumber(text) && value == std::trunc(value);
}

bool fieldsAreNumbers(const QString& line, int fields)
{
    for (int n = 1; n <= fields; ++n)
        if (!startsWithNumber(Globals::NthPart(line, n)))
            return false;
    return true;
}

bool fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

// An empty, binary or huge file is no import file, whatever its name says.
bool isTextFile(const QString& path, QString* reason)
{
    QFile file;
    QString error;
    if (!NativePath::OpenForReading(file, path, &error))
        return fail(reason, QStringLiteral("Cannot open the file: ") + error);
    if (const QString tooLarge = TextLineReader::SizeRefusal(file.size()); !tooLarge.isEmpty())
        return fail(reason, tooLarge);
    const QByteArray head = file.read(kSniffBytes);
    if (head.trimmed().isEmpty() && file.atEnd())
        return fail(reason, QStringLiteral("The file is empty."));
    if (head.contains('\0'))
        return fail(reason, QStringLiteral("Not a text file."));
    return true;
}

// The lines the polar reader reads must hold the numbers it takes from them, the
// file must not end before the last point, and no two polars may share a Reynolds
// number (their rows would be stored over each other).
bool isPolarFile(const QString& path, QString* reason)
{
    const QString notPolar = QStringLiteral("Not a polar file.");
    TextLineReader file;
    if (!file.Open(path))
        return fail(reason, file.OpenFailure(QStringLiteral("Cannot open the file: ")));
    file.ReadLine(); // the name
    if (!startsWithNumber(file.ReadLine()))
        return fail(reason, notPolar);
    const QString countLine = file.ReadLine();
    if (!startsWithCount(countLine))
        return fail(reason, notPolar);
    const int polars = std::clamp(NumberText::ToInt32(NumberText::Val(countLine)), 0, ClassProfile::MaxPolars);
    std::set<double> reynolds;
    for (int k = 0; k < polars; ++k) {
        if (file.AtEnd())
            return fail(reason, QStringLiteral("The file ends before polar %1.").arg(k + 1));
        const QString reLine = file.ReadLine();
        const QString pointsLine = file.ReadLine();
        if (!startsWithNumber(reLine) || !startsWithCount(pointsLine))
            return fail(reason, notPolar);
        const double re = NumberText::Val(reLine);
        if (!reynolds.insert(re).second)
            return fail(reason, QStringLiteral("Two of its polars have the Reynolds number %1.").arg(NumberText::Str(re)));
        const int points = std::clamp(NumberText::ToInt32(NumberText::Val(pointsLine)), 0, ClassPolare::MaxPoints);
        for (int j = 0; j < points; ++j) {
            if (file.AtEnd())
                return fail(reason, QStringLiteral("The file ends within polar %1.").arg(k + 1));
            if (!fieldsAreNumbers(file.ReadLine(), 3))
                return fail(reason, QStringLiteral("Point %1 of polar %2 is not three numbers.").arg(j + 1).arg(k + 1));
        }
    }
    return true;
}

bool isPropFile(const QString& path, QString* reason)
{
    const QString notProp = QStringLiteral("Not a propeller file.");
    TextLineReader file;
    if (!file.Open(path))
        return fail(reason, file.OpenFailure(QStringLiteral("Cannot open the file: ")));
    file.ReadLine(); // the name
    const QString diameter = file.ReadLine();
    if (!startsWithNumber(diameter) || !startsWithCount(file.ReadLine()))
        return fail(reason, notProp);
    for (int i = ClassProp::FirstStation; i <= ClassProp::LastStation; ++i) {
        if (file.AtEnd())
            return fail(reason, QStringLiteral("The file ends before station %1.").arg(i - ClassProp::FirstStation + 1));
        if (!fieldsAreNumbers(file.ReadLine(), 2))
            return fail(reason, notProp);
    }
    return true;
}

QString kindWord(FolderImport::Kind kind)
{
    return kind == FolderImport::Kind::Profiles ? QStringLiteral("airfoil") : QStringLiteral("propeller");
}

// An open database that can be written; a read-only one is told.
bool writable(ClassDB* db)
{
    if (db == nullptr || !db->IsOpen())
        return false;
    if (db->IsReadOnly()) {
        Prompts::Current().MsgBox(QStringLiteral("The database \"%1\" is read-only: nothing can be imported into it.")
                                      .arg(db->DisplayName()));
        return false;
    }
    return true;
}

QString files(int n)
{
    return n == 1 ? QStringLiteral("file") : QStringLiteral("files");
}

QString displayName(const QString& path)
{
    return NativePath::Readable(QFileInfo(path).fileName());
}

// The database's failures are gathered for the closing message instead of shown
// one box each, until this goes, however it goes.
class QuietErrors {
public:
    explicit QuietErrors(ClassDB& db)
        : db_(db)
        , show_(db.SetShowErrors(false))
    {
    }
    ~QuietErrors() { db_.SetShowErrors(show_); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    ClassDB& db_;
    bool show_;
};

} // namespace

// --- starting --------------------------------------------------------------------

QString FolderImport::Ending(Kind kind)
{
    return kind == Kind::Profiles ? QStringLiteral(".prf") : QStringLiteral(".prp");
}

QStringList FolderImport::MatchingFiles(const QString& folder, Kind kind)
{
    // Listed by the system's own names: Qt's listing leaves out names that are not
    // UTF-8. Sub-folders are not entered; a name matches wherever the ending stands
    // in it ("wing.prf.bak" too), in any letter case.
    return NativePath::FilePaths(
        folder, [kind](const QString& name) { return name.contains(Ending(kind), Qt::CaseInsensitive); });
}

FolderImport* FolderImport::Run(QWidget* window, ClassDB* db, Kind kind)
{
    // A database that cannot take the records is told before a folder is chosen.
    if (!writable(db))
        return nullptr;
    const QString folder = Prompts::Current().SelectFolder(FileDialogSpec());
    if (folder.isEmpty())
        return nullptr;
    return Start(window, db, kind, folder);
}

FolderImport* FolderImport::Start(QWidget* window, ClassDB* db, Kind kind, const QString& folder)
{
    if (!NativePath::IsFolder(folder) || !writable(db))
        return nullptr;
    auto* run = new FolderImport(db, kind, MatchingFiles(folder, kind), window);
    QTimer::singleShot(0, run, [run] { run->nextSlice(); });
    return run;
}

FolderImport::FolderImport(ClassDB* db, Kind kind, QStringList files, QWidget* window)
    : QObject(window)
    , db_(db)
    , kind_(kind)
    , files_(std::move(files))
    , window_(window)
    , hasWindow_(window != nullptr)
{
    if (kind_ == Kind::Profiles)
        profile_ = std::make_unique<ClassProfile>(db_);
    else
        prop_ = std::make_unique<ClassProp>(db_);
}

FolderImport::~FolderImport() = default;

// --- the work ----------------------------------------------------------------------

bool FolderImport::canGoOn() const
{
    // The window owns the database: once it is gone, db_ must not be touched.
    if (hasWindow_ && !window_)
        return false;
    return db_ != nullptr && db_->IsOpen();
}

void FolderImport::nextSlice()
{
    bool more = false;
    bool stopped = false;
    ExceptionBarrier::Run([&] {
        if (!canGoOn()) {
            stopped = true;
            return;
        }
        more = Step(sliceMs);
    });
    if (stopped) {
        emit Stopped();
        deleteLater();
        return;
    }
    if (more) {
        // The next slice comes after the events that queued up meanwhile.
        QTimer::singleShot(0, this, [this] { nextSlice(); });
        return;
    }
    ExceptionBarrier::Run([this] { Prompts::Current().MsgBox(Summary()); });
    emit Finished();
    deleteLater();
}

bool FolderImport::Step(int budgetMs)
{
    if (Done() || !canGoOn())
        return false;
    QElapsedTimer clock;
    clock.start();
    // One commit per slice rather than per file: each file is a unit nested in
    // the slice's transaction and rolls back alone when it fails. The slice ends
    // before control goes back to the event loop, so no lock outlives it.
    const QuietErrors quiet(*db_);
    QStringList stored;
    std::vector<Stored> records;
    int tried = 0;
    {
        ClassDB::Transaction slice(*db_);
        const bool again = !retry_.isEmpty();
        bool failed = false;
        do {
            const QString path = again ? retry_.takeFirst() : files_.at(next_++);
            ++tried;
            QString reason;
            if (ImportFile(path, &reason)) {
                stored << path;
                records.push_back(kind_ == Kind::Profiles ? Stored{path, profile_->id, profile_->name}
                                                          : Stored{path, prop_->id, prop_->name});
            } else {
                failures_.push_back({displayName(path), reason});
                failed = true;
            }
            // A failure may have ended the slice's transaction in the engine: the
            // files after it go into a slice of their own.
        } while (!again && !failed && !Done() && clock.elapsed() < budgetMs);
        if (slice.Begun() && !slice.Commit()) {
            // Nothing of this slice reached the file. Which file the commit failed
            // for is not known, so each is tried again alone.
            if (tried > 1) {
                retry_ << stored;
            } else {
                for (const QString& path : std::as_const(stored))
                    failures_.push_back({displayName(path), QStringLiteral("The database refused it: ") + db_->ErrorMessage()});
            }
            stored.clear();
            records.clear();
        }
    }
    imported_ += int(stored.size());
    stored_.insert(stored_.end(), records.begin(), records.end());
    if (Done() || !canGoOn() || db_->LeftItsName() || db_->ReplacedInPlace())
        checkStored();
    return !Done();
}

// A sync tool's copy renamed over the file, or another program's copy written
// over it, holds what it holds: only what the file now at the name holds counts
// as imported.
void FolderImport::checkStored()
{
    if (checked_ || db_ == nullptr || !db_->IsOpen() || !(db_->LeftItsName() || db_->ReplacedInPlace()))
        return;
    checked_ = true;
    const QString table = kind_ == Kind::Profiles ? QStringLiteral("Profile") : QStringLiteral("Props");
    std::vector<int32_t> keys;
    for (const Stored& stored : stored_)
        keys.push_back(stored.key);
    const std::optional<QStringList> names = db_->NamesAtItsName(table, keys);
    const QString reason = QStringLiteral("\"%1\" was %2 by another program since, and the file at its name does "
                                          "not hold it.")
                               .arg(db_->DisplayName(), db_->LeftItsName() ? QStringLiteral("moved, replaced or deleted")
                                                                           : QStringLiteral("replaced"));
    std::vector<Stored> held;
    for (std::size_t i = 0; i < stored_.size(); ++i) {
        if (names && names->at(qsizetype(i)) == stored_[i].name)
            held.push_back(stored_[i]);
        else
            failures_.push_back({displayName(stored_[i].path), reason});
    }
    stored_ = std::move(held);
    imported_ = int(stored_.size());
    // Named in the order the files were taken.
    QHash<QString, qsizetype> order;
    for (qsizetype i = 0; i < files_.size(); ++i)
        order.insert(displayName(files_.at(i)), i);
    std::stable_sort(failures_.begin(), failures_.end(), [&order](const Failure& a, const Failure& b) {
        return order.value(a.file, -1) < order.value(b.file, -1);
    });
}

void FolderImport::ImportAll()
{
    while (Step(1000)) {
    }
}

bool FolderImport::ImportFile(const QString& path, QString* reason)
{
    bool ok = false;
    QString message;
    // Whatever escapes one file (a failed allocation too) ends that file only.
    if (ExceptionBarrier::Try([&] { ok = importFile(path, reason); }, &message))
        return ok;
    return fail(reason, QStringLiteral("Fehler ") + message);
}

bool FolderImport::importFile(const QString& path, QString* reason)
{
    if (!canGoOn())
        return fail(reason, QStringLiteral("The database is closed."));
    if (!isTextFile(path, reason))
        return false;
    if (kind_ == Kind::Profiles) {
        // The reader refuses more polars or points than a record holds; the shape
        // check then refuses what only looks like a polar file.
        return profile_->get_polaren(path, reason) && isPolarFile(path, reason) && store(path, reason);
    }
    return prop_->read_propgeo(path, reason) && isPropFile(path, reason) && store(path, reason);
}

bool FolderImport::store(const QString& path, QString* reason)
{
    const QuietErrors quiet(*db_);
    ClassDB::Transaction unit(*db_);
    bool ok = unit.Begun() && (kind_ == Kind::Profiles ? writeProfile() : writeProp());
    if (ok && Storing)
        Storing(path);
    ok = ok && unit.Commit();
    if (ok)
        return true;
    unit.Rollback();
    (kind_ == Kind::Profiles ? profile_->id : prop_->id) = 0;
    return fail(reason, QStringLiteral("The database refused it: ") + db_->ErrorMessage());
}

bool FolderImport::writeProfile()
{
    profile_->id = 0;
    profile_->Profil2DB();
    bool ok = profile_->id > 0;
    const int polars = std::clamp(profile_->n_res, 0, ClassProfile::MaxPolars);
    for (int j = 0; ok && j < polars; ++j) {
        ClassPolare* polar = profile_->Polare[std::size_t(j)].get();
        ok = polar != nullptr && polar->Polare2DB(profile_->id, profile_->re[std::size_t(j)]);
    }
    return ok;
}

bool FolderImport::writeProp()
{
    prop_->id = 0;
    prop_->Prop2DB();
    return prop_->id > 0;
}

// --- the closing message --------------------------------------------------------

QString FolderImport::Summary() const
{
    const QString word = kindWord(kind_);
    if (files_.isEmpty())
        return QStringLiteral("The folder holds no %1 files (\"%2\"): nothing was imported.").arg(word, Ending(kind_));
    if (failures_.empty())
        return QStringLiteral("%1 %2 %3 imported.").arg(imported_).arg(word, files(imported_));
    QString text = QStringLiteral("%1 of %2 %3 %4 imported.").arg(imported_).arg(Total()).arg(word, files(Total()));
    text += QStringLiteral("\n\nNot imported:");
    const int listed = std::min(int(failures_.size()), kListedFailures);
    for (int i = 0; i < listed; ++i)
        text += QStringLiteral("\n") + failures_[std::size_t(i)].file + QStringLiteral(": ") + failures_[std::size_t(i)].reason;
    if (int(failures_.size()) > listed)
        text += QStringLiteral("\n... and %1 more.").arg(int(failures_.size()) - listed);
    return text;
}
