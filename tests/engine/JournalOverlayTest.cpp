/*
 * Checks that JournalOverlay reads back, byte for byte, the file that the sqlite engine leaves
 * after it plays a hot rollback journal. The overlay is built over an open connection from a
 * RollbackJournal read from the "-journal" file and played at the page size that page 1 names.
 * crash leaves a copy of a database stopped mid-transaction beside its journal. played lets plain
 * sqlite roll back a scratch copy. overlaid reads through the overlay and leaves the crashed file
 * alone. Each case first damages the journal or the file in its own way.
 */
#include "CrashAtWrite.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "engine/DatabaseHeader.h"
#include "engine/EngineConnection.h"
#include "engine/JournalOverlay.h"
#include "engine/RollbackJournal.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using ModelTest::Exec;
using ModelTest::FileBytes;

namespace {

// A file and the journal that a writer stopped halfway leaves beside it.
void crash(const QString& file, const QString& copy, const char* save)
{
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &writer), SQLITE_OK);
    // A five-page cache makes the writer spill changed pages into the file before the transaction
    // ends, so the copy taken below is half-written and the journal holds the old pages.
    ASSERT_EQ(sqlite3_exec(writer, QByteArray("PRAGMA cache_size=5; begin; ") + save, nullptr, nullptr, nullptr),
              SQLITE_OK);
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-journal"));
    // Both copies are taken while the transaction is open, since the journal exists only until the
    // rollback below.
    ASSERT_TRUE(QFile::copy(file, copy));
    ASSERT_TRUE(QFile::copy(file + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
    // Rolling back restores the source, so every case starts again from the same base file.
    sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

// The file as the engine leaves it once it has played the journal.
QByteArray played(const QString& file)
{
    const QString scratch = file + QStringLiteral(".played");
    QFile::remove(scratch);
    EXPECT_TRUE(QFile::copy(file, scratch));
    EXPECT_TRUE(QFile::copy(file + QStringLiteral("-journal"), scratch + QStringLiteral("-journal")));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(scratch).constData(), &db);
    // Any read makes sqlite find the hot journal and play it into the scratch file; the check
    // below confirms that the journal was used up.
    sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_FALSE(QFileInfo::exists(scratch + QStringLiteral("-journal")));
    return FileBytes(scratch);
}

// The file as the overlay shows it.
QByteArray overlaid(const QString& file)
{
    sqlite3* probe = EngineConnection::Open(file, EngineConnection::Mode::ReadWrite);
    RollbackJournal journal;
    EXPECT_TRUE(journal.Read(file + QStringLiteral("-journal")));
    char header[DatabaseHeader::kBytes] = {};
    EXPECT_TRUE(EngineConnection::Read(probe, 0, header, sizeof header));
    // The page size in the file's own header drives playback, so a damaged or half-written page 1
    // affects the result here just as it would for the engine.
    const RollbackJournal::Playback playback = journal.Play(DatabaseHeader(header, sizeof header).PageSize());
    const JournalOverlay overlay(probe, journal, playback);
    // The overlay's size is used, not the file's, since playback can cut the file back to the size
    // that the journal records.
    QByteArray bytes(qsizetype(overlay.Size()), Qt::Uninitialized);
    EXPECT_TRUE(overlay.Read(0, bytes.data(), bytes.size()));
    EngineConnection::Close(probe);
    return bytes;
}

void setBytes(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(at));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void resize(const QString& path, qint64 size)
{
    ASSERT_TRUE(QFile::resize(path, size));
}

void expectSameAsPlayed(const QString& crashed)
{
    const QByteArray expected = played(crashed);
    const QByteArray shown = overlaid(crashed);
    EXPECT_EQ(shown.size(), expected.size());
    // The whole-buffer check goes through EXPECT_TRUE, so a failure does not print both files.
    EXPECT_TRUE(shown == expected);
}

// The trial of a recovery reads the file through the overlay: it must be the file
// that playing the journal gives, byte for byte, whatever the journal holds.
TEST(JournalOverlayTest, ShowsTheFileAsPlayingTheJournalLeavesIt)
{
    ModelTest::Folder folder;
    const QString file = folder.Path(QStringLiteral("base.db"));
    Exec(file, QStringLiteral("create table t(x); with recursive c(i) as (select 1 union all select i+1 from c "
                              "where i<200) insert into t select randomblob(2000) from c"));
    const QString crashed = folder.Path(QStringLiteral("crashed.db"));
    const QString journal = crashed + QStringLiteral("-journal");
    // Offsets 8 and 20 are the record count and sector size fields of the journal header; each
    // change runs after crash has made a fresh copy.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"pages changed", [] {}},
        {"record count 0: nothing played, the file cut back", [&] { setBytes(journal, 8, QByteArray(4, '\0')); }},
        {"a checksum broken: playing stops there", [&] { setBytes(journal, 512 + 4 + 4096 + 8 + 4 + 896, "\x01\x02"); }},
        {"record count all ones", [&] { setBytes(journal, 8, QByteArray(4, '\xff')); }},
        {"shorter than one sector: the engine stops at its header", [&] { resize(journal, 400); }},
        {"a sector size the engine stops at", [&] { setBytes(journal, 20, QByteArray("\0\0\0\x30", 4)); }},
        {"the file short of a whole page: the engine does not extend it",
         [&] { resize(crashed, QFileInfo(crashed).size() - 1000); }},
    };
    // The three saves change pages in place, grow the file past its old size, and delete rows, so
    // playback must both restore pages and, for the insert, cut the file back.
    for (const char* save : {"update t set x=randomblob(2000) where rowid % 3 = 0;",
                             "insert into t select randomblob(3000) from t;", "delete from t where rowid > 20;"}) {
        for (const auto& [what, change] : cases) {
            SCOPED_TRACE(std::string(save) + " / " + what);
            crash(file, crashed, save);
            const QByteArray before = FileBytes(crashed);
            change();
            expectSameAsPlayed(crashed);
            // For the undamaged journal, playing must really change the file, or the comparison
            // would prove nothing.
            if (std::string_view(what) == "pages changed") {
                EXPECT_FALSE(played(crashed) == before);
            }
        }
    }

    // A transaction that changed the page size, stopped at its 1st, 4th or 8th write
    // into the file: the engine plays the journal in the journal's page size,
    // whatever page size the half-written page 1 names.
    const QString vacuumed = folder.Path(QStringLiteral("vacuumed.db"));
    for (int n : {1, 4, 8}) {
        SCOPED_TRACE(n);
        QFile::remove(vacuumed);
        ASSERT_TRUE(QFile::copy(file, vacuumed));
        ASSERT_TRUE(CrashAtWrite::Run(vacuumed, "PRAGMA page_size=1024; VACUUM", n, crashed));
        expectSameAsPlayed(crashed);
    }
}

} // namespace
