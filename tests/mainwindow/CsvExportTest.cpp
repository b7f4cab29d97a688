/*
 * Checks the export of a ListWindow's result table to a delimited text file. A helper fills
 * PerformanceResults, filledTable opens and fills a window, and the scripted prompts (or the real
 * Qt dialogs where QtPrompts is installed) supply the target path. The written bytes are then
 * parsed by a strict RFC 4180 reader and compared with the table's own cells. The delimiter and
 * decimal preferences live in Globals, so each test sets them before it fills a window. The
 * failure cases (a target that cannot be written, a read-only folder, a full disk) expect exactly
 * one message and the old file left as it was.
 */
#include "FullDisk.h"
#include "ReadOnlyFiles.h"
#include "TestSupport.h"
#include "app/App.h"
#include "mainwindow/ListWindow.h"
#include "mainwindow/PerformanceResults.h"
#include "model/Globals.h"
#include "platform/QtPrompts.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// Fills the first count entries of each column with values that change with the row, so rows can
// be told apart. For i = 0, J is 0.05 and ks 0.1; for i = 3, J is 0.35 and ks 0.07. rpm 8000
// matches the rpm that filledTable passes to ListWindow::Open.
PerformanceResults results(int count)
{
    PerformanceResults r;
    for (int i = 0; i < count; ++i) {
        const std::size_t k = std::size_t(i);
        // Row 0 gives J = 0.05, the first field of every expected first row.
        r.J[k] = 0.05 + 0.1 * i;
        r.ks[k] = 0.1 - 0.01 * i;
        r.kp[k] = 0.05;
        r.eta[k] = 0.25 * i;
        // The constant columns give the fixed "12.500", "234.6" and "123456" in each expected
        // first row, so 234.56 is expected rounded to one decimal.
        r.S[k] = 12.5;
        r.P[k] = 234.56;
        r.vl[k] = 1.5 + i;
        r.Re07[k] = 123456;
    }
    // count is set only after the loop, so the rows filled and the count the window reads stay
    // equal.
    r.count = count;
    r.rpm = 8000;
    return r;
}

// Codes as the cases in this file use them: 0 is ';', 1 a blank, 2 a tab and 3 ','. SetDelimiter
// is called after the preference is stored so that Globals takes the new value up.
void setDelimiter(int code)
{
    Globals::ToPrefs(QStringLiteral("Delimiter"), QString::number(code));
    Globals::SetDelimiter();
}

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened reads as empty, just like an empty file, so tests that must
    // tell the two apart also check that the file exists.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The records of text as a strict RFC 4180 reader takes them (with this platform's
// line end), or nothing when it would refuse the text: a quote inside an unquoted
// field, anything but a delimiter or a line end after a closing quote, a quote left
// open, a last line without its line end.
std::optional<std::vector<QStringList>> ReadCsv(const QString& text, QChar delimiter)
{
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    // Start is the beginning of a field, where a quote opens a quoted field. Plain is inside an
    // unquoted field. Quoted is inside quotes. QuoteInQuoted follows a quote seen inside quotes: a
    // second quote there stands for one literal quote.
    enum class State { Start, Plain, Quoted, QuoteInQuoted } state = State::Start;
    // Resets the state to Start, so the first character of the next field decides again whether
    // that field is quoted.
    auto endField = [&] {
        record << field;
        field.clear();
        state = State::Start;
    };
    auto endRecord = [&] {
        endField();
        records.push_back(record);
        record.clear();
    };
    for (const QChar ch : text) {
        switch (state) {
        case State::Start:
            if (ch == QLatin1Char('"')) {
                state = State::Quoted;
                break;
            }
            // Any other first character starts an unquoted field and falls through, so Plain's
            // rules handle it right away.
            state = State::Plain;
            [[fallthrough]];
        case State::Plain:
            // Only '\n' ends a record; a '\r' in an unquoted field is refused, so a file with
            // "\r\n" line ends fails to parse here.
            if (ch == delimiter)
                endField();
            else if (ch == QLatin1Char('\n'))
                endRecord();
            else if (ch == QLatin1Char('"') || ch == QLatin1Char('\r'))
                return std::nullopt;
            else
                field += ch;
            break;
        case State::Quoted:
            if (ch == QLatin1Char('"'))
                state = State::QuoteInQuoted;
            else
                field += ch;
            break;
        case State::QuoteInQuoted:
            // A doubled quote such as "a""b" adds one quote and goes back inside the quotes,
            // giving a"b.
            if (ch == QLatin1Char('"')) {
                field += ch;
                state = State::Quoted;
            } else if (ch == delimiter) {
                endField();
            } else if (ch == QLatin1Char('\n')) {
                endRecord();
            } else {
                // Anything after a closing quote other than a delimiter, a line end or another
                // quote, as in "a"x, is refused.
                return std::nullopt;
            }
            break;
        }
    }
    // Accepts only text that ends right after a line end. "a;b\n" ends in Start with an empty
    // record and passes; "a;b" ends in Plain and "a;" leaves a field in the record, so both are
    // refused. Empty text gives zero records.
    if (state != State::Start || !record.isEmpty() || !field.isEmpty())
        return std::nullopt;
    return records;
}

