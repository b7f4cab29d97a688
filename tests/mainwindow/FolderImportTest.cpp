/*
 * Checks FolderImport, which gathers every file of one kind from a folder (".prf" for airfoils,
 * ".prp" for propellers) and stores each into a ClassDB database, gathering each refused file and
 * its reason for one summary instead of a message per file. Helpers write polar and propeller
 * files in the text layout the readers take, plus empty, binary, truncated and oversized variants;
 * Folder holds a temporary directory that can also hold names that are not UTF-8. An import runs
 * all at once through ImportAll, one step at a time through Step, or from the event loop through
 * Run or Start, in slices bounded by sliceMs. The Storing hook runs as a file is stored, letting a
 * test throw or replace the database file from another process.
 */
#include "ModelTestSupport.h"
#include "ReadOnlyFiles.h"
#include "TestSupport.h"
#include "mainwindow/FolderImport.h"
#include "model/ClassDB.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/TextLineReader.h"
#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <new>

namespace {

using Kind = FolderImport::Kind;

// One polar for polarFile: its Reynolds number and how many points it holds.
struct Polar {
    double re;
    int points;
};

// A polar file: name, delta_beta, the polars (points with ca = 0.1 j, cw = 0.01 + 0.001 j,
// alpha = j - 2), a skipped line and two remarks.
QByteArray polarFile(const QString& name, const std::vector<Polar>& polars)
{
    // The name, delta_beta 1.5 and the number of polars, then per polar its Reynolds number to ten
    // significant digits, its point count and one line per point. Polar{50000, 3} gives "50000",
    // "3", then "0 0.01 -2", "0.1 0.011 -1" and "0.2 0.012 0".
    QByteArray text = name.toUtf8() + "\n1.5\n" + QByteArray::number(qsizetype(polars.size())) + "\n";
    for (const Polar& p : polars) {
        text += QByteArray::number(p.re, 'g', 10) + "\n" + QByteArray::number(p.points) + "\n";
        for (int j = 0; j < p.points; ++j)
            text += QByteArray::number(0.1 * j) + " " + QByteArray::number(0.01 + 0.001 * j) + " "
                + QByteArray::number(j - 2) + "\n";
    }
    // The empty line is the skipped one; Rem1 is later expected to read back as "remark one".
    return text + "\nremark one\nremark two\n";
}

QByteArray propFile(const QString& name)
{
    // The name, 254 (read back as Dia 254.0) and 2 (read back as blattzahl 2), then nine stations
    // of two numbers, falling from "0.14 38" to "0.06 14".
    QByteArray text = name.toUtf8() + "\n254\n2\n";
    for (int i = 0; i < 9; ++i)
        text += QByteArray::number(0.14 - 0.01 * i) + " " + QByteArray::number(38 - 3 * i) + "\n";
    return text;
}

QByteArray firstLines(const QByteArray& text, int n)
{
    // Keeps the first n lines and always ends with a line end. For a 10-point polar, 8 lines are
    // the name, delta_beta, the polar count, the Reynolds number, the point count and three
    // points, so the file ends within polar 1.
    return text.split('\n').mid(0, n).join('\n') + '\n';
}

// Bytes of a file that is no text: a picture file's start, with NUL bytes.
QByteArray binaryFile()
{
    static const char head[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10";
    // Subtracting 1 drops only the NUL the literal adds; the NULs inside are kept because the
    // length is given.
    return QByteArray(head, sizeof head - 1) + QByteArray(64, '\xff');
}

class Folder {
public:
    // The folder gets owner read, write and search rights and read and search rights for others.
    Folder() { QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther); }
    // Qt's own removal passes over names that are not UTF-8.
    ~Folder()
    {
        std::error_code failure;
        // std::filesystem gets the encoded bytes, so names that are not UTF-8 are removed too; the
        // error_code overload keeps a failed removal from throwing.
        std::filesystem::remove_all(QFile::encodeName(dir_.path()).toStdString(), failure);
    }
    // An empty name gives the folder itself.
    QString Path(const QString& name = QString()) const { return name.isEmpty() ? dir_.path() : dir_.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        // A failed ASSERT returns from this helper only; the test goes on without the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString Sub(const QString& name) const
    {
        // mkpath also makes any missing parent folders; its result is not checked.
        QDir(dir_.path()).mkpath(name);
        return Path(name);
    }
    // A file whose name is these bytes, UTF-8 or not.
    void WriteRaw(const QString& sub, const QByteArray& name, const QByteArray& bytes) const
    {
        // The name bytes are joined to the encoded folder path, so they never pass through a
        // QString.
        ASSERT_TRUE(TestSupport::WriteNativeFile(QFile::encodeName(Path(sub)) + '/' + name, bytes));
    }

private:
    QTemporaryDir dir_;
};

std::unique_ptr<ClassDB> newDatabase(const QString& path)
{
    {
        // The maker is destroyed at the end of this scope, before a second ClassDB opens the new
        // file.
        ClassDB maker;
        if (!maker.NewDB(path))
            return nullptr;
    }
    auto db = std::make_unique<ClassDB>();
    // Either failure gives nullptr, which callers catch with ASSERT_TRUE.
    if (db->OpenDB(path) != ClassDB::Opened)
        return nullptr;
    return db;
}

// Collects field 1 of each row as text; a failed select gives the single entry "<error>", so the
// comparison shows it.
QStringList column(ClassDB& db, const QString& sql)
{
    QStringList values;
    auto rows = db.Select(sql);
    if (!rows)
        return {QStringLiteral("<error>")};
    for (RecordSet set = *rows; !set.Eof(); set.MoveNext())
        values << set.IdxField(1).StringValue();
    return values;
}

int count(ClassDB& db, const QString& sql)
{
    const QStringList values = column(db, sql);
    // -1 when the query gives other than exactly one row.
    return values.size() == 1 ? values[0].toInt() : -1;
}

QStringList failedNames(const FolderImport& run)
{
    QStringList names;
    // Names come in the order Failures holds them, which the tests compare against.
    for (const auto& f : run.Failures())
        names << f.file;
    return names;
}

QString reasonFor(const FolderImport& run, const QString& file)
{
    for (const auto& f : run.Failures())
        if (f.file == file)
            return f.reason;
    // A marker value, so an expectation on a file that did not fail reports something readable.
    return QStringLiteral("<not failed>");
}

} // namespace

TEST(FolderImport, TakesFilesWhoseNameHoldsTheEndingButNoFolders)
{
    Folder folder;
    // The names cover a plain match, another ending, the ending inside a longer name, upper case,
    // a hidden name, a propeller file and a name that is only "prf" with no dot.
    for (const char* name : {"a.prf", "b.txt", "wing.prf.bak", "UPPER.PRF", ".hidden.prf", "p.prp", "prf"})
        folder.Write(QString::fromLatin1(name), "x");
    // A folder whose name matches, holding a matching file: neither may be listed.
    folder.Sub(QStringLiteral("c.prf"));
    folder.Write(QStringLiteral("c.prf/inner.prf"), "x");

    QStringList names;
    for (const QString& path : FolderImport::MatchingFiles(folder.Path(), Kind::Profiles))
        names << QFileInfo(path).fileName();
    // Matching ignores case and takes names that hold ".prf" anywhere, hidden ones too, but not
    // "prf" alone or folders, and does not look into subfolders. The list is in byte order: '.'
    // and upper case before lower case.
    EXPECT_EQ(names, (QStringList{".hidden.prf", "UPPER.PRF", "a.prf", "wing.prf.bak"}));
    EXPECT_EQ(FolderImport::MatchingFiles(folder.Path(), Kind::Props).size(), 1);
    // A missing folder gives an empty list instead of an error.
    EXPECT_TRUE(FolderImport::MatchingFiles(folder.Path(QStringLiteral("missing")), Kind::Profiles).isEmpty());
}

TEST(FolderImport, StoresEachPolarFileWithItsPolarsAndReportsTheFilesItRefuses)
{
    Folder folder;
    auto db = newDatabase(folder.Path(QStringLiteral("t.rpd")));
    ASSERT_TRUE(db);
    const QString in = folder.Sub(QStringLiteral("in"));
    folder.Write(QStringLiteral("in/a.prf"), polarFile(QStringLiteral("Alpha"), {{50000, 3}, {100000, 33}}));
    // A polar file with no polars is stored, as "Zero" with polarcnt 0 shows below.
    folder.Write(QStringLiteral("in/b.prf"), polarFile(QStringLiteral("Zero"), {}));
    // Six polars, the most a file may hold, with 1+2+...+6 = 21 points in all.
    folder.Write(QStringLiteral("in/c.prf"), polarFile(QStringLiteral("Six"), {{1e5, 1}, {2e5, 2}, {3e5, 3}, {4e5, 4}, {5e5, 5}, {6e5, 6}}));
    // Bad input, each with the right ending.
    folder.Write(QStringLiteral("in/empty.prf"), "");
    folder.Write(QStringLiteral("in/blank.prf"), "\n \n");
    folder.Write(QStringLiteral("in/binary.prf"), binaryFile());
    folder.Write(QStringLiteral("in/notes.prf"), "Shopping list\nmilk\nbread\n");
    folder.Write(QStringLiteral("in/prop.prf"), propFile(QStringLiteral("Looks like a prop")));
    // Seven polars, one over the limit.
    folder.Write(QStringLiteral("in/seven.prf"), polarFile(QStringLiteral("Seven"), {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}));
    // Forty points in one polar, over the limit of 33.
    folder.Write(QStringLiteral("in/forty.prf"), polarFile(QStringLiteral("Forty"), {{1e5, 40}}));
    // Cut after 8 lines, within the third point of polar 1.
    folder.Write(QStringLiteral("in/short.prf"), firstLines(polarFile(QStringLiteral("Short"), {{1e5, 10}}), 8));
    // 1e5 and 100000 are the same Reynolds number, so the file holds two polars with one number.
    folder.Write(QStringLiteral("in/twice.prf"), polarFile(QStringLiteral("Twice"), {{1e5, 3}, {100000, 4}}));

    FolderImport run(db.get(), Kind::Profiles, FolderImport::MatchingFiles(in, Kind::Profiles));
    run.ImportAll();
    EXPECT_TRUE(run.Done());
    // Total counts every matching file; only Alpha, Zero and Six pass.
    EXPECT_EQ(run.Total(), 12);
    EXPECT_EQ(run.Imported(), 3);
    EXPECT_EQ(failedNames(run), (QStringList{"binary.prf", "blank.prf", "empty.prf", "forty.prf", "notes.prf", "prop.prf",
                                             "seven.prf", "short.prf", "twice.prf"}));
    EXPECT_EQ(reasonFor(run, QStringLiteral("empty.prf")), QStringLiteral("The file is empty."));
    EXPECT_EQ(reasonFor(run, QStringLiteral("blank.prf")), QStringLiteral("The file is empty."));
    EXPECT_EQ(reasonFor(run, QStringLiteral("binary.prf")), QStringLiteral("Not a text file."));
    EXPECT_EQ(reasonFor(run, QStringLiteral("notes.prf")), QStringLiteral("Not a polar file."));
    EXPECT_EQ(reasonFor(run, QStringLiteral("prop.prf")), QStringLiteral("Not a polar file."));
    EXPECT_EQ(reasonFor(run, QStringLiteral("seven.prf")), QStringLiteral("The polar file holds more than 6 polars."));
    EXPECT_EQ(reasonFor(run, QStringLiteral("forty.prf")), QStringLiteral("Polar 1 of the polar file holds more than 33 points."));
    EXPECT_EQ(reasonFor(run, QStringLiteral("short.prf")), QStringLiteral("The file ends within polar 1."));
    EXPECT_EQ(reasonFor(run, QStringLiteral("twice.prf")), QStringLiteral("Two of its polars have the Reynolds number 100000."));
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty()); // gathered, not shown one by one

