// Leaving a record that holds an edit not stored always asks, whichever way it is
// left, in both editors: about an edit Save takes, "Save changes?"; about one it
// refuses, a question that names the record and says why. A dismissal keeps the
// editor on the record with every edit as typed; dropping the edits leaves as
// before.
#include "EditorScene.h"
#include "charts/MyCombo.h"
#include "model/ClassDB.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"

#include <QApplication>
#include <QPushButton>
#include <QImage>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using EditorScene::TypeInto;

namespace {

enum class Editor { Propeller, Airfoil };
enum class Edit { Savable, Refused };
enum class Way { AnotherRecord, CloseWindow, Quit };

// One editor open on its first record.
struct Scene : EditorScene::Launch {
    explicit Scene(Editor editor)
    {
        if (editor == Editor::Propeller)
            OpenProps();
        else
            OpenFoils();
    }

    QWidget* editor() const { return props ? static_cast<QWidget*>(props) : foils; }

    // Blades 3 (Return), or for the airfoil delta beta 2; refused: then the name
    // emptied, or the delta beta emptied and left with Tab.
    void edit(Edit kind)
    {
        if (props) {
            TypeInto(props->EditF[1], QStringLiteral("3"));
            QTest::keyClick(props->EditF[1], Qt::Key_Return);
            if (kind == Edit::Refused)
                TypeInto(props->Combo->lineEdit(), QString());
        } else {
            TypeInto(foils->Field(0), kind == Edit::Refused ? QString() : QStringLiteral("2"));
            QTest::keyClick(foils->Field(0), Qt::Key_Tab);
        }
    }

    void leave(Way way)
    {
        switch (way) {
        case Way::AnotherRecord:
            if (props)
                props->Combo->setCurrentIndex(props->Combo->findText(QStringLiteral("11x7")));
            else
                foils->Combo->setCurrentIndex(foils->Combo->findText(QStringLiteral("Eppler E387")));
            break;
        case Way::CloseWindow:
            if (props)
                props->_FileCloseWindow_Action();
            else
                foils->_FileCloseWindow_Action();
            break;
        case Way::Quit: app->Quit(); break;
        }
    }

    // The record shown, with the edit as typed.
    void expectEditKept(Edit kind)
    {
        ASSERT_TRUE(editor() && editor()->isVisible());
        EXPECT_TRUE(main && main->isVisible());
        if (props) {
            EXPECT_EQ(props->prop->id, ids.tenBySix);
            EXPECT_EQ(props->Combo->currentIndex(), props->ComboIndex);
            EXPECT_EQ(props->Combo->currentText(), kind == Edit::Refused ? QString() : QStringLiteral("10x6"));
            EXPECT_EQ(props->prop->name, props->Combo->currentText());
            EXPECT_EQ(props->EditF[1]->text(), QStringLiteral("3"));
            EXPECT_EQ(props->prop->Blattzahl, 3);
            EXPECT_EQ(props->PushB[2]->isEnabled(), kind == Edit::Savable);
        } else {
            EXPECT_EQ(foils->prof->id, ids.clarkY);
            EXPECT_EQ(foils->Combo->currentIndex(), foils->ComboIndex);
            EXPECT_EQ(foils->Combo->currentText(), QStringLiteral("Clark Y"));
            EXPECT_EQ(foils->FieldText(0), kind == Edit::Refused ? QString() : QStringLiteral("2"));
            EXPECT_EQ(foils->box->rowCount(), 6);
            EXPECT_EQ(foils->PushSave->isEnabled(), kind == Edit::Savable);
        }
    }