// The heading and the cells of the table, as a reader of its file should get them.
std::vector<QStringList> TableFields(const ListWindow* w)
{
    // The heading is written out here and must match the file's first line field for field. Each
    // row then takes ListWindow::Columns cells from the box, so equality also needs that many
    // fields per line.
    std::vector<QStringList> fields{{"J", "CT", "CP", "eta", "Thr [N]", "P [W]", "v [m/s]", "Re 0.7"}};
    for (int r = 0; r < w->box->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ListWindow::Columns; ++c)
            cells << w->box->item(r, c)->text();
        fields.push_back(cells);
    }
    return fields;
}

ListWindow* filledTable(const QString& name, int rows)
{
    // The window is opened under the given name with rpm 8000 and filled with rows result rows;
    // the tests close it themselves.
    ListWindow* w = ListWindow::Open(name, QStringLiteral("A2"), 8000);
    w->PopulateBox(results(rows));
    return w;
}

} // namespace

// Each delimiter and decimal choice gives a file whose every line reads as the
// table's eight fields; a field that holds the delimiter is quoted.
TEST(CsvExport, WritesTheHeadingAndEveryRowWithTheChosenDelimiter)
{
    struct Case {
        int code;
        char sep;
        const char* dec;
        const char* firstRow; // as written
    };
    // Each case is a delimiter code, the character the reader splits on, the decimal preference
    // ("1" a point, "0" a comma) and the first data line as written. In the last case the comma is
    // both delimiter and decimal mark, so every field holding one is quoted, while 123456 has none
    // and stays bare.
    const Case cases[] = {
        {0, ';', "1", "0.05;0.1000;0.0500;0.00;12.500;234.6;1.5;123456"},
        {1, ' ', "1", "0.05 0.1000 0.0500 0.00 12.500 234.6 1.5 123456"},
        {2, '\t', "1", "0.05\t0.1000\t0.0500\t0.00\t12.500\t234.6\t1.5\t123456"},
        {3, ',', "1", "0.05,0.1000,0.0500,0.00,12.500,234.6,1.5,123456"},
        {0, ';', "0", "0,05;0,1000;0,0500;0,00;12,500;234,6;1,5;123456"},
        {3, ',', "0", "\"0,05\",\"0,1000\",\"0,0500\",\"0,00\",\"12,500\",\"234,6\",\"1,5\",123456"},
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.code << " " << k.dec);
        // Both preferences are set before the window is opened and filled, the order every test
        // here keeps.
        Globals::ToPrefs(QStringLiteral("DecDelimiter"), QString::fromLatin1(k.dec));
        setDelimiter(k.code);
        ListWindow* w = filledTable(QStringLiteral("P1"), 4);
        // The name is built from the code and the decimal choice: code 1 with "1" gives out11.csv,
        // the file checked after the loop.
        const QString path = dir.filePath(QStringLiteral("out%1%2.csv").arg(k.code).arg(QLatin1String(k.dec)));
        // The path is queued as the answer to the next save prompt, which the button's export then
        // uses.
        TestSupport::Prompts().ChooseFile(path);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton); // the button runs the export
        const QString text = QString::fromUtf8(readAll(path));
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Splitting on '\n' gives the heading, four rows and an empty string after the final line
        // end: six parts.
        ASSERT_EQ(lines.size(), 6); // five lines, each ended by the line end
        EXPECT_EQ(lines[1], QString::fromLatin1(k.firstRow));
        const auto records = ReadCsv(text, QLatin1Char(k.sep));
        ASSERT_TRUE(records.has_value()) << text.toStdString();
        // Parsing and comparing with the cells checks the quoting and decimal marks as a reader
        // gets them back, not only the raw first line.
        EXPECT_EQ(*records, TableFields(w));
        EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
        w->close();
    }
    // The blank-separated heading quotes the headings that hold a blank.
    EXPECT_TRUE(QString::fromUtf8(readAll(dir.filePath(QStringLiteral("out11.csv"))))
                    .startsWith(QStringLiteral("J CT CP eta \"Thr [N]\" \"P [W]\" \"v [m/s]\" \"Re 0.7\"\n")));
}