    // Files in name order, new keys in that order; no picture.
    EXPECT_EQ(column(*db, QStringLiteral("select myid||':'||Name||':'||polarcnt||':'||length(pic) from Profile order by myid")),
              (QStringList{"1:Alpha:2:0", "2:Zero:0:0", "3:Six:6:0"}));
    // Reynolds numbers read back as real values, so 50000 prints as "50000.0".
    EXPECT_EQ(column(*db, QStringLiteral("select Re||':'||count(*) from Polare where profil_id=1 group by Re order by Re")),
              (QStringList{"50000.0:3", "100000.0:33"}));
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from Polare where profil_id=3")), 21);
    // No polar row refers to a profile that is not stored.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from Polare where profil_id not in (select myid from Profile)")), 0);

    // The stored airfoil reads back as the file gave it.
    ClassProfile back(db.get());
    ASSERT_EQ(back.DB2Profil(1), 1);
    EXPECT_EQ(back.Rem1, QStringLiteral("remark one"));
    EXPECT_EQ(back.delta_beta, 1.5);
    // Polare[1] is the 100000 polar with 33 points; its last ca is 0.1 * 32 = 3.2.
    ASSERT_EQ(back.Polare[1]->n_points, 33);
    EXPECT_DOUBLE_EQ(back.Polare[1]->ca[32], 3.2);
    EXPECT_TRUE(back.pic.isNull());

