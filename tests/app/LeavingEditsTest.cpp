// Leaving a record that holds an edit not stored always asks, whichever way it is
// left, in both editors: about an edit Save takes, "Save changes?"; about one it
// refuses, a question that names the record and says why. A dismissal keeps the
// editor on the record with every edit as typed; dropping the edits leaves as
// before.
#include "EditorScene.h"
#include "charts/MyCombo.h"
#include "mainwindow/PerformanceCalculation.h"
#include "model/ClassDB.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "platform/NumberText.h"

#include <QApplication>
#include <QPushButton>
#include <QImage>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <vector>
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

namespace {

// A text typed into a field of the editor open: the propeller editor's EditF, or
// the airfoil editor's fields (1 is its comments); confirmed with Tab, or left
// as typed.
struct Typing {
    int field;
    const char* text;
    bool confirmed = true;
};

void typeInto(Scene& s, const Typing& t)
{
    const QString text = QString::fromUtf8(t.text);
    if (s.foils && t.field == 1) {
        QPlainTextEdit* box = s.foils->EditF[1]->TextBox();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        return;
    }
    QLineEdit* field = s.props ? static_cast<QLineEdit*>(s.props->EditF[std::size_t(t.field)]) : s.foils->Field(t.field);
    TypeInto(field, text);
    if (t.confirmed)
        QTest::keyClick(field, Qt::Key_Tab);
}

QComboBox* names(const Scene& s)
{
    return s.props ? static_cast<QComboBox*>(s.props->Combo) : s.foils->Combo;
}

QPushButton* saveButton(const Scene& s)
{
    return s.props ? static_cast<QPushButton*>(s.props->PushB[2]) : s.foils->PushSave;
}

// Every field's text but the name's.
QStringList fieldTexts(const Scene& s)
{
    QStringList texts;
    if (s.props) {
        for (const QLineEdit* f : s.props->EditF)
            texts << f->text();
        texts << s.props->PopupProfile->currentText();
    } else {
        for (int i = 0; i < ProfDialog::FieldCount; ++i)
            texts << s.foils->FieldText(i);
    }
    return texts;
}

std::optional<double> entry(const QLineEdit* field)
{
    return NumberText::Entry(field->text());
}

// The propeller holds what each field shows that it takes.
void expectPropellerAsShown(const PropDialog* e)
{
    const ClassProp& p = *e->prop;
    if (const auto dia = entry(e->EditF[0])) {
        EXPECT_EQ(p.Dia, *dia);
    }
    if (const auto blades = NumberText::WholeEntry(e->EditF[1]->text())) {
        EXPECT_EQ(p.Blattzahl, *blades);
    }
    for (std::size_t i = 2; i <= 10; ++i) {
        if (const auto chord = entry(e->EditF[i])) {
            EXPECT_NEAR(p.t[i], *chord, 1e-9 * std::max(1.0, std::abs(*chord))) << "chord " << i;
        }
        if (const auto angle = entry(e->EditF[i + 9])) {
            EXPECT_EQ(p.beta_u[i], *angle) << "angle " << i;
        }
    }
    if (const auto factor = entry(e->EditF[20])) {
        EXPECT_EQ(p.tf, *factor);
    }
    if (const auto adjust = entry(e->EditF[21])) {
        EXPECT_EQ(p.tau, *adjust);
    }
    EXPECT_EQ(p.prof.id, e->PopupProfile->currentData().toInt());
}

// The airfoil holds what each field shows; the Re field of a stored polar is
// taken at the save.
void expectAirfoilAsShown(const ProfDialog* e)
{
    if (const auto deltaBeta = NumberText::Entry(e->FieldText(0))) {
        EXPECT_EQ(e->prof->delta_beta, *deltaBeta);
    }
    EXPECT_EQ(e->prof->Rem1, e->FieldText(1));
}

// What the main window computes and shows is the propeller stored as key, at the
// chord factor in force.
void expectMainShows(const Scene& s, int32_t key, double factor)
{
    ClassDB db;
    ASSERT_EQ(db.OpenDB(s.Path()), ClassDB::Opened);
    {
        ClassProp stored(&db);
        ASSERT_EQ(stored.DB2Prop(key), key);
        stored.tf = factor;
        const PerformanceResults expected =
            CalculatePerformance(stored, NumberText::Val(Globals::FromPrefs(QStringLiteral("rho"))));
        EXPECT_EQ(s.main->PopupProp->currentText(), stored.name);
        EXPECT_EQ(s.main->EditF_n->text(), QString::number(stored.lastrpm));
        const PerformanceResults& shown = s.main->results;
        ASSERT_GT(expected.count, 0);
        ASSERT_EQ(shown.count, expected.count);
        EXPECT_EQ(shown.rpm, expected.rpm);
        for (int i = 0; i < expected.count; ++i) {
            const auto k = std::size_t(i);
            ASSERT_DOUBLE_EQ(shown.S[k], expected.S[k]) << i;
            ASSERT_DOUBLE_EQ(shown.P[k], expected.P[k]) << i;
        }
    }
    db.CloseDB();
}

// A stored row, as comparable text.
QStringList storedRow(const QString& path, bool propeller, int32_t key)
{
    ClassDB db;
    if (db.OpenDB(path) != ClassDB::Opened)
        return {QStringLiteral("not opened")};
    QStringList row;
    auto number = [](double v) { return NumberText::StrExact(v); };
    if (propeller) {
        ClassProp p(&db);
        row << QString::number(p.DB2Prop(key)) << p.name << number(p.Dia) << QString::number(p.Blattzahl)
            << QString::number(p.profil_id) << number(p.tau) << QString::number(p.lastrpm);
        for (std::size_t i = 2; i <= 10; ++i)
            row << number(p.otr[i]) << number(p.beta_u[i]);
    } else {
        ClassProfile f(&db);
        row << QString::number(f.DB2Profil(key)) << f.name << number(f.delta_beta) << f.Rem1
            << QString::number(f.n_res);
        for (int k = 0; k < f.n_res; ++k)
            row << number(f.re[std::size_t(k)]) << QString::number(f.Polare[std::size_t(k)]->n_points);
    }
    db.CloseDB();
    return row;
}

// The stored copy holds what its fields showed when it was saved.
void expectStoredAsShown(const Scene& s, int32_t key)
{
    ClassDB db;
    ASSERT_EQ(db.OpenDB(s.Path()), ClassDB::Opened);
    if (s.props) {
        const PropDialog* e = s.props;
        ClassProp p(&db);
        ASSERT_EQ(p.DB2Prop(key), key);
        EXPECT_EQ(p.name, e->Combo->currentText());
        EXPECT_EQ(p.Dia, entry(e->EditF[0]).value_or(-1));
        EXPECT_EQ(p.Blattzahl, NumberText::WholeEntry(e->EditF[1]->text()).value_or(-1));
        const double factor = entry(e->EditF[20]).value_or(-1);
        for (std::size_t i = 2; i <= 10; ++i) {
            // The chords shown at a chord factor are stored as at factor 1.
            const double chord = entry(e->EditF[i]).value_or(-1) / factor / (p.Dia / 2);
            EXPECT_NEAR(p.otr[i], chord, 1e-9 * chord) << "chord " << i;
            EXPECT_EQ(p.beta_u[i], entry(e->EditF[i + 9]).value_or(-1)) << "angle " << i;
        }
        EXPECT_EQ(p.tau, entry(e->EditF[21]).value_or(-1));
        EXPECT_EQ(p.profil_id, e->PopupProfile->currentData().toInt());
        EXPECT_EQ(QString::number(p.lastrpm), s.main->EditF_n->text());
    } else {
        const ProfDialog* e = s.foils;
        ClassProfile f(&db);
        ASSERT_EQ(f.DB2Profil(key), key);
        EXPECT_EQ(f.name, e->Combo->currentText());
        EXPECT_EQ(f.delta_beta, NumberText::Entry(e->FieldText(0)).value_or(-1));
        EXPECT_EQ(f.Rem1, e->FieldText(1));
        EXPECT_EQ(f.re[0], NumberText::Entry(e->FieldText(2)).value_or(-1));
    }
    db.CloseDB();
}

} // namespace