    // What the edits being dropped leaves, as it always has.
    void expectLeft(Way way)
    {
        if (way == Way::AnotherRecord) {
            ASSERT_TRUE(editor() && editor()->isVisible());
            if (props)
                EXPECT_EQ(props->prop->name, QStringLiteral("11x7"));
            else
                EXPECT_EQ(foils->prof->name, QStringLiteral("Eppler E387"));
        } else if (way == Way::CloseWindow) {
            EXPECT_TRUE(!editor() || !editor()->isVisible());
            EXPECT_TRUE(main && main->isVisible());
        } else {
            for (QWidget* w : QApplication::topLevelWidgets())
                EXPECT_FALSE(qobject_cast<WindowBase*>(w) && w->isVisible()) << w->objectName().toStdString();
        }
    }

    // Nothing of the edit reached the file.
    void expectStoredAsBefore() const
    {
        ClassDB db;
        ASSERT_EQ(db.OpenDB(Path()), ClassDB::Opened);
        ClassProp prop(&db);
        prop.DB2Prop(ids.tenBySix);
        EXPECT_EQ(prop.name, QStringLiteral("10x6"));
        EXPECT_EQ(prop.Blattzahl, 2);
        ClassProfile prof(&db);
        prof.DB2Profil(ids.clarkY);
        EXPECT_EQ(prof.delta_beta, 1.5);
        db.CloseDB();
    }
};

} // namespace

TEST(LeavingEdits, EveryWayOutAsksAndADismissalKeepsRecordAndEdit)
{
    struct Row {
        Editor editor;
        Edit edit;
        const char* question;
        const char* why; // the explanation of a refused edit
    };
    const Row rows[] = {
        {Editor::Propeller, Edit::Savable, "Save changes?", nullptr},
        {Editor::Propeller, Edit::Refused, "The propeller \"10x6\" has changes that cannot be saved.", "It needs a name."},
        {Editor::Airfoil, Edit::Savable, "Save changes?", nullptr},
        {Editor::Airfoil, Edit::Refused, "The airfoil \"Clark Y\" has changes that cannot be saved.",
         "Please enter the delta beta value."},
    };
    const char* const wayNames[] = {"another record", "Close Window", "Quit"};
    auto& p = TestSupport::Prompts();
    for (const Row& row : rows) {
        for (const Way way : {Way::AnotherRecord, Way::CloseWindow, Way::Quit}) {
            SCOPED_TRACE(std::string(row.editor == Editor::Propeller ? "propeller, " : "airfoil, ")
                         + (row.edit == Edit::Savable ? "savable, " : "refused, ") + wayNames[int(way)]);
            Scene scene(row.editor);
            ASSERT_TRUE(scene.editor());
            scene.edit(row.edit);
            p.shown.clear();

            // Escape (the close box answers the same): nothing is left.
            p.PressEscape();
            scene.leave(way);
            ASSERT_EQ(p.shown.size(), 1u);
            EXPECT_EQ(p.shown[0].text, QString::fromUtf8(row.question));
            if (row.why) {
                EXPECT_EQ(p.shown[0].explanation, QString::fromUtf8(row.why));
                EXPECT_EQ(p.shown[0].buttons, QStringList({QStringLiteral("Cancel"), QStringLiteral("Discard changes")}));
            }
            scene.expectEditKept(row.edit);

            // The same way again, the edits dropped: the record is left as before.
            p.shown.clear();
            p.ClickButton(row.why ? QStringLiteral("Discard changes") : QStringLiteral("Don't save"));
            scene.leave(way);
            EXPECT_EQ(p.shown.size(), 1u);
            scene.expectLeft(way);
            scene.expectStoredAsBefore();
        }
    }
}