    // The same folder again adds every record once more, under new keys.
    FolderImport again(db.get(), Kind::Profiles, FolderImport::MatchingFiles(in, Kind::Profiles));
    again.ImportAll();
    EXPECT_EQ(again.Imported(), 3);
    EXPECT_EQ(column(*db, QStringLiteral("select myid||':'||Name from Profile where myid>3 order by myid")),
              (QStringList{"4:Alpha", "5:Zero", "6:Six"}));
    // Alpha holds 3 + 33 = 36 points, Six 21 and Zero none, and both runs stored them: 2 * 57
    // rows.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from Polare")), 2 * (36 + 21));
}

TEST(FolderImport, AFileThatFailsPartWayLeavesNothingAndTheNextFileIsStored)
{
    Folder folder;
    auto db = newDatabase(folder.Path(QStringLiteral("t.rpd")));
    ASSERT_TRUE(db);
    // The database refuses the points of one Reynolds number, after the airfoil row
    // and its first polar have been written.
    ASSERT_TRUE(db->Execute(QStringLiteral("create trigger refuse before insert on Polare when new.Re=300000 "
                                           "begin select raise(abort, 'refused by the test'); end")));
    const QString in = folder.Sub(QStringLiteral("in"));
    folder.Write(QStringLiteral("in/1.prf"), polarFile(QStringLiteral("Before"), {{1e5, 2}}));
    // The second polar of "Broken" has Re 300000, so the trigger fails the file partway through.
    folder.Write(QStringLiteral("in/2.prf"), polarFile(QStringLiteral("Broken"), {{1e5, 5}, {3e5, 5}}));
    folder.Write(QStringLiteral("in/3.prf"), polarFile(QStringLiteral("After"), {{2e5, 4}}));

    FolderImport run(db.get(), Kind::Profiles, FolderImport::MatchingFiles(in, Kind::Profiles));
    run.ImportAll();
    EXPECT_EQ(run.Imported(), 2);
    EXPECT_EQ(failedNames(run), QStringList{QStringLiteral("2.prf")});
    EXPECT_TRUE(reasonFor(run, QStringLiteral("2.prf")).contains(QStringLiteral("refused by the test")));
    // "After" gets key 2: nothing of "Broken" remains in Profile.
    EXPECT_EQ(column(*db, QStringLiteral("select myid||':'||Name from Profile order by myid")),
              (QStringList{"1:Before", "2:After"}));
    // Polar rows exist only for the two stored files, none for the failed one.
    EXPECT_EQ(column(*db, QStringLiteral("select profil_id||':'||count(*) from Polare group by profil_id order by profil_id")),
              (QStringList{"1:2", "2:4"}));
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
    // Errors of later operations are shown again.
    EXPECT_TRUE(db->SetShowErrors(true));
}

