// The prompt layer's Qt form, with its real dialogs answered from inside their own
// event loops.
#include "TestSupport.h"
#include "platform/QtPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::ModalAnswers;

namespace {

QLineEdit* nameField(QWidget* dialog)
{
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(field, nullptr);
    return field;
}

// Accepts the file dialog with its name field as typed (or as offered: typed empty).
ModalAnswers::Step acceptName(const QString& typed, QString* offered = nullptr)
{
    return [typed, offered](QWidget* dialog) {
        ASSERT_NE(qobject_cast<QFileDialog*>(dialog), nullptr);
        QLineEdit* field = nameField(dialog);
        ASSERT_NE(field, nullptr);
        if (offered)
            *offered = field->text();
        if (!typed.isEmpty()) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, typed);
        }
        QTest::keyClick(field, Qt::Key_Return);
    };
}

// Answers a question box with the button captioned so, keeping what it asked.
ModalAnswers::Step answer(const QString& button, QString* asked)
{
    return [button, asked](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        *asked = box->text().remove(QChar(0x200B));
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == button)
                b->click();
    };
}

bool touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

} // namespace

// Quotes are characters of file names like any other: a name offered or typed with
// inch marks names that file, never the part between two of them.
TEST(QtPrompts, ANameWithQuotesNamesTheFileAsTyped)
{
    QtPrompts prompts;
    QTemporaryDir dir;
    const QString inch = QStringLiteral("APC 10\" x 6\"");
    struct Case {
        const char* what;
        QString suggested, typed, suffix, expected;
    };
    const Case cases[] = {
        {"offered and accepted", inch + ".csv", QString(), QString(), inch + ".csv"},
        {"typed", "P.csv", "My \"best\" prop.csv", QString(), "My \"best\" prop.csv"},
        {"typed without the suffix", "new.rpd", "Shop \"A\"", "rpd", "Shop \"A\".rpd"},
        {"a quote alone", "new.rpd", "10\"", "rpd", "10\".rpd"},
        {"no quotes, as before", "P.csv", "plain name.csv", QString(), "plain name.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileDialogSpec spec;
        spec.title = QStringLiteral("Export prop data");
        spec.initialFolder = dir.path();
        spec.suggestedName = c.suggested;
        spec.defaultSuffix = c.suffix;
        QString offered;
        QString chosen;
        {
            ModalAnswers answers({acceptName(c.typed, &offered)});
            chosen = prompts.SaveFile(spec);
        }
        EXPECT_EQ(offered, c.suggested);
        EXPECT_EQ(chosen, QDir(dir.path()).filePath(c.expected));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral(" x 6"))));
}

// The question before a file is replaced names the file that will be replaced; No
// keeps the dialog open for another name.
TEST(QtPrompts, ReplacingAFileWithQuotesAsksAboutThatFile)
{
    QtPrompts prompts;
    QTemporaryDir dir;
    const QString name = QStringLiteral("APC 10\" x 6\".csv");
    ASSERT_TRUE(touch(dir.filePath(name)));
    FileDialogSpec spec;
    spec.initialFolder = dir.path();
    spec.suggestedName = name;

    QString asked;
    QString chosen;
    {
        ModalAnswers answers({acceptName(QString()), answer(QStringLiteral("Yes"), &asked)});
        chosen = prompts.SaveFile(spec);
    }
    EXPECT_EQ(asked, "\"" + name + "\" already exists.\nDo you want to replace it?");
    EXPECT_EQ(chosen, dir.filePath(name));

    // No: the dialog stays for another name.
    QString again;
    {
        ModalAnswers answers({[](QWidget* dialog) {
                                  QTest::keyClick(nameField(dialog), Qt::Key_Return); // answered below
                                  EXPECT_TRUE(dialog->isVisible());
                                  qobject_cast<QDialog*>(dialog)->reject();
                              },
                              answer(QStringLiteral("No"), &again)});
        EXPECT_TRUE(prompts.SaveFile(spec).isEmpty());
    }
    EXPECT_EQ(again, asked);
}

TEST(QtPrompts, AnOpenDialogTakesAnExistingNameWithQuotes)
{
    QtPrompts prompts;
    QTemporaryDir dir;
    const QString name = QStringLiteral("Shop \"A\".rpd");
    ASSERT_TRUE(touch(dir.filePath(name)));
    FileDialogSpec spec;
    spec.initialFolder = dir.path();
    ModalAnswers answers({acceptName(name)});
    EXPECT_EQ(prompts.OpenFile(spec), dir.filePath(name));
}

// A name longer than a line breaks inside the box rather than running past its edge;
// copied, the message reads as written.
TEST(QtPrompts, ALongNameWrapsInsideTheMessageBox)
{
    const QString name = QString(250, QLatin1Char('b')) + QStringLiteral(".rpd");
    const QString message = QStringLiteral("Cannot open the database \"%1\": unable to open database file").arg(name);
    QtPrompts prompts;
    QString copied;
    {
        ModalAnswers answers({[&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            const QFontMetrics metrics(label->font());
            const auto texts = TestSupport::PaintedTexts(box);
            QString drawn;
            for (const TestSupport::PaintedText& t : texts) {
                if (t.text.contains(QLatin1Char('b'))) {
                    drawn += t.text;
                    EXPECT_LE(t.at.x() + metrics.horizontalAdvance(t.text), box->width()) << t.text.toStdString();
                }
            }
            // All of it drawn: the name's and those of "database" (twice) and "unable".
            EXPECT_EQ(drawn.remove(QChar(0x200B)).count(QLatin1Char('b')), 253);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            box->accept();
        }});
        prompts.MsgBox(message);
    }
    EXPECT_EQ(copied, message);
}

TEST(QtPrompts, OnlyRunsLongerThanAWordGetBreaks)
{
    const QChar z(0x200B);
    EXPECT_EQ(QtPrompts::Wrappable(QStringLiteral("Save changes to \"Clark Y\"?")), "Save changes to \"Clark Y\"?");
    const QString run = QString(31, QLatin1Char('a'));
    const QString wrapped = QtPrompts::Wrappable(QStringLiteral("x ") + run + QStringLiteral(" y"));
    EXPECT_EQ(wrapped.count(z), 30);
    EXPECT_EQ(QString(wrapped).remove(z), QStringLiteral("x ") + run + QStringLiteral(" y"));
    // Never inside a character made of two code units, nor before a combining mark.
    const QString wide = QString::fromUtf8("\xF0\x9F\x9A\x81").repeated(20) + QString::fromUtf8("e\xCC\x81").repeated(20);
    const QString shown = QtPrompts::Wrappable(wide);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i) != z)
            continue;
        EXPECT_FALSE(shown.at(i - 1).isHighSurrogate()) << i;
        EXPECT_FALSE(shown.at(i + 1).isMark()) << i;
    }
}
