#include "FullDisk.h"
#include "TestSupport.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <atomic>

// Readable texts in failure messages.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// While set, the disk refuses to sync a folder, as a network share or a failing
// disk may after the rename has taken effect.
std::atomic<bool> folderSyncFails{false};

} // namespace

// The program's syncs come here before the C library's: this test program's own
// definition is the one its code is linked to.
extern "C" int fsync(int fd)
{
    struct stat st {};
    if (folderSyncFails && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t typeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TEST(FileReplace, OnlyARegularFileOrALinkToOneIsReplaced)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    auto at = [&](const char* name) { return folder.filePath(QLatin1String(name)); };
    ASSERT_TRUE(folder.mkdir(QStringLiteral("folder")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(at("pipe"), at("link to pipe")));
    // A device node of our own (the null device), so that nothing outside the
    // test folder is ever at stake.
    const bool device = ::mknod(QFile::encodeName(at("device")).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    struct Case {
        const char* name;
        mode_t type;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"folder", S_IFDIR, "it is a folder."},
        {"pipe", S_IFIFO, "it is not a regular file."},
        {"link to pipe", S_IFLNK, "it is not a regular file."},
    };
    if (device)
        cases.push_back({"device", S_IFCHR, "it is not a regular file."});
    const QStringList before = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::Prompts().shown.clear();
        // A pipe is never opened: with no reader that would wait for ever.
        EXPECT_FALSE(FileReplace::Save(at(c.name), "content"));
        EXPECT_EQ(TestSupport::Prompts().Messages(),
                  QStringList(QStringLiteral("The file \"%1\" could not be saved: %2")
                                  .arg(QLatin1String(c.name), QLatin1String(c.reason))));
        EXPECT_EQ(typeOf(at(c.name)), c.type);
    }
    EXPECT_EQ(typeOf(at("pipe")), mode_t(S_IFIFO));
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);

    // A regular file, and one reached through a link, which stays a link.
    TestSupport::Prompts().shown.clear();
    QFile old(at("file"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    ASSERT_TRUE(QFile::link(at("file"), at("link to file")));
    EXPECT_TRUE(FileReplace::Save(at("file"), "new"));
    EXPECT_TRUE(FileReplace::Save(at("link to file"), "newer"));
    EXPECT_TRUE(FileReplace::Save(at("fresh"), "made"));
    EXPECT_EQ(readAll(at("file")), QByteArray("newer"));
    EXPECT_EQ(typeOf(at("link to file")), mode_t(S_IFLNK));
    EXPECT_EQ(readAll(at("fresh")), QByteArray("made"));
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}

TEST(FileReplace, AFullDiskKeepsTheOldFileAndGivesTheSystemsReason)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("out.csv"));
    const QByteArray old("old content\n");
    struct Case {
        qsizetype size;
        rlim_t bytesLeft;
    };
    // Small writes pass through a buffer; large ones go to the system at once, in
    // part when only part fits.
    for (const Case& c : {Case{100, 0}, Case{100, 16}, Case{64 * 1024, 0}, Case{64 * 1024, 4096},
                          Case{3 * 1024 * 1024, 100 * 1024}}) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.bytesLeft);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        TestSupport::Prompts().shown.clear();
        {
            FullDisk full(c.bytesLeft);
            EXPECT_FALSE(FileReplace::Save(path, QByteArray(c.size, 'x')));
        }
        // The kernel's file-size limit stands in for the full disk.
        EXPECT_EQ(TestSupport::Prompts().Messages(),
                  QStringList(QStringLiteral("The file \"out.csv\" could not be saved: ") + reason(EFBIG)));
        EXPECT_EQ(readAll(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("out.csv")));
    }
}

// Once the new file has taken the old one's place, the save has happened: a folder
// that then fails its sync is told as saved, maybe not yet on the disk.
TEST(FileReplace, AFolderThatFailsItsSyncAfterTheRenameIsASaveNotYetOnTheDisk)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(FileReplace::Save(path, "old"));
    folderSyncFails = true;
    const bool saved = FileReplace::Save(path, "new");
    folderSyncFails = false;
    EXPECT_TRUE(saved);
    EXPECT_EQ(readAll(path), QByteArray("new"));
    EXPECT_EQ(TestSupport::Prompts().Messages(),
              QStringList(QStringLiteral("The file \"out.csv\" is saved, but may not yet be on the disk: ") + reason(EIO)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("out.csv")));
}