TEST(CsvExport, TheDialogSuggestsTheNameWithoutPathSeparators)
{
    struct Case {
        const char* name;
        const char* suggested;
    };
    // Slashes, backslashes and line ends each become '_', and ".csv" is appended even to an empty
    // name.
    const Case cases[] = {
        {"Prop 1", "Prop 1.csv"},
        {"../../etc/passwd", ".._.._etc_passwd.csv"},
        {"a\\b\nc", "a_b_c.csv"},
        {"", ".csv"},
    };
    setDelimiter(0);
    for (const Case& k : cases) {
        ListWindow* w = filledTable(QString::fromUtf8(k.name), 1);
        // An empty path stands for a cancelled dialog; the prompt is still recorded in shown,
        // which the checks below read.
        TestSupport::Prompts().ChooseFile(QString()); // cancelled: nothing happens
        w->SaveCSV();
        const auto& shown = TestSupport::Prompts().shown;
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().kind, ScriptedPrompts::Kind::SaveFile);
        EXPECT_EQ(shown.back().file.suggestedName, QString::fromUtf8(k.suggested)) << k.name;
        EXPECT_EQ(shown.back().file.title, QStringLiteral("Export prop data"));
        EXPECT_TRUE(shown.back().file.promptText.isEmpty());
        // The dialog opens in the program folder, the folder the later tests set to their
        // temporary directory.
        EXPECT_EQ(shown.back().file.initialFolder, App::ProgramFolder());
        w->close();
    }
    EXPECT_TRUE(TestSupport::Prompts().Messages().isEmpty());
}

// Through the real save dialog: the name offered for a propeller named with inch
// marks is the file written, and a second export asks about replacing that file.
TEST(CsvExport, APropellerNamedWithInchMarksIsSavedUnderTheNameOffered)
{
    QTemporaryDir dir;
    App::SetProgramFolder(dir.path());
    // The real dialogs are installed, so ModalAnswers below answers each modal dialog in turn with
    // the next lambda.
    Prompts::Install(std::make_unique<QtPrompts>());
    setDelimiter(0);
    // A name holding double quotes, which the file name and the replace question must carry
    // unchanged.
    const QString name = QStringLiteral("APC 10\" x 6\"");
    const QString file = dir.filePath(name + QStringLiteral(".csv"));
    ListWindow* w = filledTable(name, 3);
    QStringList offered;
    QString asked;
    // Records the name the file dialog offers and accepts it unchanged with Return; the line edit
    // is found by its object name.
    auto acceptOffered = [&](QWidget* dialog) {
        ASSERT_NE(qobject_cast<QFileDialog*>(dialog), nullptr);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        offered << field->text();
        QTest::keyClick(field, Qt::Key_Return);
    };
    {
        TestSupport::ModalAnswers answers({acceptOffered});
        w->SaveCSV();
    }
    // The file must hold exactly the text CsvText gives for the window.
    EXPECT_EQ(readAll(file), w->CsvText());
    {
        // The second export meets two dialogs: the file dialog with the same name, then the
        // question whether to replace the file, answered Yes.
        TestSupport::ModalAnswers answers({acceptOffered, [&](QWidget* dialog) {
                                               auto* box = qobject_cast<QMessageBox*>(dialog);
                                               ASSERT_NE(box, nullptr);
                                               // Zero-width spaces (U+200B) are removed from the
                                               // box text before it is compared.
                                               asked = box->text().remove(QChar(0x200B));
                                               box->button(QMessageBox::Yes)->click();
                                           }});
        w->SaveCSV();
    }
    // Both exports offered the same name.
    EXPECT_EQ(offered, QStringList(2, name + QStringLiteral(".csv")));
    EXPECT_TRUE(asked.startsWith("\"" + name + ".csv\" already exists.")) << asked.toStdString();
    // Exactly one file is in the folder, so no temporary or differently named file is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{name + QStringLiteral(".csv")});
    // The program folder is reset, since the temporary directory is removed when the test ends.
    App::SetProgramFolder(QString());
    w->close();
}

