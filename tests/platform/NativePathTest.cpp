/*
 * Tests for NativePath, which turns a file name's raw bytes into a QString and back, shows such a
 * name readably, lists and opens files by it, and opens only regular files. Every name must
 * survive bytes → FromNative → ToNative unchanged, even when the bytes are not UTF-8. Files with
 * such names are made through TestSupport::WriteNativeFile, and every later call reaches them only
 * through FromNative.
 */
#include "TestSupport.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(NativePath, EveryNameGoesThroughTextAndBackToItsOwnBytes)
{
    // utf8 says whether the bytes are valid UTF-8: if so, the text must equal the plain UTF-8
    // decoding; if not, it must differ from it and still give back the same bytes.
    struct Case {
        const char* what;
        QByteArray bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"plain", "wing.prf", true},
        {"UTF-8", "caf\xC3\xA9.prf", true},
        {"a pair whose low half looks like a stray byte", "\xF0\x90\x82\x80", true},
        {"stray byte", "bad\xFF.prf", false},
        {"Latin-1", "latin\xE9.prf", false},
        {"lone continuation byte", "\x80x", false},
        {"overlong form", "\xC0\xAF", false},
        {"encoded surrogate", "\xED\xA0\x80", false},
        {"cut sequence", "\xE2\x82", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const Case& c : cases) {
        const QString text = NativePath::FromNative(c.bytes);
        // The round trip is checked for every case, valid or not.
        EXPECT_EQ(NativePath::ToNative(text), c.bytes) << c.what;
        EXPECT_EQ(text == QString::fromUtf8(c.bytes), c.utf8) << c.what;
    }
    // Readable writes each byte that is not part of valid UTF-8 as \x and two upper-case hex
    // digits. It does the same for control characters, so "\n" becomes \x0A and DEL becomes \x7F.
    EXPECT_EQ(NativePath::Readable(NativePath::FromNative("bad\xFF\xE9.prf")), QStringLiteral("bad\\xFF\\xE9.prf"));
    EXPECT_EQ(NativePath::Readable(NativePath::FromNative("a\nb\x7F")), QStringLiteral("a\\x0Ab\\x7F"));
    // Valid multi-byte characters, including the four-byte one, are shown as themselves.
    for (const char* kept : {"caf\xC3\xA9", "\xF0\x90\x82\x80"})
        EXPECT_EQ(NativePath::Readable(NativePath::FromNative(kept)), QString::fromUtf8(kept));
}

TEST(NativePath, ListsAndOpensFilesOfAnyName)
{
    QTemporaryDir dir;
    // base is kept as bytes so that the tree can be removed at the end with std::filesystem.
    const std::string base = QFile::encodeName(dir.path()).toStdString();
    // The folder's own name holds a byte that is not UTF-8, so each path below is built from its
    // FromNative text.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/d\xFE";
    ASSERT_TRUE(std::filesystem::create_directories(folder.toStdString() + "/sub"));
    ASSERT_TRUE(TestSupport::WriteNativeFile(folder + "/f\xFF.txt", "hello"));
    const QString path = NativePath::FromNative(folder);

    EXPECT_TRUE(NativePath::IsFolder(path));
    EXPECT_FALSE(NativePath::IsFolder(path + QStringLiteral("/sub/none")));
    // FileNames lists only files: "sub" is a folder and is not in the list.
    const QStringList names = NativePath::FileNames(path);
    EXPECT_EQ(names, QStringList{NativePath::FromNative("f\xFF.txt")});
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(NativePath::FileNames(path + QStringLiteral("/none")).isEmpty());

    QFile file;
    QString error;
    ASSERT_TRUE(NativePath::OpenForReading(file, path + QLatin1Char('/') + names.value(0), &error));
    EXPECT_EQ(file.readAll(), QByteArray("hello"));
    // A folder and a missing path both fail to open, and each sets the error text.
    for (const QString& unreadable : {path, path + QStringLiteral("/none")}) {
        QFile other;
        EXPECT_FALSE(NativePath::OpenForReading(other, unreadable, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The error_code overload keeps the cleanup from throwing.
    std::error_code failure;
    std::filesystem::remove_all(base, failure);
}

// Every reader of a user's file opens it here: a named pipe with no writer would
// hold the open for ever, and a pipe or a device could feed the reader without end.
TEST(NativePath, OnlyARegularFileIsOpenedAndNothingWaits)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // The pipe has a text file's name, so only its type can show it is not a regular file.
    const QString pipe = folder.filePath(QStringLiteral("links.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A link to the pipe must be refused like the pipe itself.
    ASSERT_TRUE(QFile::link(pipe, folder.filePath(QStringLiteral("link"))));
    const QString plain = folder.filePath(QStringLiteral("plain.txt"));
    ASSERT_TRUE(TestSupport::WriteNativeFile(QFile::encodeName(plain), "text"));
    ASSERT_TRUE(QFile::link(plain, folder.filePath(QStringLiteral("link to plain"))));

    // If the open waited for a writer, this loop would hang instead of failing.
    for (const char* name : {"links.txt", "link"}) {
        QFile file;
        QString error;
        EXPECT_FALSE(NativePath::OpenForReading(file, folder.filePath(QLatin1String(name)), &error)) << name;
        EXPECT_EQ(error, QStringLiteral("Not a regular file")) << name;
        EXPECT_FALSE(file.isOpen());
    }
    QFile file;
    // A null error pointer is accepted, and a link to a regular file opens.
    ASSERT_TRUE(NativePath::OpenForReading(file, folder.filePath(QStringLiteral("link to plain")), nullptr));
    EXPECT_EQ(file.readAll(), QByteArray("text")); // read as usual, the file no longer non-blocking
}