// A name near the system's limit of 255 bytes: the temporary file beside it has
// a short name of its own, so the save goes through; a name past the limit fails
// with the system's reason.
TEST(FileReplace, ANameNearTheLengthLimitIsReplacedAndOnePastItGetsTheSystemsReason)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    for (int length : {249, 255}) {
        SCOPED_TRACE(length);
        const QString name = QString(length - 4, QLatin1Char('p')) + QStringLiteral(".csv");
        const QString path = folder.filePath(name);
        TestSupport::Prompts().shown.clear();
        EXPECT_TRUE(FileReplace::Save(path, "first"));  // a new file
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        EXPECT_TRUE(FileReplace::Save(path, "second")); // in place of one, keeping its permissions
        EXPECT_EQ(readAll(path), QByteArray("second"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
        EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList(name));
        QFile::remove(path);
    }
    TestSupport::Prompts().shown.clear();
    const QString tooLong = QString(256 - 4, QLatin1Char('p')) + QStringLiteral(".csv");
    EXPECT_FALSE(FileReplace::Save(folder.filePath(tooLong), "never"));
    EXPECT_EQ(TestSupport::Prompts().Messages(),
              QStringList(QStringLiteral("The file \"%1\" could not be saved: %2").arg(tooLong, reason(ENAMETOOLONG))));
    EXPECT_TRUE(folder.entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// What a save keeps of the old file: its permission bits, never setuid, setgid or
// sticky, and its owner and group where the system allows (here, as superuser).
TEST(FileReplace, TheNewFileKeepsPermissionBitsOwnerAndGroupOnly)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("tool.csv"));
    const QByteArray native = QFile::encodeName(path);
    ASSERT_TRUE(FileReplace::Save(path, "old"));
    ASSERT_EQ(::chmod(native.constData(), 07754), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(native.constData(), 4321, 8765), 0);
    }
    EXPECT_TRUE(FileReplace::Save(path, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0754));
    if (root) {
        EXPECT_EQ(st.st_uid, uid_t(4321));
        EXPECT_EQ(st.st_gid, gid_t(8765));
    }
    EXPECT_EQ(readAll(path), QByteArray("new"));
}

// A save that was killed leaves its temporary file behind; the next save into that
// folder removes such files once they are a day old, and nothing else.
TEST(FileReplace, ASaveRemovesOnlyOurOwnStaleTemporaryFiles)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    auto at = [&](const char* name) { return folder.filePath(QLatin1String(name)); };
    auto make = [&](const char* name) {
        QFile file(at(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) == 4096);
    };
    auto age = [&](const char* name, int hours) {
        const timespec times[2] = {{::time(nullptr) - hours * 3600, 0}, {::time(nullptr) - hours * 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(at(name)).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    make(".hv-stale001");
    age(".hv-stale001", 25);
    make(".hv-fresh001"); // a save running now, or killed an hour ago
    age(".hv-fresh001", 1);
    make(".hv-OTHER001"); // not a name of ours
    age(".hv-OTHER001", 48);
    make(".hv-short");
    age(".hv-short", 48);
    make("kept.csv");
    age("kept.csv", 48);
    ASSERT_TRUE(QFile::link(at("kept.csv"), at(".hv-link0001")));
    age(".hv-link0001", 48);
    ASSERT_TRUE(folder.mkdir(QStringLiteral(".hv-folder01")));
    age(".hv-folder01", 48);
    // Another user's, in a folder both may write (or seen by the superuser).
    make(".hv-others01");
    age(".hv-others01", 48);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::lchown(QFile::encodeName(at(".hv-others01")).constData(), 4321, 4321), 0);
    }

    EXPECT_TRUE(FileReplace::Save(at("out.csv"), "saved"));
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({".hv-OTHER001", ".hv-folder01", ".hv-fresh001", ".hv-link0001", ".hv-others01",
                           ".hv-short", "kept.csv", "out.csv"})
                  .filter(QRegularExpression(root ? QStringLiteral(".") : QStringLiteral("^(?!\\.hv-others01)"))));
    EXPECT_EQ(readAll(at("kept.csv")).size(), 4096);
}