TEST(FolderImport, ACommitThatFailsTriesEachFileOfItsSliceAgainAlone)
{
    Folder folder;
    auto db = newDatabase(folder.Path(QStringLiteral("t.rpd")));
    ASSERT_TRUE(db);
    // The airfoil "Doomed" breaks a constraint that is only checked at commit.
    ASSERT_TRUE(db->Execute(QStringLiteral("PRAGMA foreign_keys=ON")));
    ASSERT_TRUE(db->Execute(QStringLiteral("create table keys(k integer primary key)")));
    // The reference is checked only at commit (deferrable initially deferred), so the statement
    // inserting -1 succeeds and the commit fails.
    ASSERT_TRUE(db->Execute(QStringLiteral("create table guard(x integer references keys(k) deferrable initially deferred)")));
    // Inserting a profile named Doomed adds a guard row with no key behind it.
    ASSERT_TRUE(db->Execute(QStringLiteral("create trigger doom after insert on Profile when new.Name='Doomed' "
                                           "begin insert into guard values(-1); end")));
    const QString in = folder.Sub(QStringLiteral("in"));
    folder.Write(QStringLiteral("in/1.prf"), polarFile(QStringLiteral("Fine"), {{1e5, 2}}));
    folder.Write(QStringLiteral("in/2.prf"), polarFile(QStringLiteral("Doomed"), {{1e5, 2}}));
    // An empty file fails on reading, before the commit is ever reached.
    folder.Write(QStringLiteral("in/3.prf"), "");

    // All in one slice: its commit fails for the doomed file, the fine one stays.
    FolderImport run(db.get(), Kind::Profiles, FolderImport::MatchingFiles(in, Kind::Profiles));
    run.ImportAll();
    EXPECT_EQ(run.Imported(), 1);
    // 3.prf fails while its slice is read and is named first; 2.prf fails only when the slice's
    // files are tried again alone after the failed commit.
    EXPECT_EQ(failedNames(run), (QStringList{"3.prf", "2.prf"}));
    EXPECT_TRUE(reasonFor(run, QStringLiteral("2.prf")).contains(QStringLiteral("FOREIGN KEY")));
    EXPECT_TRUE(run.Summary().startsWith(QStringLiteral("1 of 3 airfoil files imported.")));
    EXPECT_EQ(column(*db, QStringLiteral("select Name from Profile")), QStringList{QStringLiteral("Fine")});
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from Polare")), 2);

    // One file at a time, the same.
    FolderImport single(db.get(), Kind::Profiles, FolderImport::MatchingFiles(in, Kind::Profiles));
    // Step(0) runs until it returns false; each call here handles one file, so each file commits
    // on its own.
    while (single.Step(0)) {
    }
    EXPECT_EQ(single.Imported(), 1);
    // One file at a time the failures come in file order, 2.prf then 3.prf.
    EXPECT_EQ(failedNames(single), (QStringList{"2.prf", "3.prf"}));
    // The first run's "Fine" and this run's "Fine" are both stored.
    EXPECT_EQ(column(*db, QStringLiteral("select Name from Profile")), (QStringList{"Fine", "Fine"}));
}

TEST(FolderImport, AFileThatFailsNeverUndoesOrHidesTheOthers)
{
    Folder folder;
    auto db = newDatabase(folder.Path(QStringLiteral("t.rpd")));
    ASSERT_TRUE(db);
    // A failure that undoes the whole transaction, not just the file's own writes.
    ASSERT_TRUE(db->Execute(QStringLiteral("create trigger undo before insert on Profile when new.Name='Undo' "
                                           "begin select raise(rollback, 'undone by the test'); end")));
    const QString in = folder.Sub(QStringLiteral("in"));
    auto good = [](int n) { return polarFile(QStringLiteral("Good %1").arg(n), {{1e5, 3}}); };
    folder.Write(QStringLiteral("in/1.prf"), good(1));
    // One endless line, read no further than the limit.
    folder.Write(QStringLiteral("in/2.prf"), QByteArray(200 * 1024, 'x'));
    folder.Write(QStringLiteral("in/3.prf"), good(3));
    // A readable polar file at its start, text well past the part the type check
    // reads, and then so long that it is no polar file (sparse: little on disk).
    {
        // The file begins as a good polar file followed by 100 KiB of empty lines.
        folder.Write(QStringLiteral("in/4.prf"), good(4) + QByteArray(100 * 1024, '\n'));
        QFile huge(folder.Path(QStringLiteral("in/4.prf")));
        // Resizing to one byte over MaxFileBytes is enough for the size refusal, though the start
        // reads as a polar file.
        ASSERT_TRUE(huge.resize(TextLineReader::MaxFileBytes + 1));
    }
    folder.Write(QStringLiteral("in/5.prf"), good(5)); // throws while it is stored
    folder.Write(QStringLiteral("in/6.prf"), good(6));
    // Its profile row triggers a rollback of the whole transaction, which must not take files 6
    // and 8 of the same slice with it.
    folder.Write(QStringLiteral("in/7.prf"), polarFile(QStringLiteral("Undo"), {{1e5, 3}}));
    folder.Write(QStringLiteral("in/8.prf"), good(8));

    FolderImport run(db.get(), Kind::Profiles, FolderImport::MatchingFiles(in, Kind::Profiles));
    // The hook runs as each file is stored; throwing bad_alloc for 5.prf makes that file fail with
    // the exception as its reason.
    run.Storing = [](const QString& path) {
        if (path.endsWith(QLatin1String("/5.prf")))
            throw std::bad_alloc();
    };
    run.ImportAll();
    EXPECT_TRUE(run.Done());
    // Files 1, 3, 6 and 8 are stored; 2, 4, 5 and 7 fail.
    EXPECT_EQ(run.Imported(), 4);
    EXPECT_EQ(failedNames(run), (QStringList{"2.prf", "4.prf", "5.prf", "7.prf"}));
    EXPECT_EQ(reasonFor(run, QStringLiteral("2.prf")), QStringLiteral("Line 1 is longer than 8 KiB."));
    EXPECT_EQ(reasonFor(run, QStringLiteral("4.prf")), QStringLiteral("The file is larger than 4 MiB."));
    EXPECT_EQ(reasonFor(run, QStringLiteral("5.prf")), QStringLiteral("Fehler std::bad_alloc"));
    EXPECT_EQ(reasonFor(run, QStringLiteral("7.prf")), QStringLiteral("The database refused it: undone by the test"));
    EXPECT_TRUE(run.Summary().startsWith(QStringLiteral("4 of 8 airfoil files imported.\n\nNot imported:\n2.prf: ")));
    EXPECT_EQ(column(*db, QStringLiteral("select Name||':'||count(Polare.myid) from Profile left join Polare "
                                         "on Polare.profil_id=Profile.myid group by Profile.myid order by Name")),
              (QStringList{"Good 1:3", "Good 3:3", "Good 6:3", "Good 8:3"}));
    // Four stored files of three points each.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from Polare")), 12);
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
    EXPECT_TRUE(db->SetShowErrors(true));

    // A file on its own: the exception is its failure, nothing of it is stored.
    QString reason;
    // ImportFile runs the same hook, so 5.prf fails again and the profile count stays 4.
    EXPECT_FALSE(run.ImportFile(folder.Path(QStringLiteral("in/5.prf")), &reason));
    EXPECT_EQ(reason, QStringLiteral("Fehler std::bad_alloc"));
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from Profile")), 4);
    EXPECT_TRUE(db->SetShowErrors(true));

    // The propeller reader has the same limits.
    folder.Write(QStringLiteral("in/long.prp"), propFile(QStringLiteral("Long")).replace("254", QByteArray(9000, '2')));
    FolderImport props(db.get(), Kind::Props, FolderImport::MatchingFiles(in, Kind::Props));
    props.ImportAll();
    EXPECT_EQ(props.Imported(), 0);
    EXPECT_EQ(reasonFor(props, QStringLiteral("long.prp")), QStringLiteral("Line 2 is longer than 8 KiB."));
}