// A new airfoil that cannot be stored yet (four points, one polar) is asked about
// in Save's words, and a new propeller with only a name typed is too.
TEST(LeavingEdits, ANewRecordBegunIsAskedAboutInSavesWords)
{
    auto& p = TestSupport::Prompts();
    {
        Scene scene(Editor::Airfoil);
        ProfDialog* e = scene.foils;
        ASSERT_TRUE(e);
        e->PushNew->click();
        TypeInto(e->Combo->lineEdit(), QStringLiteral("Thin"));
        TypeInto(e->Field(0), QStringLiteral("0"));
        TypeInto(e->Field(2), QStringLiteral("100000"));
        for (int i = 0; i < 4; ++i) {
            TypeInto(e->Field(3), QString::number(0.1 * i));
            TypeInto(e->Field(4), QStringLiteral("0.01"));
            TypeInto(e->Field(5), QString::number(2 * i));
            e->PushAdd->click();
        }
        ASSERT_EQ(e->box->rowCount(), 4);
        p.shown.clear();
        p.PressEscape();
        e->_FileCloseWindow_Action();
        ASSERT_EQ(p.shown.size(), 1u);
        EXPECT_EQ(p.shown[0].text, QStringLiteral("The airfoil \"Thin\" has changes that cannot be saved."));
        EXPECT_EQ(p.shown[0].explanation, QStringLiteral("Enter polar data for at least two Re numbers."));
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(e->box->rowCount(), 4);
        EXPECT_EQ(e->prof->name, QStringLiteral("Thin"));
    }
    {
        Scene scene(Editor::Propeller);
        PropDialog* e = scene.props;
        ASSERT_TRUE(e);
        e->PushB[1]->click();
        TypeInto(e->Combo->lineEdit(), QStringLiteral("12x8"));
        p.shown.clear();
        p.PressEscape();
        e->Combo->setCurrentIndex(e->Combo->findText(QStringLiteral("11x7")));
        ASSERT_EQ(p.shown.size(), 1u);
        EXPECT_EQ(p.shown[0].text, QStringLiteral("The propeller \"12x8\" has changes that cannot be saved."));
        EXPECT_EQ(p.shown[0].explanation, QStringLiteral("The chord at 20% needs a number."));
        EXPECT_EQ(e->prop->id, 0);
        EXPECT_EQ(e->Combo->currentText(), QStringLiteral("12x8"));
    }
}

// What else a window holds typed: a point typed below the point table is the
// editor's, kept while other airfoils are shown, and asked about before the
// editor closes or begins an empty airfoil; a picture dropped on an airfoil that
// cannot be stored yet is asked about like any edit.
TEST(LeavingEdits, APointTypedAndAPictureDroppedAreNotDroppedUnasked)
{
    auto& p = TestSupport::Prompts();
    {
        Scene scene(Editor::Airfoil);
        ProfDialog* e = scene.foils;
        ASSERT_TRUE(e);
        TypeInto(e->Field(3), QStringLiteral("0.5"));
        e->Combo->setCurrentIndex(e->Combo->findText(QStringLiteral("Eppler E387")));
        EXPECT_TRUE(p.Messages().isEmpty());
        EXPECT_EQ(e->prof->name, QStringLiteral("Eppler E387"));
        EXPECT_EQ(e->FieldText(3), QStringLiteral("0.5"));
        for (const bool closing : {true, false}) {
            SCOPED_TRACE(closing ? "closing" : "New");
            p.shown.clear();
            p.PressEscape();
            if (closing)
                e->_FileCloseWindow_Action();
            else
                e->PushNew_Action();
            ASSERT_EQ(p.shown.size(), 1u);
            EXPECT_EQ(p.shown[0].text, QStringLiteral("The airfoil \"Eppler E387\" has changes that cannot be saved."));
            EXPECT_EQ(p.shown[0].explanation,
                      QStringLiteral("A point typed below the table is not added: add it, or empty its fields."));
            EXPECT_TRUE(e->isVisible());
            EXPECT_EQ(e->prof->name, QStringLiteral("Eppler E387"));
            EXPECT_EQ(e->FieldText(3), QStringLiteral("0.5"));
        }
    }
    {
        Scene scene(Editor::Airfoil);
        ProfDialog* e = scene.foils;
        ASSERT_TRUE(e);
        e->PushNew_Action();
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString file = scene.dir.filePath(QStringLiteral("red.png"));
        ASSERT_TRUE(picture.save(file));
        e->Canv_DropObject(file);
        p.shown.clear();
        p.PressEscape();
        e->_FileCloseWindow_Action();
        ASSERT_EQ(p.shown.size(), 1u);
        EXPECT_EQ(p.shown[0].text, QStringLiteral("The new airfoil has changes that cannot be saved."));
        EXPECT_EQ(p.shown[0].explanation, QStringLiteral("You cannot leave the name field empty."));
        EXPECT_TRUE(e->isVisible());
        EXPECT_FALSE(e->prof->pic.isNull());
    }
}

