#include "TestSupport.h"
#include "platform/RollbackJournal.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

// A journal of one record: page with its change counter as it stood before.
QByteArray journal(quint32 pageSize, quint32 page, quint32 counter)
{
    const quint32 nonce = 0x1234;
    QByteArray bytes(512, '\0');
    const unsigned char magic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    for (int i = 0; i < 8; ++i)
        bytes[i] = char(magic[i]);
    put32(bytes, 8, 1);
    put32(bytes, 12, nonce);
    put32(bytes, 16, 10);
    put32(bytes, 20, 512);
    put32(bytes, 24, pageSize);
    QByteArray data(qsizetype(pageSize), '\x07');
    put32(data, 24, counter);
    quint32 sum = nonce;
    for (qsizetype i = pageSize - 200; i > 0; i -= 200)
        sum += quint32(static_cast<unsigned char>(data.at(i)));
    QByteArray record(4, '\0');
    put32(record, 0, page);
    record += data;
    QByteArray tail(4, '\0');
    put32(tail, 0, sum);
    return bytes + record + tail;
}

// A journal fits the file when its page size is the file's and the page 1 it
// holds (as it stood before the crash) has the file's change counter or one below.
TEST(RollbackJournalTest, FitsOnlyTheFileItWasWrittenFor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x-journal"));
    struct Case {
        const char* what;
        quint32 pageSize, page, counter;
        bool fits;
    };
    const Case cases[] = {
        {"counter the file's", 4096, 1, 41, true},
        {"counter one below: the crash raised it", 4096, 1, 40, true},
        {"counter two below", 4096, 1, 39, false},
        {"counter above", 4096, 1, 42, false},
        {"another page size", 1024, 1, 41, false},
        {"no page 1: for the trial to judge", 4096, 3, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(journal(c.pageSize, c.page, c.counter));
        file.close();
        RollbackJournal read;
        ASSERT_TRUE(read.Read(path));
        EXPECT_EQ(read.Fits(4096, 41), c.fits);
        EXPECT_EQ(read.Playback(4096).size(), 1u);
    }
    // Not a journal at all, or a record whose checksum fails: nothing to play.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray broken = journal(4096, 1, 7);
    broken[512 + 4 + 96] = 'x';
    file.write(broken);
    file.close();
    RollbackJournal read;
    ASSERT_TRUE(read.Read(path));
    EXPECT_TRUE(read.Playback(4096).empty());
    EXPECT_TRUE(read.Fits(4096, 41));
}

} // namespace