TEST(FolderImport, FileNamesThatAreNotUtf8AreImportedAndShownEscaped)
{
    Folder folder;
    auto db = newDatabase(folder.Path(QStringLiteral("t.rpd")));
    ASSERT_TRUE(db);
    const QString in = folder.Sub(QStringLiteral("in"));
    // The file names are raw bytes: 0xFF and 0xE9 alone are not valid UTF-8.
    folder.WriteRaw(QStringLiteral("in"), "bad\xFF.prf", polarFile(QStringLiteral("Bad"), {{1e5, 3}}));
    folder.WriteRaw(QStringLiteral("in"), "latin\xE9.prf", polarFile(QStringLiteral("Latin"), {{1e5, 3}}));
    folder.WriteRaw(QStringLiteral("in"), "good.prf", polarFile(QStringLiteral("Good"), {{1e5, 3}}));
    folder.WriteRaw(QStringLiteral("in"), "empty\xFF\x01.prf", "");

    FolderImport run(db.get(), Kind::Profiles, FolderImport::MatchingFiles(in, Kind::Profiles));
    run.ImportAll();
    EXPECT_EQ(run.Total(), 4);
    EXPECT_EQ(run.Imported(), 3);
    // The failed name is shown with each byte that is not UTF-8 or is a control byte escaped as \x
    // and two upper-case hex digits.
    EXPECT_EQ(failedNames(run), QStringList{QStringLiteral("empty\\xFF\\x01.prf")});
    EXPECT_EQ(reasonFor(run, QStringLiteral("empty\\xFF\\x01.prf")), QStringLiteral("The file is empty."));
    EXPECT_EQ(column(*db, QStringLiteral("select Name from Profile order by Name")), (QStringList{"Bad", "Good", "Latin"}));

    // A folder of such a name too.
    const QByteArray odd = QFile::encodeName(folder.Path()) + "/odd\xFE";
    // The folder is made with its raw bytes through std::filesystem.
    ASSERT_TRUE(std::filesystem::create_directory(odd.toStdString()));
    ASSERT_TRUE(TestSupport::WriteNativeFile(odd + "/p\xFF.prp", propFile(QStringLiteral("Odd"))));
    // FromNative turns the raw bytes back into a path that MatchingFiles can list.
    FolderImport props(db.get(), Kind::Props, FolderImport::MatchingFiles(NativePath::FromNative(odd), Kind::Props));
    props.ImportAll();
    EXPECT_EQ(props.Imported(), 1);
    EXPECT_EQ(column(*db, QStringLiteral("select Name from Props")), QStringList{QStringLiteral("Odd")});
}