// A change of letter case alone is a rename, in both editors: Save takes it and
// stores it, and leaving without a save asks about it.
TEST(LeavingEdits, ARenameInLetterCaseAloneIsAnEdit)
{
    auto& p = TestSupport::Prompts();
    for (const Editor editor : {Editor::Propeller, Editor::Airfoil}) {
        const bool props = editor == Editor::Propeller;
        const QString stored = props ? QStringLiteral("10x6") : QStringLiteral("Clark Y");
        const QString renamed = props ? QStringLiteral("10X6") : QStringLiteral("clark Y");
        for (const bool byLeaving : {false, true}) {
            SCOPED_TRACE(std::string(props ? "propeller, " : "airfoil, ") + (byLeaving ? "left" : "saved"));
            Scene scene(editor);
            ASSERT_TRUE(scene.editor());
            QComboBox* names = props ? static_cast<QComboBox*>(scene.props->Combo) : scene.foils->Combo;
            QPushButton* save = props ? static_cast<QPushButton*>(scene.props->PushB[2]) : scene.foils->PushSave;
            // The one letter typed over in the other case.
            const qsizetype at = props ? 2 : 0;
            names->lineEdit()->setSelection(int(at), 1);
            QTest::keyClicks(names->lineEdit(), renamed.mid(at, 1));
            ASSERT_EQ(names->currentText(), renamed);
            EXPECT_TRUE(save->isEnabled());
            p.shown.clear();
            if (byLeaving) {
                // Dismissed, the rename stays as typed; saved by the question, it is stored.
                p.PressEscape();
                scene.leave(Way::AnotherRecord);
                ASSERT_EQ(p.Messages(), QStringList({QStringLiteral("Save changes?")}));
                EXPECT_EQ(names->currentText(), renamed);
                EXPECT_TRUE(save->isEnabled());
                p.shown.clear();
                p.ClickButton(QStringLiteral("Save"));
                p.ClickButton(QStringLiteral("Yes"));
                scene.leave(Way::AnotherRecord);
                EXPECT_EQ(p.Messages(), QStringList({QStringLiteral("Save changes?"),
                                                     QStringLiteral("Do you really want to modify this database entry?")}));
            } else {
                p.ClickButton(QStringLiteral("Yes"));
                save->click();
                ASSERT_EQ(p.shown.size(), 1u);
                EXPECT_EQ(p.shown[0].explanation,
                          QStringLiteral("The %1 \"%2\" in the database is replaced by the values shown, named \"%3\".")
                              .arg(props ? QStringLiteral("propeller") : QStringLiteral("airfoil"), stored, renamed));
                EXPECT_EQ(names->currentText(), renamed);
                EXPECT_FALSE(save->isEnabled());
            }
            EXPECT_TRUE(names->findText(renamed, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 1);
            ClassDB db;
            ASSERT_EQ(db.OpenDB(scene.Path()), ClassDB::Opened);
            if (props) {
                ClassProp prop(&db);
                prop.DB2Prop(scene.ids.tenBySix);
                EXPECT_EQ(prop.name, renamed);
            } else {
                ClassProfile prof(&db);
                prof.DB2Profil(scene.ids.clarkY);
                EXPECT_EQ(prof.name, renamed);
            }
            db.CloseDB();
        }
    }
}
