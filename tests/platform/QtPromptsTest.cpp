// The prompt layer's Qt form, with its real dialogs answered from inside their own
// event loops.
#include "TestSupport.h"
#include "platform/QtPrompts.h"
#include "platform/TypedName.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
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
#include <pwd.h>
#include <unistd.h>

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
            // Typed with the focus there: the dialog sets the name field to a file
            // of its list that the typing selects only while the field has none.
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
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

// Sets HOME for as long as it lives.
class HomeAt {
public:
    explicit HomeAt(const QString& folder)
        : old_(qgetenv("HOME"))
    {
        qputenv("HOME", QFile::encodeName(folder));
    }
    ~HomeAt() { qputenv("HOME", old_); }

private:
    QByteArray old_;
};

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

// One rule for every name typed into a file dialog: taken as typed, quotes and
// all, "~" read as the home folder; a save adds the dialog's suffix to a name
// without one and names a missing folder; an open names what was typed.
TEST(TypedName, ANameIsTakenAsTyped)
{
    using TypedName::Outcome;
    using TypedName::Purpose;
    QTemporaryDir dir, home;
    const HomeAt at(home.path());
    ASSERT_TRUE(touch(dir.filePath(QStringLiteral("plain.rpd"))));
    ASSERT_TRUE(touch(dir.filePath(QStringLiteral("Shop \"A\".rpd"))));
    ASSERT_TRUE(touch(home.filePath(QStringLiteral("x.rpd"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("inner")));
    const QString me = QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
    const QString myHome = QString::fromLocal8Bit(::getpwuid(::getuid())->pw_dir);
    const QString notFound = QStringLiteral("%1\nFile not found.\nPlease verify the correct file name was given.");
    struct Case {
        QString typed;
        Purpose purpose;
        QString suffix;
        Outcome::Kind kind;
        QString result; // the path, or the message
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("Spare \"plain.rpd\"")), Purpose::Open, "rpd", Outcome::Kind::Refused,
         notFound.arg(QStringLiteral("Spare \"plain.rpd\""))},
        {QStringLiteral("no \"such\".rpd"), Purpose::Open, "rpd", Outcome::Kind::Refused,
         notFound.arg(QStringLiteral("no \"such\".rpd"))},
        {QStringLiteral("Shop \"A\".rpd"), Purpose::Open, "rpd", Outcome::Kind::File, dir.filePath("Shop \"A\".rpd")},
        {QStringLiteral("~/x.rpd"), Purpose::Open, "rpd", Outcome::Kind::File, home.filePath("x.rpd")},
        {QStringLiteral("~/x.csv"), Purpose::Save, "csv", Outcome::Kind::File, home.filePath("x.csv")},
        {QStringLiteral("~/q\"x.csv"), Purpose::Save, "csv", Outcome::Kind::File, home.filePath("q\"x.csv")},
        {QStringLiteral("~/q\"x"), Purpose::Save, "csv", Outcome::Kind::File, home.filePath("q\"x.csv")},
        {"~" + me + "/x.csv", Purpose::Save, "csv", Outcome::Kind::File, QDir(myHome).filePath("x.csv")},
        {QStringLiteral("~"), Purpose::Save, "csv", Outcome::Kind::Folder, QDir::cleanPath(home.path())},
        {QStringLiteral("~no-such-user-here/x.csv"), Purpose::Save, "csv", Outcome::Kind::Refused,
         QStringLiteral("\"x.csv\" cannot be saved: the folder \"%1\" does not exist.")
             .arg(dir.filePath("~no-such-user-here"))},
        {QStringLiteral("noext"), Purpose::Save, "csv", Outcome::Kind::File, dir.filePath("noext.csv")},
        {QStringLiteral("noext"), Purpose::Save, "rpd", Outcome::Kind::File, dir.filePath("noext.rpd")},
        {QStringLiteral("v1.2"), Purpose::Save, "csv", Outcome::Kind::File, dir.filePath("v1.2")},
        {QStringLiteral("noext"), Purpose::Save, QString(), Outcome::Kind::File, dir.filePath("noext")},
        {QStringLiteral("sub/x.csv"), Purpose::Save, "csv", Outcome::Kind::Refused,
         QStringLiteral("\"x.csv\" cannot be saved: the folder \"%1\" does not exist.").arg(dir.filePath("sub"))},
        {QStringLiteral("sub/deeper/x"), Purpose::Save, "csv", Outcome::Kind::Refused,
         QStringLiteral("\"x.csv\" cannot be saved: the folder \"%1\" does not exist.").arg(dir.filePath("sub"))},
        {QStringLiteral("plain.rpd/x.csv"), Purpose::Save, "csv", Outcome::Kind::Refused,
         QStringLiteral("\"x.csv\" cannot be saved: the folder \"%1\" is not a folder.").arg(dir.filePath("plain.rpd"))},
        {QStringLiteral("inner"), Purpose::Save, "csv", Outcome::Kind::Folder, dir.filePath("inner")},
        {QStringLiteral("inner"), Purpose::Open, "rpd", Outcome::Kind::Folder, dir.filePath("inner")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + (c.purpose == Purpose::Open ? " (open)" : " (save)"));
        const Outcome o = TypedName::Resolve(dir.path(), c.typed, c.purpose, c.suffix);
        EXPECT_EQ(int(o.kind), int(c.kind));
        EXPECT_EQ(o.kind == Outcome::Kind::Refused ? o.message : o.path, c.result);
    }
}