// A name typed without a suffix gets ".csv", as a new database gets ".rpd".
TEST(CsvExport, ANameTypedWithoutASuffixGetsTheDialogsSuffix)
{
    QTemporaryDir dir;
    App::SetProgramFolder(dir.path());
    Prompts::Install(std::make_unique<QtPrompts>());
    setDelimiter(0);
    ListWindow* w = filledTable(QStringLiteral("P1"), 2);
    {
        TestSupport::ModalAnswers answers({[](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            // Selecting everything first makes the typed name replace the offered one, so "noext"
            // is the whole name.
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("noext"));
            QTest::keyClick(field, Qt::Key_Return);
        }});
        w->SaveCSV();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("noext.csv")});
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("noext.csv"))), w->CsvText());
    App::SetProgramFolder(QString());
    w->close();
}

TEST(CsvExport, AnEmptyTableShowsNoDialog)
{
    ListWindow* w = filledTable(QStringLiteral("P1"), 0);
    // With no rows the export returns before any prompt, so shown must stay empty.
    w->SaveCSV();
    EXPECT_TRUE(TestSupport::Prompts().shown.empty());
}

TEST(CsvExport, ASecondExportReplacesTheFirst)
{
    QTemporaryDir dir;
    setDelimiter(0);
    const QString path = dir.filePath(QStringLiteral("P1.csv"));
    // Two windows of the same name, one with five rows and one with one, write to the same path in
    // turn.
    ListWindow* big = filledTable(QStringLiteral("P1"), 5);
    ListWindow* small = filledTable(QStringLiteral("P1"), 1);
    TestSupport::Prompts().ChooseFile(path);
    big->SaveCSV();
    // Six line ends: the heading and five rows.
    EXPECT_EQ(readAll(path).count('\n'), 6);
    TestSupport::Prompts().ChooseFile(path);
    small->SaveCSV();
    // Two line ends after the smaller export: the file was replaced, not overwritten in place,
    // which would leave the longer tail.
    EXPECT_EQ(readAll(path).count('\n'), 2);
    // Nothing left beside it (no temporary file).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("P1.csv")});
}

// Under a comma locale too, a comma-separated file reads as eight fields a line
// with either decimal choice.
TEST(CsvExport, ACommaSeparatedFileReadsUnderACommaLocale)
{
    // The German locale writes numbers with a decimal comma, so this checks that the export's
    // decimal choice, not the locale, sets the mark.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setDelimiter(3);
    QTemporaryDir dir;
    for (const char* dec : {"0", "1"}) {
        SCOPED_TRACE(dec);
        Globals::ToPrefs(QStringLiteral("DecDelimiter"), QString::fromLatin1(dec));
        const QString path = dir.filePath(QStringLiteral("x%1.csv").arg(QLatin1String(dec)));
        ListWindow* w = filledTable(QStringLiteral("P1"), 3);
        TestSupport::Prompts().ChooseFile(path);
        w->SaveCSV();
        const auto records = ReadCsv(QString::fromUtf8(readAll(path)), QLatin1Char(','));
        ASSERT_TRUE(records.has_value());
        EXPECT_EQ(*records, TableFields(w));
        // Row 1, field 1 is ks of row 0, 0.1, written with four decimals and the chosen mark; the
        // comma version must be quoted to parse as one field.
        EXPECT_EQ((*records)[1][1], *dec == '0' ? QStringLiteral("0,1000") : QStringLiteral("0.1000"));
        w->close();
    }
    // The C locale is restored so later tests format numbers with a point.
    QLocale::setDefault(QLocale::c());
}