TEST(FolderImport, StoresPropellersWithoutAirfoilRpmOrAdjustment)
{
    Folder folder;
    auto db = newDatabase(folder.Path(QStringLiteral("t.rpd")));
    ASSERT_TRUE(db);
    const QString in = folder.Sub(QStringLiteral("in"));
    // The example data file is stored first, as "Test propeller" under key 1.
    QFile::copy(TestSupport::DataPath(QStringLiteral("propeller_example.prp")), folder.Path(QStringLiteral("in/a.prp")));
    folder.Write(QStringLiteral("in/b.prp"), propFile(QStringLiteral("Second")));
    folder.Write(QStringLiteral("in/empty.prp"), "");
    folder.Write(QStringLiteral("in/binary.prp"), binaryFile());
    folder.Write(QStringLiteral("in/notes.prp"), "Shopping list\nmilk\nbread\n");
    folder.Write(QStringLiteral("in/short.prp"), firstLines(propFile(QStringLiteral("Short")), 4));
    // The first 20 bytes are "Cut", "254", "2", "0.14 38" and "0." of the second station, so the
    // file ends within a number.
    folder.Write(QStringLiteral("in/cut.prp"), propFile(QStringLiteral("Cut")).left(20)); // within a line
    folder.Write(QStringLiteral("in/polar.prp"), polarFile(QStringLiteral("Polar"), {{1e5, 3}}));

    FolderImport run(db.get(), Kind::Props, FolderImport::MatchingFiles(in, Kind::Props));
    run.ImportAll();
    EXPECT_EQ(run.Imported(), 2);
    EXPECT_EQ(failedNames(run), (QStringList{"binary.prp", "cut.prp", "empty.prp", "notes.prp", "polar.prp", "short.prp"}));
    EXPECT_EQ(reasonFor(run, QStringLiteral("short.prp")), QStringLiteral("The file ends before station 2."));
    EXPECT_EQ(column(*db, QStringLiteral("select myid||':'||Name||':'||Dia||':'||blattzahl||':'||profil_id||':'||rpm||':'||tau "
                                         "from Props order by myid")),
              (QStringList{"1:Test propeller:254.0:2:0:0:0.0", "2:Second:254.0:2:0:0:0.0"}));
    ClassProp back(db.get());
    ASSERT_EQ(back.DB2Prop(1), 1);
    EXPECT_DOUBLE_EQ(back.otr[2], 0.14);
    // Read back from the example data file, not from propFile.
    EXPECT_DOUBLE_EQ(back.beta_u[10], 12);
    EXPECT_EQ(back.profil_id, 0);
}

TEST(FolderImport, TheMenuCommandAsksForAFolderAndEndsWithASummary)
{
    Folder folder;
    auto db = newDatabase(folder.Path(QStringLiteral("t.rpd")));
    ASSERT_TRUE(db);
    QWidget window;
    const QString in = folder.Sub(QStringLiteral("in"));
    folder.Write(QStringLiteral("in/a.prf"), polarFile(QStringLiteral("A"), {{1e5, 3}}));
    folder.Write(QStringLiteral("in/b.prf"), "");
    folder.Write(QStringLiteral("in/c.prf"), polarFile(QStringLiteral("C"), {{1e5, 3}}));
    auto& prompts = TestSupport::Prompts();

    // Cancelled, or a file chosen in place of a folder: nothing happens.
    prompts.ChooseFile(QString());
    // An empty answer stands for a cancelled folder dialog, and Run returns nullptr.
    EXPECT_EQ(FolderImport::Run(&window, db.get(), Kind::Profiles), nullptr);
    prompts.ChooseFile(folder.Path(QStringLiteral("in/a.prf")));
    // A file chosen in place of a folder also makes Run return nullptr, with no message.
    EXPECT_EQ(FolderImport::Run(&window, db.get(), Kind::Profiles), nullptr);
    EXPECT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].kind, ScriptedPrompts::Kind::SelectFolder);
    EXPECT_TRUE(prompts.Messages().isEmpty());

    prompts.ChooseFile(in);
    QPointer<FolderImport> run = FolderImport::Run(&window, db.get(), Kind::Profiles);
    ASSERT_TRUE(run);
    QSignalSpy finished(run.data(), &FolderImport::Finished);
    // Run only schedules the work, so nothing is stored before the event loop runs.
    EXPECT_EQ(run->Imported(), 0); // the work starts from the event loop
    EXPECT_EQ_SOON(finished.count(), 1);
    // After Finished the import object is deleted, which clears the QPointer.
    EXPECT_TRUE_SOON(!run);
    // The summary is the only message: two of three stored, and the empty file named with its
    // reason.
    EXPECT_EQ(prompts.Messages(), QStringList{QStringLiteral("2 of 3 airfoil files imported.\n\nNot imported:\nb.prf: The file is empty.")});
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from Profile")), 2);

    // A folder without matching files says so.
    prompts.shown.clear();
    prompts.ChooseFile(in);
    // The same folder holds no ".prp" files; Run still returns an import, which reports that and
    // deletes itself.
    run = FolderImport::Run(&window, db.get(), Kind::Props);
    ASSERT_TRUE(run);
    EXPECT_TRUE_SOON(!run);
    EXPECT_EQ(prompts.Messages(),
              QStringList{QStringLiteral("The folder holds no propeller files (\".prp\"): nothing was imported.")});
}