namespace {

// Accepts the file dialog with typed, which it must refuse with the message it
// shows, leaving the dialog open; then cancels it.
ModalAnswers::Step refusedName(const QString& typed)
{
    return [typed](QWidget* dialog) {
        acceptName(typed)(dialog);
        EXPECT_TRUE(dialog->isVisible());
        qobject_cast<QDialog*>(dialog)->reject();
    };
}

ModalAnswers::Step ok(QString* said)
{
    return [said](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        *said = box->text().remove(QChar(0x200B));
        box->accept();
    };
}

} // namespace

// The dialogs themselves read typed names by that rule: a quoted part of a name
// that names no file opens nothing, "~" is the home folder whatever follows it, a
// save gets the dialog's suffix, and a missing folder is named.
TEST(QtPrompts, ATypedNameIsTakenAsTypedInEveryFileDialog)
{
    QtPrompts prompts;
    QTemporaryDir dir, home;
    const HomeAt at(home.path());
    ASSERT_TRUE(touch(dir.filePath(QStringLiteral("plain.rpd"))));
    ASSERT_TRUE(touch(dir.filePath(QStringLiteral("such"))));
    const QString notFound = QStringLiteral("%1\nFile not found.\nPlease verify the correct file name was given.");
    struct Case {
        const char* what;
        bool save;
        QString typed;
        QString chosen; // empty: refused with said
        QString said;
    };
    const Case cases[] = {
        {"a quoted part of a missing name", false, dir.filePath("Spare \"plain.rpd\""), QString(),
         notFound.arg("Spare \"plain.rpd\"")},
        {"a missing name with quotes", false, "no \"such\".rpd", QString(), notFound.arg("no \"such\".rpd")},
        {"home", true, "~/x.csv", home.filePath("x.csv"), QString()},
        {"home with a quote", true, "~/q\"x.csv", home.filePath("q\"x.csv"), QString()},
        {"no suffix", true, "noext", dir.filePath("noext.csv"), QString()},
        {"a missing folder", true, "sub/x.csv", QString(),
         QStringLiteral("\"x.csv\" cannot be saved: the folder \"%1\" does not exist.").arg(dir.filePath("sub"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileDialogSpec spec;
        spec.initialFolder = dir.path();
        spec.defaultSuffix = c.save ? QStringLiteral("csv") : QString();
        QString said;
        QString chosen;
        {
            ModalAnswers answers(c.chosen.isEmpty() ? std::vector<ModalAnswers::Step>{refusedName(c.typed), ok(&said)}
                                                    : std::vector<ModalAnswers::Step>{acceptName(c.typed)});
            chosen = c.save ? prompts.SaveFile(spec) : prompts.OpenFile(spec);
        }
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(said, c.said);
    }
}

// The box's breaks never reach what is copied, and the clipboard is left alone:
// text with zero width spaces that another program put there while a message is
// open stays as it was.
TEST(QtPrompts, AMessageBoxLeavesTheClipboardAlone)
{
    const QString name = QString(60, QLatin1Char('c')) + QStringLiteral(".rpd");
    const QString message = QStringLiteral("\"%1\" is open in a window.").arg(name);
    const QString foreign = QStringLiteral("word") + QChar(0x200B) + QStringLiteral("joiner");
    QtPrompts prompts;
    QString kept, copiedByKey, copiedByMenu;
    {
        ModalAnswers answers({[&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            QGuiApplication::clipboard()->setText(foreign);
            QCoreApplication::processEvents();
            kept = QGuiApplication::clipboard()->text();

            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            ASSERT_TRUE(label->text().contains(QChar(0x200B))); // the name does wrap
            label->setSelection(0, int(label->text().size()));
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            copiedByKey = QGuiApplication::clipboard()->text();

            QGuiApplication::clipboard()->clear();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), label->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(label, &event);
            QMenu* menu = label->findChild<QMenu*>();
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Copy"))
                    action->trigger();
            copiedByMenu = QGuiApplication::clipboard()->text();
            menu->close();
            box->accept();
        }});
        prompts.MsgBox(message);
    }
    EXPECT_EQ(kept, foreign);
    EXPECT_EQ(copiedByKey, message);
    EXPECT_EQ(copiedByMenu, message);
}