// Shift+New copies the record as the editor shows it, whatever the question about
// its unsaved edits is answered: "Don't save" (or "Discard changes") keeps them
// out of the stored record and puts them into the copy. The copy's fields, what its
// Save stores and what the main window computes agree, and no field changes at
// the save. A text a field refuses stays in the copy and keeps its Save grey. New
// without Shift begins an empty record that holds nothing it does not show.
TEST(LeavingEdits, ACopyHoldsWhatItShows)
{
    struct Row {
        const char* what;
        Editor editor;
        std::vector<Typing> edits;
        const char* airfoil; // chosen in the propeller editor's airfoil list
        bool shift;
        const char* answer;
        std::vector<Typing> mend; // typed in the copy before its save, which is refused until then
    };
    const Row rows[] = {
        {"blades 3", Editor::Propeller, {{1, "3"}}, nullptr, true, "Don't save", {}},
        {"diameter 0", Editor::Propeller, {{0, "0"}}, nullptr, true, "Discard changes", {{0, "300"}}},
        {"a chord", Editor::Propeller, {{5, "20"}}, nullptr, true, "Don't save", {}},
        {"chord factor, adjust, airfoil and a blade angle typed", Editor::Propeller,
         {{20, "1.2"}, {21, "1.5"}, {13, "25", false}}, "Eppler E387", true, "Don't save", {}},
        {"blades refused", Editor::Propeller, {{1, "2.5"}}, nullptr, true, "Discard changes", {{1, "4"}}},
        {"blades 3, New without Shift", Editor::Propeller, {{1, "3"}}, nullptr, false, "Don't save", {}},
        {"delta beta 2", Editor::Airfoil, {{0, "2"}}, nullptr, true, "Don't save", {}},
        {"comments and a Re number typed", Editor::Airfoil, {{1, "thin"}, {2, "150000", false}}, nullptr, true,
         "Don't save", {}},
        {"delta beta refused", Editor::Airfoil, {{0, "2x"}}, nullptr, true, "Discard changes", {{0, "2.5"}}},
    };
    auto& p = TestSupport::Prompts();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const bool props = row.editor == Editor::Propeller;
        Scene s(row.editor);
        ASSERT_TRUE(s.editor());
        const int32_t original = props ? s.ids.tenBySix : s.ids.clarkY;
        const QStringList storedBefore = storedRow(s.Path(), props, original);
        const QStringList mainBefore = storedRow(s.Path(), true, s.ids.tenBySix);

        for (const Typing& t : row.edits)
            typeInto(s, t);
        if (row.airfoil)
            s.props->PopupProfile->setCurrentIndex(s.props->PopupProfile->findText(QString::fromUtf8(row.airfoil)));
        const QStringList shown = fieldTexts(s);
        p.shown.clear();
        p.ClickButton(QString::fromUtf8(row.answer));
        QPushButton* newButton = props ? static_cast<QPushButton*>(s.props->PushB[1]) : s.foils->PushNew;
        QTest::mouseClick(newButton, Qt::LeftButton, row.shift ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(p.shown.size(), 1u);
        EXPECT_TRUE(p.shown[0].buttons.contains(QString::fromUtf8(row.answer)));

        // The original stays as stored, and the main window shows it so.
        EXPECT_EQ(storedRow(s.Path(), props, original), storedBefore);
        EXPECT_EQ(storedRow(s.Path(), true, s.ids.tenBySix), mainBefore);
        const double factor = s.main->prop->tf;
        expectMainShows(s, s.ids.tenBySix, factor);

        if (!row.shift) {
            // An empty propeller, holding what its empty fields stand for.
            ASSERT_TRUE(props);
            EXPECT_EQ(s.props->Combo->currentText(), QString());
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(s.props->EditF[std::size_t(i)]->text(), QString()) << i;
            const ClassProp& held = *s.props->prop;
            EXPECT_EQ(held.id, 0);
            EXPECT_EQ(held.Dia, 0);
            EXPECT_EQ(held.Blattzahl, 0);
            EXPECT_EQ(held.otr, ClassProp::Stations{});
            EXPECT_EQ(held.beta_u, ClassProp::Stations{});
            EXPECT_EQ(held.tau, 0);
            EXPECT_EQ(held.tf, 1);
            EXPECT_EQ(held.prof.id, 0);
            continue;
        }

        // The copy shows every field as it was, and holds what it shows.
        const QString copyName = (props ? QStringLiteral("10x6") : QStringLiteral("Clark Y")) + QStringLiteral(" copy");
        EXPECT_EQ(names(s)->currentText(), copyName);
        EXPECT_EQ(fieldTexts(s), shown);
        if (props) {
            EXPECT_EQ(s.props->prop->id, 0);
            EXPECT_EQ(s.props->prop->name, copyName);
            expectPropellerAsShown(s.props);
        } else {
            EXPECT_EQ(s.foils->prof->id, 0);
            expectAirfoilAsShown(s.foils);
        }

        // Named, it is saved as shown; a text a field refuses keeps Save grey until mended.
        QLineEdit* name = names(s)->lineEdit();
        name->setFocus();
        name->end(false);
        QTest::keyClicks(name, QStringLiteral(" B3"));
        QTest::keyClick(name, Qt::Key_Tab);
        EXPECT_EQ(saveButton(s)->isEnabled(), row.mend.empty());
        if (!row.mend.empty()) {
            // Left so, it is asked about as any refused text is; Cancel keeps it.
            const QStringList named = fieldTexts(s);
            p.shown.clear();
            p.PressEscape();
            s.leave(Way::AnotherRecord);
            ASSERT_EQ(p.shown.size(), 1u);
            EXPECT_EQ(p.shown[0].buttons, QStringList({QStringLiteral("Cancel"), QStringLiteral("Discard changes")}));
            EXPECT_EQ(names(s)->currentText(), copyName + QStringLiteral(" B3"));
            EXPECT_EQ(fieldTexts(s), named);
            EXPECT_FALSE(saveButton(s)->isEnabled());
        }
        for (const Typing& t : row.mend)
            typeInto(s, t);
        ASSERT_TRUE(saveButton(s)->isEnabled());
        const QStringList beforeSave = fieldTexts(s);
        p.shown.clear();
        QTest::mouseClick(saveButton(s), Qt::LeftButton);
        EXPECT_TRUE(p.Messages().isEmpty()) << p.Messages().join(QStringLiteral(" | ")).toStdString();
        if (props) {
            ASSERT_TRUE(QTest::qWaitFor([&s] { return !s.props->inhibit; }, 2000));
        }
        const int32_t copy = props ? s.props->prop->id : s.foils->prof->id;
        ASSERT_GT(copy, 0);
        EXPECT_EQ(names(s)->currentText(), copyName + QStringLiteral(" B3"));
        EXPECT_EQ(fieldTexts(s), beforeSave);
        EXPECT_FALSE(saveButton(s)->isEnabled());
        expectStoredAsShown(s, copy);
        EXPECT_EQ(storedRow(s.Path(), props, original), storedBefore);
        // The main window computes the copy as stored once it is; an airfoil copy
        // leaves it on its propeller.
        expectMainShows(s, props ? copy : s.ids.tenBySix, factor);
    }
}
