/*
 * Tests for the preferences kept in the global string ThePrefs, a run of "key=value;" entries that
 * all tests here share, read with FromPrefs, changed with ToPrefs, loaded from the file at
 * PrefsFilePath() by GetThePrefs and written back by SaveThePrefs. The fixture removes that file
 * before and after each test, and writePrefsFile and readPrefsFile reach it directly, so each case
 * can check the exact bytes on disk. Messages to the user are caught by TestSupport::Prompts, so a
 * test can check what was said and how often.
 */
#include "FullDisk.h"
#include "TestSupport.h"
#include "model/Globals.h"
#include "platform/AppVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Globals;

namespace {

// The twelve keys a first start gives, in order; index 6 is "delimiter", which
// KeysMatchWithoutLetterCaseAndKeepTheirPlace relies on.
const QStringList DefaultKeys{"version", "file", "prop", "profil", "n", "rho", "delimiter",
                              "ShowPoints", "Combined", "Decdelimiter", "tau", "diagram"};

// Takes the text before the first '=' of each field and skips the last field. For "a=1;b=x=y;" the
// split gives "a=1", "b=x=y" and "", so the keys are a and b.
QStringList keysOf(const QString& prefs)
{
    QStringList keys;
    const QStringList fields = prefs.split(';');
    for (qsizetype i = 0; i + 1 < fields.size(); ++i)
        keys << fields[i].section('=', 0, 0);
    return keys;
}

void writePrefsFile(const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(PrefsFilePath()).path());
    QFile f(PrefsFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing or unreadable file reads as empty bytes.
QByteArray readPrefsFile()
{
    QFile f(PrefsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Prefs : public ::testing::Test {
protected:
    // Permissions go back to owner read and write before the removal, so a file made read-only by
    // an earlier test is still cleared. TearDown repeats this, so no file outlasts a test.
    void SetUp() override
    {
        QFile::setPermissions(PrefsFilePath(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(PrefsFilePath());
    }
    void TearDown() override { SetUp(); }
};

} // namespace

TEST_F(Prefs, FirstStartGivesTheTwelveDefaultsInOrder)
{
    // With no file present, this load gives the defaults.
    GetThePrefs();
    EXPECT_EQ(keysOf(ThePrefs), DefaultKeys);
    EXPECT_EQ(FromPrefs("version"), AppVersion::LongVersion());
    EXPECT_EQ(FromPrefs("rho"), "1.225");
    EXPECT_TRUE(ThePrefs.endsWith(';'));
    // What the application object writes at every start lands in place.
    ToPrefs("tau", "0");
    EXPECT_EQ(keysOf(ThePrefs), DefaultKeys);
}

TEST_F(Prefs, KeysMatchWithoutLetterCaseAndKeepTheirPlace)
{
    SetDefaultPrefs();
    ToPrefs("Delimiter", "2");
    QStringList keys = DefaultKeys;
    // Writing "Delimiter" matches the lower-case key, takes its spelling and stays in place rather
    // than adding an entry.
    keys[6] = "Delimiter";
    EXPECT_EQ(keysOf(ThePrefs), keys);
    for (const char* k : {"delimiter", "DELIMITER", "Delimiter"})
        EXPECT_EQ(FromPrefs(k), "2") << k;
    // A key that is not there reads as empty.
    EXPECT_EQ(FromPrefs("absent"), "");
}

TEST_F(Prefs, EveryValueComesBackWholeAndAddsNoEntry)
{
    // Typed text must never end its entry early, add entries or change others.
    const QString values[] = {
        "QUJD\nREVG==", "a;b=c", "8000;rho=0", ";", "%", "%3B", "%253b", "100%;x=%25", "=;=", "a;;b;",
        QString("n") + QChar(0) + "ul", "",
    };
    // The values hold separators, percent sequences, a NUL and nothing at all. Each is checked in
    // memory, after a write to another key, and after a save and reload.
    for (const QString& value : values) {
        SetDefaultPrefs();
        ToPrefs("n", value);
        EXPECT_EQ(FromPrefs("n"), value) << value.toStdString();
        EXPECT_EQ(keysOf(ThePrefs), DefaultKeys) << value.toStdString();
        EXPECT_EQ(FromPrefs("rho"), "1.225");
        ToPrefs("rho", "1.1"); // a later write leaves it as it is
        EXPECT_EQ(FromPrefs("n"), value);
        SaveThePrefs();
        ThePrefs.clear();
        GetThePrefs();
        EXPECT_EQ(FromPrefs("n"), value) << value.toStdString();
        EXPECT_EQ(FromPrefs("rho"), "1.1");
        EXPECT_EQ(keysOf(ThePrefs), DefaultKeys);
    }

    // With keys that differ only in letter case, a read takes the first. A write sets every match
    // and spells each one as given. An entry without '=' reads as empty.
    ThePrefs = "k=1;K=2;bare;";
    EXPECT_EQ(FromPrefs("k"), "1");
    EXPECT_EQ(FromPrefs("bare"), "");
    ToPrefs("k", "3");
    EXPECT_EQ(ThePrefs, "k=3;k=3;bare;");

    ThePrefs = "a=1;tail=9"; // text after the last ";" is read but dropped by a write
    EXPECT_EQ(FromPrefs("tail"), "9");
    ToPrefs("a", "2");
    EXPECT_EQ(ThePrefs, "a=2;");
}

// Files written by hand or by earlier runs. "%3B" and "%3b" read as ';', "%25" as '%', and "%253B"
// as "%3B", while broken sequences such as "%4" or "%zz%" are kept as they are. Saving must give
// back the same bytes.
TEST_F(Prefs, FilesWrittenBeforeReadTheSameAndAreSavedUnchanged)
{
    const QString head = "version=" + AppVersion::LongVersion() + ";";
    struct Case { QString entries; const char* key; QString value; };
    const Case cases[] = {
        {"file=/home/u/a%3Bb %253B 100%25/x.rpd;", "file", "/home/u/a;b %3B 100%/x.rpd"},
        {"file=/home/u/a%3bb.rpd;", "file", "/home/u/a;b.rpd"},
        {"PrinterSetup=SGFy\nbnZl==;", "PrinterSetup", "SGFy\nbnZl=="},
        {"rho=1.1;n=8000abc;", "n", "8000abc"},
        {"n=50%;", "n", "50%"},
        {"n=%4;", "n", "%4"},
        {"n=%zz%;", "n", "%zz%"},
        {"k=a=b=c;", "k", "a=b=c"},
        {"rho=1.1;tail=9", "tail", "9"},
    };
    for (const Case& c : cases) {
        // The head carries the current version, so nothing is reset to its default on load.
        const QByteArray old = (head + c.entries).toUtf8();
        writePrefsFile(old);
        ThePrefs.clear();
        GetThePrefs();
        EXPECT_EQ(FromPrefs(c.key), c.value) << old.constData();
        SaveThePrefs();
        EXPECT_EQ(readPrefsFile(), old);
    }
}

TEST_F(Prefs, DatabasePathWithSemicolonsAndPercentSurvivesTheRoundTrip)
{
    SetDefaultPrefs();
    const QString path = "/home/u/a;b %3B 100%/HarnveldData.rpd";
    ToPrefs("file", path);
    ToPrefs("n", "9000");
    EXPECT_EQ(FromPrefs("file"), path);
    EXPECT_EQ(keysOf(ThePrefs), DefaultKeys);
    SaveThePrefs();
    ThePrefs.clear();
    GetThePrefs();
    EXPECT_EQ(FromPrefs("FILE"), path);
    EXPECT_EQ(FromPrefs("n"), "9000");
    // Ordinary paths are stored as they are.
    ToPrefs("file", "/tmp/x.rpd");
    EXPECT_TRUE(ThePrefs.contains("file=/tmp/x.rpd;"));
}

TEST_F(Prefs, SavedFileIsThePrefsStringExactly)
{
    SetDefaultPrefs();
    ToPrefs("rho", "1.2");
    SaveThePrefs();
    EXPECT_EQ(readPrefsFile(), ThePrefs.toUtf8());
    ThePrefs.clear();
    GetThePrefs();
    EXPECT_EQ(FromPrefs("rho"), "1.2"); // same version: nothing reset
}

TEST_F(Prefs, AnotherVersionResetsTheDefaultsAndKeepsTheRest)
{
    // A file from another version brings back the default values of version, rho and n.
    // PrinterSetup keeps its value, and the entries keep their order.
    writePrefsFile("version=Harnveld 0.1;rho=1.1;PrinterSetup=QUJD;n=5000;");
    GetThePrefs();
    EXPECT_EQ(FromPrefs("version"), AppVersion::LongVersion());
    EXPECT_EQ(FromPrefs("rho"), "1.225");
    EXPECT_EQ(FromPrefs("n"), "8000");
    EXPECT_EQ(FromPrefs("PrinterSetup"), "QUJD");
    EXPECT_EQ(ThePrefs.section(';', 0, 2), "version=" + AppVersion::LongVersion() + ";rho=1.225;PrinterSetup=QUJD");
}

TEST_F(Prefs, GarbageHugeOrPipeFilesGiveTheDefaults)
{
    // sizeof raw - 1 drops the closing NUL while keeping the NULs inside.
    const char raw[] = "\x00\x01\xff\xfe rho=5;";
    QByteArray binary(raw, sizeof raw - 1);
    // 3 << 20 is 3,145,728 bytes of 'x' after a valid head. The test expects the defaults here,
    // not rho=9.
    QByteArray huge(3 << 20, 'x');
    huge.prepend("version=" + AppVersion::LongVersion().toUtf8() + ";rho=9;");
    for (const QByteArray& content : {binary, huge, QByteArray("\xc3\x28 not utf-8;rho=7;")}) {
        ThePrefs.clear();
        writePrefsFile(content);
        GetThePrefs();
        EXPECT_EQ(keysOf(ThePrefs), DefaultKeys);
        EXPECT_EQ(FromPrefs("rho"), "1.225");
    }
    // A named pipe in its place would hold the start for ever.
    ThePrefs.clear();
    ASSERT_TRUE(QFile::remove(PrefsFilePath()));
    // The file is replaced by a named pipe, and GetThePrefs must return with the defaults rather
    // than wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(PrefsFilePath()).constData(), 0600), 0);
    GetThePrefs();
    EXPECT_EQ(keysOf(ThePrefs), DefaultKeys);
    QFile::remove(PrefsFilePath());
}

TEST_F(Prefs, AWriteProtectedFileIsLeftAlone)
{
    writePrefsFile("rho=2;");
    // With the file read-only, the save must change nothing and say nothing.
    ASSERT_TRUE(QFile::setPermissions(PrefsFilePath(), QFile::ReadOwner));
    SetDefaultPrefs();
    SaveThePrefs();
    EXPECT_EQ(readPrefsFile(), "rho=2;");
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty()); // the user's own choice
}

TEST_F(Prefs, AFullDiskKeepsTheOldFileAndSaysSoOnce)
{
    const QByteArray old = "version=" + AppVersion::LongVersion().toUtf8() + ";rho=1.1;PrinterSetup=QUJD;";
    writePrefsFile(old);
    GetThePrefs();
    ToPrefs("rho", "1.3");
    // The save is tried with 0 and then 16 bytes left. Each time the old file must stay whole,
    // exactly one message must appear, and no second file starting with the same name may be left
    // behind.
    for (rlim_t bytesLeft : {rlim_t(0), rlim_t(16)}) {
        TestSupport::Prompts().shown.clear();
        {
            // The scope ends the FullDisk before anything is checked.
            FullDisk full(bytesLeft);
            SaveThePrefs();
        }
        EXPECT_EQ(readPrefsFile(), old) << bytesLeft;
        const QStringList messages = TestSupport::Prompts().Messages();
        ASSERT_EQ(messages.size(), 1) << bytesLeft;
        EXPECT_TRUE(messages[0].startsWith("The file \"Harnveld Preferences\" could not be saved: "))
            << messages[0].toStdString();
        const QDir folder = QFileInfo(PrefsFilePath()).dir();
        EXPECT_EQ(folder.entryList({"Harnveld Preferences*"}, QDir::Files | QDir::Hidden), QStringList{"Harnveld Preferences"});
    }
    // With room again the same save goes through without a word.
    TestSupport::Prompts().shown.clear();
    SaveThePrefs();
    EXPECT_EQ(readPrefsFile(), ThePrefs.toUtf8());
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}

TEST_F(Prefs, SetDelimiterKnowsFourCodes)
{
    ThePrefs.clear();
    // ThePrefs is empty here, so the key is missing.
    SetDelimiter();
    EXPECT_EQ(Delimiter, ";"); // absent reads as 0
    struct Case { const char* code; const char* delimiter; };
    // Codes 1, 2 and 3 give space, tab and comma, and 0 gives ';'.
    for (const Case& c : {Case{"1", " "}, Case{"2", "\t"}, Case{"3", ","}, Case{"0", ";"}}) {
        ToPrefs("Delimiter", c.code);
        SetDelimiter();
        EXPECT_EQ(Delimiter, c.delimiter) << c.code;
    }
    // A code from elsewhere that names no delimiter is no choice: the default,
    // never the delimiter of before, which at the first call of a run is none.
    for (const char* other : {"4", "7", "-1", "0.5", "1.5"}) {
        // Each unknown code is tried after an empty delimiter and after ",", so a result that kept
        // the old value would fail.
        for (const char* before : {"", ","}) {
            Delimiter = before;
            ToPrefs("Delimiter", other);
            SetDelimiter();
            EXPECT_EQ(Delimiter, ";") << other << " after \"" << before << '"';
        }
    }
}