TEST(CsvExport, ATargetThatCannotBeWrittenIsReportedAndLeavesNoFile)
{
    QTemporaryDir dir;
    setDelimiter(0);
    ListWindow* w = filledTable(QStringLiteral("P1"), 2);
    // A plain file is created so that a path below it has a parent that is not a folder.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QDir(dir.path()).mkdir(QStringLiteral("folder.csv"));

    struct Case {
        QString path;
        QString start;
    };
    // Three targets: under a plain file, in a missing folder, and a folder named like a CSV file;
    // each has its own message start.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("plain-file/x.csv")), "The file \"x.csv\" could not be saved: "},
        // The missing folder is named, not only the file.
        {dir.filePath(QStringLiteral("missing/x.csv")),
         "The file \"x.csv\" could not be saved: the folder \"" + dir.filePath("missing") + "\" does not exist."},
        {dir.filePath(QStringLiteral("folder.csv")), "The file \"folder.csv\" could not be saved: it is a folder."},
    };
    for (const Case& k : cases) {
        // Clearing shown makes Messages hold only what this case's export reported.
        TestSupport::Prompts().shown.clear();
        TestSupport::Prompts().ChooseFile(k.path);
        w->SaveCSV();
        const QStringList messages = TestSupport::Prompts().Messages();
        ASSERT_EQ(messages.size(), 1) << k.path.toStdString();
        EXPECT_TRUE(messages[0].startsWith(k.start)) << messages[0].toStdString();
        // No file may be left at the path; for folder.csv the path is still a folder, so isFile
        // stays false.
        EXPECT_FALSE(QFileInfo(k.path).isFile());
    }
}

TEST(CsvExport, AReadOnlyFolderKeepsTheOldFileAsItWas)
{
    QTemporaryDir dir;
    // The temporary folder gets owner read, write and search rights and read and search rights for
    // others.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
    setDelimiter(0);
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    const QString path = QDir(folder).filePath(QStringLiteral("P1.csv"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old content is written before the folder is locked and closes with the inner scope.
        old.write("old content\n");
    }
    ListWindow* w = filledTable(QStringLiteral("P1"), 2);
    TestSupport::Prompts().ChooseFile(path);
    {
        // The folder is read-only only while SaveCSV runs; the checks after the scope run on the
        // restored folder.
        ReadOnlyFiles locked(folder);
        w->SaveCSV();
    }
    const QStringList messages = TestSupport::Prompts().Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The file \"P1.csv\" could not be saved: "))) << messages[0].toStdString();
    EXPECT_EQ(readAll(path), QByteArray("old content\n"));
    // Besides the old file being unchanged, no other file may be left in the locked folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("P1.csv")});
}

TEST(CsvExport, AFullDiskKeepsTheOldFileAndSaysSo)
{
    QTemporaryDir dir;
    setDelimiter(0);
    const QString path = dir.filePath(QStringLiteral("P1.csv"));
    const QByteArray old("old content\n");
    // Thirty-six rows make the text far longer than 100 bytes, so both byte limits below run out
    // during the write.
    ListWindow* w = filledTable(QStringLiteral("P1"), 36);
    struct Case {
        bool oldFile;
        rlim_t bytesLeft;
    };
    // Every combination of an existing old file and 0 or 100 bytes of room.
    for (const Case& k : {Case{true, 0}, Case{true, 100}, Case{false, 0}, Case{false, 100}}) {
        SCOPED_TRACE(testing::Message() << k.oldFile << " " << k.bytesLeft);
        // Removing the file first makes "no old file" true in the cases that expect none.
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
        // Hidden files are counted too, so a temporary dot-file left behind would show up here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), k.oldFile ? 1 : 0);
    }
}