TEST(FolderImport, SummaryCountsAndListsAtMostTwentyFailures)
{
    Folder folder;
    auto db = newDatabase(folder.Path(QStringLiteral("t.rpd")));
    ASSERT_TRUE(db);
    QStringList paths;
    for (int i = 0; i < 25; ++i) {
        // Two-digit numbers keep the names in order, so bad00 is the first failure listed.
        const QString name = QStringLiteral("bad%1.prp").arg(i, 2, 10, QLatin1Char('0'));
        folder.Write(name, "");
        paths << folder.Path(name);
    }
    folder.Write(QStringLiteral("good.prp"), propFile(QStringLiteral("Good")));
    paths << folder.Path(QStringLiteral("good.prp"));
    FolderImport run(db.get(), Kind::Props, paths);
    run.ImportAll();
    const QStringList lines = run.Summary().split(QLatin1Char('\n'));
    // The count line, an empty line, "Not imported:", twenty failures and one line for the rest:
    // 24 lines.
    ASSERT_EQ(lines.size(), 3 + 20 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("1 of 26 propeller files imported."));
    EXPECT_EQ(lines[3], QStringLiteral("bad00.prp: The file is empty."));
    // 25 failures less the 20 listed leave 5.
    EXPECT_EQ(lines.last(), QStringLiteral("... and 5 more."));

    FolderImport one(db.get(), Kind::Props, {folder.Path(QStringLiteral("good.prp"))});
    one.ImportAll();
    // With one file and no failures the summary is the single count line, with "file" in the
    // singular.
    EXPECT_EQ(one.Summary(), QStringLiteral("1 propeller file imported."));
}

TEST(FolderImport, SlicesLetOtherEventsRunAndAClosedWindowOrDatabaseStopsTheImport)
{
    Folder folder;
    auto db = newDatabase(folder.Path(QStringLiteral("t.rpd")));
    ASSERT_TRUE(db);
    const QString in = folder.Sub(QStringLiteral("in"));
    for (int i = 0; i < 6; ++i)
        folder.Write(QStringLiteral("in/%1.prp").arg(i), propFile(QStringLiteral("P%1").arg(i)));

    // One file per slice, each slice a pass of the event loop: a timer queued
    // meanwhile runs right after the first file, long before the import ends.
    auto window = std::make_unique<QWidget>();
    // Start takes the folder directly, without a prompt, and leaves the work to the event loop.
    QPointer<FolderImport> run = FolderImport::Start(window.get(), db.get(), Kind::Props, in);
    ASSERT_TRUE(run);
    // A zero slice time makes each slice store one file before giving way.
    run->sliceMs = 0;
    EXPECT_EQ(run->Imported(), 0); // nothing before the event loop runs
    int importedWhenTimerRan = -1;
    // The timer is queued after the import's first slice, so it runs just after that slice.
    QTimer::singleShot(0, [&] { importedWhenTimerRan = run ? run->Imported() : -1; });
    QCoreApplication::processEvents();
    // The first pass ran one slice, then the timer: one file stored.
    EXPECT_EQ(importedWhenTimerRan, 1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->Imported(), 2);

    // The window goes: the import goes with it, mid-run, and shows nothing.
    window.reset();
    EXPECT_FALSE(run);
    // Waiting lets any events still queued run; none may store more or show a message.
    QTest::qWait(20);
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from Props")), 2);
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());

    // The database is closed while the window is still there (the window closing).
    QWidget other;
    run = FolderImport::Start(&other, db.get(), Kind::Props, in);
    ASSERT_TRUE(run);
    run->sliceMs = 0;
    QSignalSpy stopped(run.data(), &FolderImport::Stopped);
    QCoreApplication::processEvents();
    EXPECT_EQ(run->Imported(), 1);
    // Closing the database makes the running import emit Stopped and delete itself without a
    // message.
    db->CloseDB();
    EXPECT_EQ_SOON(stopped.count(), 1);
    EXPECT_TRUE_SOON(!run);
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
    ASSERT_EQ(db->OpenDB(folder.Path(QStringLiteral("t.rpd"))), ClassDB::Opened);
    // Two files from the first run and one from this run before the close.
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from Props")), 3);
}

