#include "CrashAtWrite.h"
#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "engine/RollbackJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

struct Record {
    quint32 page = 1;
    QByteArray data; // the page as it stood
};

// A journal of the given page and sector size holding records.
QByteArray journal(quint32 pageSize, const std::vector<Record>& records, quint32 sectorSize = 512)
{
    const quint32 nonce = 0x1234;
    QByteArray bytes(512, '\0');
    const unsigned char magic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    for (int i = 0; i < 8; ++i)
        bytes[i] = char(magic[i]);
    put32(bytes, 8, quint32(records.size()));
    put32(bytes, 12, nonce);
    put32(bytes, 16, 10);
    put32(bytes, 20, sectorSize);
    put32(bytes, 24, pageSize);
    for (const Record& record : records) {
        QByteArray data = record.data.leftJustified(qsizetype(pageSize), '\x07', true);
        quint32 sum = nonce;
        for (qsizetype i = pageSize - 200; i > 0; i -= 200)
            sum += quint32(static_cast<unsigned char>(data.at(i)));
        QByteArray head(4, '\0'), tail(4, '\0');
        put32(head, 0, record.page);
        put32(tail, 0, sum);
        bytes += head + data + tail;
    }
    return bytes;
}

// Page 1 as a database header begins it: the page size it names and its change counter.
QByteArray page1(quint32 pageSize, quint32 counter, const char* magic = "SQLite format 3")
{
    QByteArray bytes(100, '\0');
    bytes.replace(0, 16, QByteArray(magic, 16));
    bytes[16] = char(pageSize == 65536 ? 0 : pageSize >> 8);
    bytes[17] = char(pageSize == 65536 ? 1 : pageSize & 0xff);
    put32(bytes, 24, counter);
    return bytes;
}

// The name of another journal at the end, its sum as given.
QByteArray superName(const QByteArray& name, quint32 sum)
{
    QByteArray tail(4, '\0');
    put32(tail, 0, quint32(0x40000000 / 4096 + 1));
    tail += name;
    QByteArray numbers(8, '\0');
    put32(numbers, 0, quint32(name.size()));
    put32(numbers, 4, sum);
    return tail + numbers + QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
}

quint32 signedSum(const QByteArray& name)
{
    quint32 sum = 0;
    for (char c : name)
        sum += quint32(qint32(static_cast<signed char>(c)));
    return sum;
}

// The journal of bytes, read from a file at path.
void read(RollbackJournal& journal, const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ASSERT_TRUE(journal.Read(path));
}

// A journal fits the file by its own page size: the page 1 it holds (as it stood
// before the crash) begins with a database header naming that page size and has
// the file's change counter or one below, whatever page size the half-written
// file names now.
TEST(RollbackJournalTest, FitsByItsOwnPageSizeOnlyTheFileItWasWrittenFor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x-journal"));
    struct Case {
        const char* what;
        QByteArray bytes;
        quint32 filePageSize;
        bool fits;
    };
    const Case cases[] = {
        {"counter the file's", journal(4096, {{1, page1(4096, 41)}}), 4096, true},
        {"counter one below: the crash raised it", journal(4096, {{1, page1(4096, 40)}}), 4096, true},
        {"counter two below", journal(4096, {{1, page1(4096, 39)}}), 4096, false},
        {"counter above", journal(4096, {{1, page1(4096, 42)}}), 4096, false},
        {"the file's page 1 already names the new page size", journal(4096, {{1, page1(4096, 41)}}), 1024, true},
        {"a journal of 1024-byte pages", journal(1024, {{1, page1(1024, 40)}}), 4096, true},
        {"page 1 names another page size than the journal", journal(1024, {{1, page1(4096, 41)}}), 1024, false},
        {"page 1 is no database header", journal(4096, {{1, page1(4096, 41, "SQLite format 2")}}), 4096, false},
        {"no page 1: for the trial to judge", journal(4096, {{3, "x"}}), 4096, true},
        {"a sector size the engine stops at", journal(4096, {{1, page1(4096, 41)}}, 48), 4096, false},
        {"another journal named", journal(4096, {{3, "x"}}) + superName("/a/b-mj1", signedSum("/a/b-mj1")), 4096,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RollbackJournal journal;
        read(journal, path, c.bytes);
        EXPECT_EQ(journal.Fits(c.filePageSize, 41), c.fits);
    }
    // A record whose checksum fails: nothing to play, and no page 1 to judge by.
    QByteArray broken = journal(4096, {{1, page1(4096, 7)}});
    broken[512 + 4 + 96] = 'x';
    RollbackJournal journal;
    read(journal, path, broken);
    EXPECT_TRUE(journal.Play(4096).written.empty());
    EXPECT_TRUE(journal.Fits(4096, 41));
}

// The name of a journal over several files counts as the engine reads it: its
// bytes summed as signed chars, at most 512 of them, the first not 0. Each row is
// held against the engine too, which plays a plain journal but deletes unplayed
// one whose named journal is gone.
TEST(RollbackJournalTest, TheNameOfAJournalOverSeveralFilesIsReadAsTheEngineReadsIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("base.db"));
    ModelTest::Exec(file, QStringLiteral("create table t(x); with recursive c(i) as (select 1 union all select i+1 "
                                         "from c where i<50) insert into t select randomblob(1000) from c"));
    const QString crashed = dir.filePath(QStringLiteral("crashed.db"));
    ASSERT_TRUE(CrashAtWrite::Run(file, "update t set x = randomblob(1000);", 2, crashed));
    const QByteArray stood = ModelTest::FileBytes(crashed);
    const QByteArray plain = ModelTest::FileBytes(crashed + QStringLiteral("-journal"));

    const QByteArray umlaut = QByteArrayLiteral("/data/Fl\xc3\xbcgelprofile/main.db-mj1A2B3C4D");
    quint32 unsignedSum = 0;
    for (char c : umlaut)
        unsignedSum += quint32(static_cast<unsigned char>(c));
    const QByteArray longest = "/" + QByteArray(511, 'n');
    const struct {
        const char* what;
        QByteArray tail;
        bool named;
    } cases[] = {
        {"none", QByteArray(), false},
        {"a plain name", superName("/data/main.db-mj01", signedSum("/data/main.db-mj01")), true},
        {"a name with bytes above 127", superName(umlaut, signedSum(umlaut)), true},
        {"summed as unsigned: the engine's sum fails", superName(umlaut, unsignedSum), false},
        {"512 bytes", superName(longest, signedSum(longest)), true},
        {"513 bytes", superName(longest + "n", signedSum(longest + "n")), false},
        {"its first byte 0", superName(QByteArray(1, '\0') + "x", signedSum("x")), false},
    };
    const QString trial = dir.filePath(QStringLiteral("trial.db"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(trial);
        ASSERT_TRUE(QFile::copy(crashed, trial));
        RollbackJournal journal;
        read(journal, trial + QStringLiteral("-journal"), plain + c.tail);
        EXPECT_EQ(journal.HasSuperJournal(), c.named);
        ModelTest::Query(trial, QStringLiteral("select count(*) from sqlite_master"));
        EXPECT_FALSE(QFileInfo::exists(trial + QStringLiteral("-journal")));
        EXPECT_EQ(ModelTest::FileBytes(trial) == stood, c.named);
    }
}

} // namespace
