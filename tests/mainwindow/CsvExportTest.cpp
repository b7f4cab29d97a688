#include "FullDisk.h"
#include "ReadOnlyFiles.h"
#include "TestSupport.h"
#include "app/App.h"
#include "mainwindow/ListWindow.h"
#include "mainwindow/PerformanceResults.h"
#include "model/Globals.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

PerformanceResults results(int count)
{
    PerformanceResults r;
    for (int i = 0; i < count; ++i) {
        const std::size_t k = std::size_t(i);
        r.J[k] = 0.05 + 0.1 * i;
        r.ks[k] = 0.1 - 0.01 * i;
        r.kp[k] = 0.05;
        r.eta[k] = 0.25 * i;
        r.S[k] = 12.5;
        r.P[k] = 234.56;
        r.vl[k] = 1.5 + i;
        r.Re07[k] = 123456;
    }
    r.count = count;
    r.rpm = 8000;
    return r;
}

void setDelimiter(int code)
{
    Globals::ToPrefs(QStringLiteral("Delimiter"), QString::number(code));
    Globals::SetDelimiter();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ListWindow* filledTable(const QString& name, int rows)
{
    ListWindow* w = ListWindow::Open(name, QStringLiteral("A2"), 8000);
    w->PopulateBox(results(rows));
    return w;
}

} // namespace

TEST(CsvExport, WritesTheHeadingAndEveryRowWithTheChosenDelimiter)
{
    struct Case {
        int code;
        const char* sep;
    };
    const Case cases[] = {{0, ";"}, {1, " "}, {2, "\t"}, {3, ","}};
    QTemporaryDir dir;
    for (const Case& k : cases) {
        setDelimiter(k.code);
        ListWindow* w = filledTable(QStringLiteral("P1"), 4);
        const QString path = dir.filePath(QStringLiteral("out%1.csv").arg(k.code));
        TestSupport::Prompts().ChooseFile(path);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton); // the button runs the export
        const QString text = QString::fromUtf8(readAll(path));
        ASSERT_TRUE(text.endsWith(QLatin1Char('\n'))) << k.code;
        const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 5) << k.code;
        const QString sep = QString::fromLatin1(k.sep);
        EXPECT_EQ(lines[0], QStringList({"J", "CT", "CP", "eta", "Thr [N]", "P [W]", "v [m/s]", "Re 0.7"}).join(sep));
        for (int r = 0; r < 4; ++r) {
            QStringList cells;
            for (int c = 0; c < 8; ++c)
                cells << w->box->item(r, c)->text();
            EXPECT_EQ(lines[r + 1], cells.join(sep)) << k.code;
        }
        EXPECT_EQ(lines[1], QStringList({"0.05", "0.1000", "0.0500", "0.00", "12.500", "234.6", "1.5", "123456"}).join(sep));
        EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
        w->close();
    }
}

TEST(CsvExport, TheDialogSuggestsTheNameWithoutPathSeparators)
{
    struct Case {
        const char* name;
        const char* suggested;
    };
    const Case cases[] = {
        {"Prop 1", "Prop 1.csv"},
        {"../../etc/passwd", ".._.._etc_passwd.csv"},
        {"a\\b\nc", "a_b_c.csv"},
        {"", ".csv"},
    };
    setDelimiter(0);
    for (const Case& k : cases) {
        ListWindow* w = filledTable(QString::fromUtf8(k.name), 1);
        TestSupport::Prompts().ChooseFile(QString()); // cancelled: nothing happens
        w->SaveCSV();
        const auto& shown = TestSupport::Prompts().shown;
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().kind, ScriptedPrompts::Kind::SaveFile);
        EXPECT_EQ(shown.back().file.suggestedName, QString::fromUtf8(k.suggested)) << k.name;
        EXPECT_EQ(shown.back().file.title, QStringLiteral("Export prop data"));
        EXPECT_TRUE(shown.back().file.promptText.isEmpty());
        EXPECT_EQ(shown.back().file.initialFolder, App::ProgramFolder());
        w->close();
    }
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}

TEST(CsvExport, AnEmptyTableShowsNoDialog)
{
    ListWindow* w = filledTable(QStringLiteral("P1"), 0);
    w->SaveCSV();
    EXPECT_TRUE(TestSupport::Prompts().shown.empty());
}