TEST(FolderImport, AReadOnlyDatabaseIsToldBeforeAnyFolderIsAsked)
{
    Folder folder;
    const QString file = folder.Path(QStringLiteral("ro/t.rpd"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(newDatabase(file));
    auto db = std::make_unique<ClassDB>();
    {
        // The file is read-only only while it is opened, so the database stays read-only after the
        // scope.
        ReadOnlyFiles locked(file);
        ASSERT_EQ(db->OpenDB(file), ClassDB::Opened);
    }
    ASSERT_TRUE(db->IsReadOnly());
    // The open may have shown a message; clearing shown leaves only what Run shows.
    TestSupport::Prompts().shown.clear(); // what the open told
    QWidget window;
    EXPECT_EQ(FolderImport::Run(&window, db.get(), Kind::Profiles), nullptr);
    EXPECT_EQ(TestSupport::Prompts().Messages(),
              QStringList{QStringLiteral("The database \"t.rpd\" is read-only: nothing can be imported into it.")});
    // Only the message was shown: Run checks for read-only before it asks for a folder.
    EXPECT_EQ(TestSupport::Prompts().shown.size(), 1u); // no folder dialog
}

TEST(FolderImport, ADatabaseThatRefusesWritesStoresNothingAndNamesEveryFile)
{
    Folder folder;
    auto db = newDatabase(folder.Path(QStringLiteral("t.rpd")));
    ASSERT_TRUE(db);
    const QString in = folder.Sub(QStringLiteral("in"));
    folder.Write(QStringLiteral("in/a.prf"), polarFile(QStringLiteral("A"), {{1e5, 3}}));
    folder.Write(QStringLiteral("in/b.prf"), polarFile(QStringLiteral("B"), {{1e5, 3}}));
    // query_only makes every write fail while reads still work.
    ASSERT_TRUE(db->Execute(QStringLiteral("PRAGMA query_only=1")));
    FolderImport run(db.get(), Kind::Profiles, FolderImport::MatchingFiles(in, Kind::Profiles));
    run.ImportAll();
    EXPECT_EQ(run.Imported(), 0);
    EXPECT_EQ(failedNames(run), (QStringList{"a.prf", "b.prf"}));
    // Each file is named with the database's own reason after this prefix.
    EXPECT_TRUE(reasonFor(run, QStringLiteral("a.prf")).startsWith(QStringLiteral("The database refused it: ")));
    ASSERT_TRUE(db->Execute(QStringLiteral("PRAGMA query_only=0")));
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from Profile")), 0);
    EXPECT_EQ(count(*db, QStringLiteral("select count(*) from Polare")), 0);
}

// A backup of the database restored with cp (a copy with its change counter and
// size) in the middle of a slice: nothing of the slice reaches the copy, which
// stays as it was written; the replacement is told once, and every file of the
// slice is named as not imported.
TEST(FolderImport, ADatabaseReplacedDuringASliceGetsNoneOfIt)
{
    Folder folder;
    const QString path = folder.Path(QStringLiteral("db.rpd"));
    auto db = newDatabase(path);
    ASSERT_TRUE(db);
    db->FinishFullCheck();
    const QString in = folder.Sub(QStringLiteral("in"));
    for (int i = 1; i <= 4; ++i)
        folder.Write(QStringLiteral("in/%1.prf").arg(i), polarFile(QStringLiteral("Good %1").arg(i), {{1e5, 3}}));
    const QByteArray copy = ModelTest::CopyWithSameCounter(
        path, folder.Path(QStringLiteral("copy.rpd")), QStringLiteral("insert into Profile(myid, name) values(7, 'OTHER')"));
    ASSERT_EQ(copy.size(), QFileInfo(path).size());
    FolderImport run(db.get(), Kind::Profiles, FolderImport::MatchingFiles(in, Kind::Profiles));
    // A slice of 60 seconds holds all four files, so the replacement lands in the middle of one
    // slice.
    run.sliceMs = 60000;
    run.Storing = [&](const QString& file) {
        if (file.endsWith(QLatin1String("/2.prf"))) {
            // While 2.prf is stored, another process writes the copy over the file, after 1.prf
            // was stored in the same uncommitted slice.
            ASSERT_TRUE(ModelTest::WriteOverFromAnotherProcess(path, copy));
        }
    };
    run.ImportAll();
    // The file at the path must still be the copy byte for byte: nothing of the slice was written
    // into it.
    EXPECT_TRUE(ModelTest::FileBytes(path) == copy);
    EXPECT_EQ(TestSupport::Prompts().Messages(),
              QStringList(QStringLiteral("db.rpd was replaced by another program: changes cannot be stored")));
    EXPECT_EQ(run.Imported(), 0);
    EXPECT_EQ(failedNames(run), (QStringList{"1.prf", "2.prf", "3.prf", "4.prf"}));
    EXPECT_TRUE(db->IsReadOnly());
    // The open database now reads the copy's content, OTHER alone.
    EXPECT_EQ(column(*db, QStringLiteral("select name from Profile")), QStringList(QStringLiteral("OTHER")));
}

// A sync tool saves the database by a copy renamed over it (taken after the
// first two files were stored) while the import goes on: the files stored into
// the file no longer at the name count as not imported, and so do those after;
// the summary counts only what the file now at the name holds.
TEST(FolderImport, OnlyWhatTheFileAtItsNameHoldsCountsAsImported)
{
    Folder folder;
    const QString path = folder.Path(QStringLiteral("db.rpd"));
    auto db = newDatabase(path);
    ASSERT_TRUE(db);
    db->FinishFullCheck();
    const QString in = folder.Sub(QStringLiteral("in"));
    for (int i = 1; i <= 5; ++i)
        folder.Write(QStringLiteral("in/%1.prp").arg(i), propFile(QStringLiteral("Prop %1").arg(i)));
    FolderImport run(db.get(), Kind::Props, FolderImport::MatchingFiles(in, Kind::Props));
    QByteArray synced;
    run.Storing = [&](const QString& file) {
        if (file.endsWith(QLatin1String("/3.prp")))
            synced = ModelTest::FileBytes(path);
        if (file.endsWith(QLatin1String("/4.prp"))) {
            const QByteArray native = QFile::encodeName(path);
            // The snapshot is written beside the database and renamed over it from another
            // process, as a sync tool would.
            ASSERT_TRUE(ModelTest::InAnotherProcess([&] {
                return TestSupport::WriteNativeFile(native + ".sync", synced)
                    && ::rename((native + ".sync").constData(), native.constData()) == 0;
            }));
        }
    };
    // Step(0) stores one file per call, so 1.prp and 2.prp were committed into the old file before
    // the snapshot was taken.
    while (run.Step(0)) {
    }
    EXPECT_EQ(run.Imported(), 2);
    // 3.prp was stored into the file that is no longer at the name, so it counts as not imported,
    // like 4.prp and 5.prp.
    EXPECT_EQ(failedNames(run), (QStringList{"3.prp", "4.prp", "5.prp"}));
    EXPECT_TRUE(run.Summary().startsWith(QStringLiteral("2 of 5 propeller files imported.")));
    // A fresh query of the path reads the file now there, holding only Prop 1 and Prop 2.
    EXPECT_EQ(ModelTest::Query(path, QStringLiteral("select name from Props order by myid")),
              (QStringList{"Prop 1", "Prop 2"}));
    EXPECT_EQ(TestSupport::Prompts().Messages(),
              QStringList(QStringLiteral("db.rpd was moved, replaced or deleted by another program: changes cannot be "
                                         "stored")));
    EXPECT_TRUE(db->IsReadOnly());
}