TEST(CsvExport, ASecondExportReplacesTheFirst)
{
    QTemporaryDir dir;
    setDelimiter(0);
    const QString path = dir.filePath(QStringLiteral("P1.csv"));
    ListWindow* big = filledTable(QStringLiteral("P1"), 5);
    ListWindow* small = filledTable(QStringLiteral("P1"), 1);
    TestSupport::Prompts().ChooseFile(path);
    big->SaveCSV();
    EXPECT_EQ(readAll(path).count('\n'), 6);
    TestSupport::Prompts().ChooseFile(path);
    small->SaveCSV();
    EXPECT_EQ(readAll(path).count('\n'), 2);
    // Nothing left beside it (no temporary file).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("P1.csv")});
}

TEST(CsvExport, CommaDelimiterWithPointDecimalsKeepsEightFields)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Globals::ToPrefs(QStringLiteral("DecDelimiter"), QStringLiteral("1"));
    setDelimiter(3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.csv"));
    ListWindow* w = filledTable(QStringLiteral("P1"), 3);
    TestSupport::Prompts().ChooseFile(path);
    w->SaveCSV();
    QLocale::setDefault(QLocale::c());
    const QList<QByteArray> lines = readAll(path).split('\n');
    ASSERT_EQ(lines.size(), 5); // four lines and the empty text after the last line end
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].count(','), 7) << lines[i].constData();
}

TEST(CsvExport, ATargetThatCannotBeWrittenIsReportedAndLeavesNoFile)
{
    QTemporaryDir dir;
    setDelimiter(0);
    ListWindow* w = filledTable(QStringLiteral("P1"), 2);
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QDir(dir.path()).mkdir(QStringLiteral("folder.csv"));

    struct Case {
        QString path;
        const char* start;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("plain-file/x.csv")), "The file \"x.csv\" could not be saved: "},
        {dir.filePath(QStringLiteral("missing/x.csv")), "The file \"x.csv\" could not be saved: "},
        {dir.filePath(QStringLiteral("folder.csv")), "The file \"folder.csv\" could not be saved: it is a folder."},
    };
    for (const Case& k : cases) {
        TestSupport::Prompts().shown.clear();
        TestSupport::Prompts().ChooseFile(k.path);
        w->SaveCSV();
        const QStringList messages = TestSupport::Prompts().Messages();
        ASSERT_EQ(messages.size(), 1) << k.path.toStdString();
        EXPECT_TRUE(messages[0].startsWith(QString::fromLatin1(k.start))) << messages[0].toStdString();
        EXPECT_FALSE(QFileInfo(k.path).isFile());
    }
}

TEST(CsvExport, AReadOnlyFolderKeepsTheOldFileAsItWas)
{
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
    setDelimiter(0);
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    const QString path = QDir(folder).filePath(QStringLiteral("P1.csv"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content\n");
    }
    ListWindow* w = filledTable(QStringLiteral("P1"), 2);
    TestSupport::Prompts().ChooseFile(path);
    {
        ReadOnlyFiles locked(folder);
        w->SaveCSV();
    }
    const QStringList messages = TestSupport::Prompts().Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The file \"P1.csv\" could not be saved: "))) << messages[0].toStdString();
    EXPECT_EQ(readAll(path), QByteArray("old content\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("P1.csv")});
}

TEST(CsvExport, AFullDiskKeepsTheOldFileAndSaysSo)
{
    QTemporaryDir dir;
    setDelimiter(0);
    const QString path = dir.filePath(QStringLiteral("P1.csv"));
    const QByteArray old("old content\n");
    ListWindow* w = filledTable(QStringLiteral("P1"), 36);
    struct Case {
        bool oldFile;
        rlim_t bytesLeft;
    };
    for (const Case& k : {Case{true, 0}, Case{true, 100}, Case{false, 0}, Case{false, 100}}) {
        SCOPED_TRACE(testing::Message() << k.oldFile << " " << k.bytesLeft);
        QFile::remove(path);
        if (k.oldFile) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        TestSupport::Prompts().shown.clear();
        TestSupport::Prompts().ChooseFile(path);
        {
            FullDisk full(k.bytesLeft);
            w->SaveCSV();
        }
        const QStringList messages = TestSupport::Prompts().Messages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The file \"P1.csv\" could not be saved: "))) << messages[0].toStdString();
        EXPECT_EQ(QFileInfo::exists(path), k.oldFile);
        EXPECT_EQ(readAll(path), k.oldFile ? old : QByteArray());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), k.oldFile ? 1 : 0);
    }
}
