// Two main windows on one database file (the second through a link to it, as
// File > Open of the same file again gives): what one saves or deletes, the other
// shows, without writing over edits typed in it; a file another program copies
// over them, both show as it now stands.
#include "MainWindowTestSupport.h"
#include "TestSupport.h"
#include "airfoileditor/AirfoilEditorTestSupport.h"
#include "mainwindow/ListWindow.h"
#include "airfoileditor/PolarDiagram.h"
#include "airfoileditor/ProfDialog.h"
#include "charts/MyCombo.h"
#include "platform/ChangeEvents.h"
#include "propeditor/PropControls.h"
#include "propeditor/PropDiagram.h"
#include "propeditor/PropDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

using namespace MainWindowTest;

namespace {

constexpr int kDiameter = 0, kBlades = 1;
constexpr int kSave = 2;

struct TwoWindows : ::testing::Test {
    void SetUp() override
    {
        SetUpGlobals();
        data.Fill([&](ClassDB* db) {
            // Polars of six points: enough for the airfoil editor to save.
            foil = AirfoilTest::AddAirfoil(db, QStringLiteral("Foil"));
            other = AirfoilTest::AddAirfoil(db, QStringLiteral("Other"));
            alpha = AddPropeller(db, QStringLiteral("Alpha"), foil);
            bravo = AddPropeller(db, QStringLiteral("Bravo"), foil);
            charlie = AddPropeller(db, QStringLiteral("Charlie"), other);
        });
        const QString link = data.dir.filePath(QStringLiteral("Same file.rpd"));
        ASSERT_TRUE(QFile::link(data.path, link));
        a = open(data.path);
        b = open(link);
        ASSERT_TRUE(a && b);
    }

    MainWindow* open(const QString& path)
    {
        Globals::ToPrefs(QStringLiteral("prop"), QString::number(alpha));
        auto db = std::make_unique<ClassDB>();
        if (db->OpenDB(path) != ClassDB::Opened)
            return nullptr;
        MainWindow* w = WindowBase::Create<MainWindow>(std::move(db));
        w->show();
        return w;
    }
    static ProfDialog* airfoilEditor(MainWindow* w, int32_t id)
    {
        w->ItemEditWindow(QStringLiteral("Profile"), id);
        auto* e = dynamic_cast<ProfDialog*>(w->profdia.data());
        EXPECT_TRUE(e && QTest::qWaitFor([e] { return !e->Timer1->isActive(); }, 2000));
        return e;
    }
    // Types into a field and presses Return, as the user commits an entry.
    static void enter(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    static void typeAirfoilField(ProfDialog* e, int index, const QString& text)
    {
        e->Field(index)->selectAll();
        QTest::keyClicks(e->Field(index), text);
    }
    // The first column of the query's first row as the file holds it; none without a row.
    std::optional<double> stored(const QString& sql, int32_t key) const
    {
        auto rows = a->db->Select(sql, {DbValue(key)});
        if (!rows || rows->Eof())
            return std::nullopt;
        return rows->IdxField(1).DoubleValue();
    }

    Database data;
    int32_t foil = 0, other = 0, alpha = 0, bravo = 0, charlie = 0;
    QPointer<MainWindow> a, b;
};

} // namespace

// A save in one window: the other main window recomputes with the record as now
// stored (its list too, its speed of rotation its own); its editors and diagram
// windows without edits show it as stored. Nothing is asked there.
TEST_F(TwoWindows, ASaveReachesTheOtherWindow)
{
    PropDialog* ea = OpenPropEditor(a);
    ea->Canv_DoubleClick(0, 0);
    QPointer<PropDiagram> diagram = ea->propdgm;
    ASSERT_TRUE(diagram);
    ProfDialog* fa = airfoilEditor(a, foil);
    fa->Canv_DoubleClick(0, 0);
    QPointer<PolarDiagram> polars = fa->poldgm;
    ASSERT_TRUE(polars);
    ChangeEvents::SetText(a->EditF_n, QStringLiteral("9000"));
    a->Result2Display();
    const double thrust = a->results.S[0];
    const QImage diagramBefore = diagram->canv_pict.Plain().copy();
    const QImage polarsBefore = polars->canv_pict.Plain().copy();

    PropDialog* eb = OpenPropEditor(b);
    eb->Combo->lineEdit()->selectAll();
    QTest::keyClicks(eb->Combo->lineEdit(), QStringLiteral("Alpha 3"));
    enter(eb->EditF[kBlades], QStringLiteral("3"));
    enter(eb->EditF[kDiameter], QStringLiteral("300"));
    auto& p = TestSupport::Prompts();
    p.ClickButton(QStringLiteral("Yes"));
    eb->PushB_Action(kSave);
    ASSERT_EQ(stored(QStringLiteral("select Blattzahl from Props where myid=?"), alpha), 3);

    EXPECT_EQ(a->prop->Blattzahl, 3);
    EXPECT_EQ(a->prop->Dia, 300);
    EXPECT_EQ(a->PopupProp->currentText(), QStringLiteral("Alpha 3"));
    EXPECT_FALSE(ListRows(a->PopupProp).contains(QStringLiteral("Alpha")));
    EXPECT_NE(a->results.S[0], thrust);
    EXPECT_EQ(a->EditF_n->text(), QStringLiteral("9000"));
    EXPECT_EQ(a->results.rpm, 9000);
    EXPECT_EQ(ea->EditF[kBlades]->text(), QStringLiteral("3"));
    EXPECT_EQ(ea->EditF[kDiameter]->text(), QStringLiteral("300"));
    EXPECT_EQ(ea->Combo->currentText(), QStringLiteral("Alpha 3"));
    EXPECT_FALSE(ea->PushB[kSave]->isEnabled());
    EXPECT_FALSE(ea->HasEdits());
    EXPECT_NE(diagram->canv_pict.Plain(), diagramBefore);

    // An airfoil: the propellers on it compute with it as stored, and the airfoil
    // editor and its polar diagram show it so.
    const double thrust3 = a->results.S[0];
    ProfDialog* fb = airfoilEditor(b, foil);
    typeAirfoilField(fb, 0, QStringLiteral("2"));
    fb->box->item(0, 0)->setText(QStringLiteral("0.25"));
    p.ClickButton(QStringLiteral("Yes"));
    fb->PushSave_Action();
    ASSERT_EQ(stored(QStringLiteral("select delta_beta from Profile where myid=?"), foil), 2);

    EXPECT_EQ(a->prop->prof.delta_beta, 2);
    EXPECT_NE(a->results.S[0], thrust3);
    EXPECT_EQ(fa->FieldText(0), QStringLiteral("2"));
    EXPECT_EQ(fa->box->item(0, 0)->text(), QStringLiteral("0.25"));
    EXPECT_FALSE(fa->PushSave->isEnabled());
    EXPECT_NE(polars->canv_pict.Plain(), polarsBefore);
    EXPECT_EQ(p.Messages().size(), 2); // the two questions of the saves in b
}

// Each window computes at its own speed of rotation, and only a speed set in a
// window is stored: showing another window's save, or any redraw after it, leaves
// the row with the speed that window stored.
TEST_F(TwoWindows, ShowingAnotherWindowsSaveStoresNothing)
{
    const QString rpm = QStringLiteral("select rpm from Props where myid=?");
    enter(a->EditF_n, QStringLiteral("8200"));
    ASSERT_EQ(stored(rpm, alpha), 8200);
    enter(b->EditF_n, QStringLiteral("9000"));
    ASSERT_EQ(stored(rpm, alpha), 9000);
    PropDialog* eb = OpenPropEditor(b);
    enter(eb->EditF[kBlades], QStringLiteral("3"));
    TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
    eb->PushB_Action(kSave);
    ASSERT_EQ(stored(QStringLiteral("select Blattzahl from Props where myid=?"), alpha), 3);

    EXPECT_EQ(a->prop->Blattzahl, 3);
    EXPECT_EQ(a->EditF_n->text(), QStringLiteral("8200"));
    EXPECT_EQ(a->results.rpm, 8200);
    EXPECT_EQ(stored(rpm, alpha), 9000);
    // Another diagram made large in a: still b's speed.
    a->canv_MouseClick(30, 40);
    ASSERT_EQ(a->diagramselect, 1);
    EXPECT_EQ(stored(rpm, alpha), 9000);
    // The news reaches a with its editor open too.
    PropDialog* ea = OpenPropEditor(a);
    enter(eb->EditF[kBlades], QStringLiteral("4"));
    TestSupport::Prompts().ClickButton(QStringLiteral("Yes"));
    eb->PushB_Action(kSave);
    EXPECT_EQ(ea->EditF[kBlades]->text(), QStringLiteral("4"));
    EXPECT_EQ(stored(rpm, alpha), 9000);
    // The user's own speed in a is stored again.
    enter(a->EditF_n, QStringLiteral("8300"));
    EXPECT_EQ(stored(rpm, alpha), 8300);
    EXPECT_EQ(TestSupport::Prompts().PendingAnswers(), 0u);
}

// A propeller shown in place of one deleted in another window is loaded with its
// speed as then stored: a later redraw here (another diagram chosen) does not put
// that speed back over one the other window stores meanwhile.
TEST_F(TwoWindows, APropellerShownForADeletionStoresNoSpeedLater)
{
    const QString rpm = QStringLiteral("select rpm from Props where myid=?");
    ChangeEvents::SetListIndex(a->PopupProp, a->PopupProp->findText(QStringLiteral("Bravo")));
    ASSERT_EQ(a->prop->id, bravo);
    ChangeEvents::SetListIndex(b->PopupProp, b->PopupProp->findText(QStringLiteral("Bravo")));
    PropDialog* eb = OpenPropEditor(b);
    TestSupport::Prompts().ClickButton(QStringLiteral("Delete"));
    eb->PushB_Action(0);
    ASSERT_EQ(a->prop->id, alpha);
    ASSERT_EQ(b->prop->id, alpha);
    const std::optional<double> before = stored(rpm, alpha);
    ASSERT_TRUE(before.has_value());
    ASSERT_NE(*before, 9100);
    enter(b->EditF_n, QStringLiteral("9100"));
    ASSERT_EQ(stored(rpm, alpha), 9100);
    a->canv_MouseClick(30, 40);
    ASSERT_EQ(a->diagramselect, 1);
    EXPECT_EQ(stored(rpm, alpha), 9100);
    EXPECT_EQ(TestSupport::Prompts().PendingAnswers(), 0u);
}

// Unsaved edits of the record stay as typed; their save asks first, naming the
// record, and only its Save button writes over what the other window saved.
TEST_F(TwoWindows, TypedEditsStayAndTheirSaveAsksFirst)
{
    PropDialog* ea = OpenPropEditor(a);
    enter(ea->EditF[kDiameter], QStringLiteral("300"));
    ASSERT_TRUE(ea->HasEdits());
    const double thrust = a->results.S[0];

    PropDialog* eb = OpenPropEditor(b);
    enter(eb->EditF[kBlades], QStringLiteral("3"));
    auto& p = TestSupport::Prompts();
    p.ClickButton(QStringLiteral("Yes"));
    eb->PushB_Action(kSave);

    EXPECT_EQ(ea->EditF[kDiameter]->text(), QStringLiteral("300"));
    EXPECT_EQ(ea->EditF[kBlades]->text(), QStringLiteral("2"));
    EXPECT_EQ(a->prop->Dia, 300);
    EXPECT_EQ(a->results.S[0], thrust);
    EXPECT_TRUE(ea->PushB[kSave]->isEnabled());

    const qsizetype asked = p.Messages().size();
    p.PressEscape();
    p.PressReturn();
    ea->PushB_Action(kSave);
    ea->_FileSave_Action();
    ASSERT_EQ(p.shown.size(), std::size_t(asked + 2));
    const auto& question = p.shown.back();
    EXPECT_TRUE(question.explanation.contains(QStringLiteral("\"Alpha\" was changed in another window")))
        << question.explanation.toStdString();
    EXPECT_EQ(question.buttons, QStringList({QStringLiteral("Cancel"), QStringLiteral("Save")}));
    EXPECT_EQ(stored(QStringLiteral("select Dia from Props where myid=?"), alpha), 254);
    EXPECT_EQ(stored(QStringLiteral("select Blattzahl from Props where myid=?"), alpha), 3);
    EXPECT_EQ(a->prop->Dia, 300);

    p.ClickButton(QStringLiteral("Save"));
    ea->PushB_Action(kSave);
    EXPECT_EQ(p.Messages().size(), asked + 3); // no question about modifying besides
    EXPECT_EQ(stored(QStringLiteral("select Dia from Props where myid=?"), alpha), 300);
    EXPECT_EQ(stored(QStringLiteral("select Blattzahl from Props where myid=?"), alpha), 2);
    // b heard of that save in turn; its editor had nothing unsaved.
    EXPECT_EQ(b->prop->Dia, 300);
    EXPECT_EQ(eb->EditF[kBlades]->text(), QStringLiteral("2"));

    // The airfoil editor the same way.
    ProfDialog* fa = airfoilEditor(a, foil);
    typeAirfoilField(fa, 0, QStringLiteral("1.5"));
    ProfDialog* fb = airfoilEditor(b, foil);
    typeAirfoilField(fb, 0, QStringLiteral("2"));
    p.ClickButton(QStringLiteral("Yes"));
    fb->PushSave_Action();
    EXPECT_EQ(fa->FieldText(0), QStringLiteral("1.5"));
    EXPECT_TRUE(fa->PushSave->isEnabled());
    p.PressEscape();
    fa->PushSave_Action();
    EXPECT_TRUE(p.shown.back().explanation.contains(QStringLiteral("airfoil \"Foil\" was changed in another window")));
    EXPECT_EQ(stored(QStringLiteral("select delta_beta from Profile where myid=?"), foil), 2);
    p.ClickButton(QStringLiteral("Save"));
    fa->PushSave_Action();
    EXPECT_EQ(stored(QStringLiteral("select delta_beta from Profile where myid=?"), foil), 1.5);
    EXPECT_EQ(p.PendingAnswers(), 0u);
}

// A deletion in one window: the other behaves as after a delete in its own
// editor: the propeller before it is shown, or, for an airfoil, its propellers
// are left without one. Edits typed there are kept as a new record; its save
// says what happened before it stores it again.
TEST_F(TwoWindows, ADeletionReachesTheOtherWindow)
{
    // b shows Bravo; a shows Alpha, with its editors open, untouched.
    ChangeEvents::SetListIndex(b->PopupProp, b->PopupProp->findText(QStringLiteral("Bravo")));
    ASSERT_EQ(b->prop->id, bravo);
    PropDialog* ea = OpenPropEditor(a);
    ProfDialog* fa = airfoilEditor(a, foil);
    PropDialog* eb = OpenPropEditor(b);
    auto& p = TestSupport::Prompts();

    // Bravo is deleted in a: b shows Alpha, the propeller before it.
    ChangeEvents::SetListIndex(a->PopupProp, a->PopupProp->findText(QStringLiteral("Bravo")));
    ASSERT_TRUE(QTest::qWaitFor([ea] { return !ea->inhibit; }, 2000));
    p.ClickButton(QStringLiteral("Delete"));
    ea->PushB_Action(0);
    ASSERT_FALSE(stored(QStringLiteral("select myid from Props where myid=?"), bravo).has_value());
    EXPECT_EQ(b->prop->id, alpha);
    EXPECT_EQ(b->PopupProp->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(ListRows(b->PopupProp).size(), 4);
    EXPECT_GT(b->results.count, 0);
    EXPECT_EQ(eb->Combo->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(eb->EditF[kDiameter]->text(), QStringLiteral("254"));
    EXPECT_TRUE(eb->PushB[0]->isEnabled());
    EXPECT_FALSE(eb->HasEdits());

    // Foil is deleted in b while a computes Alpha on it: a is left without an
    // airfoil, with nothing unsaved; a's airfoil editor shows the airfoil before it.
    ASSERT_EQ(a->prop->id, alpha);
    ProfDialog* fb = airfoilEditor(b, foil);
    p.ClickButton(QStringLiteral("Delete"));
    fb->PushDelete_Action();
    ASSERT_FALSE(stored(QStringLiteral("select myid from Profile where myid=?"), foil).has_value());
    EXPECT_EQ(a->prop->prof.id, 0);
    EXPECT_EQ(a->results.count, 0);
    EXPECT_EQ(ea->PopupProfile->currentText(), QStringLiteral("not registered"));
    EXPECT_FALSE(ea->PushB[kSave]->isEnabled());
    EXPECT_FALSE(ea->HasEdits());
    EXPECT_EQ(fa->prof->id, other);
    EXPECT_EQ(fa->Combo->currentText(), QStringLiteral("Other"));
    EXPECT_FALSE(ListRows(fa->Combo).contains(QStringLiteral("Foil")));

    // Charlie, edited in b, is deleted in a: the edits stay in b, as a new
    // propeller, and its save says so before it stores it again.
    ChangeEvents::SetListIndex(b->PopupProp, b->PopupProp->findText(QStringLiteral("Charlie")));
    ASSERT_TRUE(QTest::qWaitFor([eb] { return !eb->inhibit; }, 2000));
    enter(eb->EditF[kDiameter], QStringLiteral("280"));
    ChangeEvents::SetListIndex(a->PopupProp, a->PopupProp->findText(QStringLiteral("Charlie")));
    ASSERT_TRUE(QTest::qWaitFor([ea] { return !ea->inhibit; }, 2000));
    p.ClickButton(QStringLiteral("Delete"));
    ea->PushB_Action(0);
    EXPECT_EQ(b->prop->id, 0);
    EXPECT_EQ(eb->Combo->currentText(), QStringLiteral("Charlie"));
    EXPECT_EQ(eb->EditF[kDiameter]->text(), QStringLiteral("280"));
    EXPECT_TRUE(eb->HasEdits());
    EXPECT_FALSE(eb->PushB[0]->isEnabled());
    p.ClickButton(QStringLiteral("Save"));
    eb->PushB_Action(kSave);
    EXPECT_TRUE(p.shown.back().explanation.contains(QStringLiteral("\"Charlie\" was deleted in another window")));
    const int32_t again = b->prop->id;
    EXPECT_GT(again, 0);
    EXPECT_EQ(stored(QStringLiteral("select Dia from Props where myid=?"), again), 280);
    EXPECT_TRUE(ListRows(a->PopupProp).contains(QStringLiteral("Charlie")));
    EXPECT_EQ(p.PendingAnswers(), 0u);
}

// Propellers imported in one window show up in the other's lists once the import
// ends; what either window shows stays as it was.
TEST_F(TwoWindows, AnImportReachesTheOtherWindowsLists)
{
    PropDialog* eb = OpenPropEditor(b);
    const QString folder = data.dir.filePath(QStringLiteral("in"));
    QDir().mkpath(folder);
    QFile::copy(TestSupport::DataPath(QStringLiteral("propeller_example.prp")), folder + QStringLiteral("/x.prp"));
    TestSupport::Prompts().ChooseFile(folder);
    a->_EditImportProps_Action();
    EXPECT_EQ_SOON(b->PopupProp->count(), 6);
    EXPECT_EQ(eb->Combo->count(), 5);
    EXPECT_EQ(b->PopupProp->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(eb->Combo->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(b->prop->id, alpha);
}

inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint32 changeCounter(const QString& path)
{
    const QByteArray bytes = bytesOf(path);
    return bytes.size() < 28 ? 0 : qFromBigEndian<quint32>(bytes.constData() + 24);
}

// Statements of another program on the file, through a connection of its own.
void execute(const QString& path, const char* sql)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 10000);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(other);
}

// The first column of each row, as another program reads the file.
QStringList fileRows(const QString& path, const QString& sql, int32_t key = 0)
{
    QStringList rows;
    sqlite3* other = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(other, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        if (sqlite3_bind_parameter_count(stmt) > 0)
            sqlite3_bind_int(stmt, 1, key);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(other);
    return rows;
}

// The records a list shows, by name, without its empty, separator and "New" rows.
QStringList records(const QComboBox* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i).toInt() > 0)
            names << list->itemText(i);
    return names;
}

struct Finder {
    const char* what;
    int index;
};

void PrintTo(const Finder& finder, std::ostream* out)
{
    *out << finder.what;
}

struct ReplacedFile : TwoWindows, ::testing::WithParamInterface<Finder> {
    QString value(const char* column, const char* table, int32_t key) const
    {
        return fileRows(data.path, QStringLiteral("select %1 from %2 where myid=?")
                                       .arg(QLatin1String(column), QLatin1String(table)),
                        key)
            .value(0);
    }
};

} // namespace

// Another program copies a file over the open one in place, with the change
// counter and size of the file's own: the keys now name other records. Whatever
// action finds it, every window on the file then shows the file as it stands:
// lists and records read anew under their keys, edits typed and not saved kept
// as new records, result tables emptied; never a name of the old file over a row
// of the new one. Nothing is written into the copy.
TEST_P(ReplacedFile, EveryWindowShowsTheFileAsItNowStands)
{
    PropDialog* ea = OpenPropEditor(a);
    ea->Canv_DoubleClick(0, 0);
    QPointer<PropDiagram> bladeDiagram = ea->propdgm;
    ProfDialog* fa = airfoilEditor(a, foil);
    fa->Canv_DoubleClick(0, 0);
    QPointer<PolarDiagram> polars = fa->poldgm;
    a->BevelButton1_Action();
    QPointer<ListWindow> table;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = dynamic_cast<ListWindow*>(w); t && t->main == a)
            table = t;
    ASSERT_TRUE(bladeDiagram && polars && table);
    ASSERT_GT(table->box->rowCount(), 0);
    PropDialog* eb = OpenPropEditor(b);
    enter(eb->EditF[kDiameter], QStringLiteral("300"));
    ProfDialog* fb = airfoilEditor(b, other);
    typeAirfoilField(fb, 0, QStringLiteral("2.5"));
    ASSERT_TRUE(eb->HasEdits() && fb->HasEdits());

    // The copy: one commit past the file, as the next commit here brings the file.
    const QString copy = data.dir.filePath(QStringLiteral("other.rpd"));
    ASSERT_TRUE(QFile::copy(data.path, copy));
    execute(copy, "begin; update Props set Name='OTHER COPY', rpm=3333, Blattzahl=3 where Name='Alpha'; "
                  "update Props set Name='Zulu', rpm=4444 where Name='Bravo'; "
                  "update Profile set Name='Wing', delta_beta=2 where Name='Foil'; commit");
    enter(a->EditF_n, QStringLiteral("8200"));
    // Both windows have read their records since that commit, as windows in use do.
    ASSERT_GT(b->db->GetLastRow(QStringLiteral("Props")), 0);
    ASSERT_EQ(changeCounter(data.path), changeCounter(copy));
    ASSERT_EQ(QFileInfo(data.path).size(), QFileInfo(copy).size());
    const QByteArray replacement = bytesOf(copy);
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {copy, data.path}), 0);

    auto& p = TestSupport::Prompts();
    p.shown.clear();
    switch (GetParam().index) {
    case 0: enter(a->EditF_n, QStringLiteral("9000")); break;
    case 1: eb->PushB_Action(kSave); break;
    default: ChangeEvents::SetListIndex(fa->Combo, fa->rowOfId(other)); break;
    }
    const QStringList props = fileRows(data.path, QStringLiteral("select Name from Props order by Name"));
    const QStringList airfoils = fileRows(data.path, QStringLiteral("select Name from Profile order by Name"));
    ASSERT_EQ(props, QStringList({QStringLiteral("Charlie"), QStringLiteral("OTHER COPY"), QStringLiteral("Zulu")}));
    // The windows read the file again once the action that found it is over.
    QTest::qWaitFor([&] { return records(a->PopupProp) == props && records(b->PopupProp) == props; }, 2000);
    QTest::qWait(20);
    EXPECT_EQ(records(a->PopupProp), props);
    EXPECT_EQ(records(b->PopupProp), props);

    // Once for each window's connection, by the name it opened the file with.
    QStringList told = p.Messages();
    told.sort();
    EXPECT_EQ(told.join(QLatin1Char('\n')),
              QStringLiteral("Props.rpd was replaced by another program: changes cannot be stored\n"
                             "Same file.rpd was replaced by another program: changes cannot be stored"));
    const struct {
        const char* window;
        std::function<void()> check;
    } windows[] = {
        {"main window: its list, and the propeller shown as its row holds it",
         [&] {
             ASSERT_GE(a->prop->id, 1);
             const QString name = value("Name", "Props", a->prop->id);
             EXPECT_EQ(a->PopupProp->currentText(), name);
             EXPECT_EQ(a->prop->name, name);
             EXPECT_EQ(a->prop->Blattzahl, value("Blattzahl", "Props", a->prop->id).toInt());
             EXPECT_EQ(a->EditF_n->text(), value("rpm", "Props", a->prop->id));
             EXPECT_EQ(a->results.rpm, value("rpm", "Props", a->prop->id).toInt());
             EXPECT_EQ(a->StaticText1->text(), value("Name", "Profile", a->prop->prof.id));
             EXPECT_TRUE(a->db->IsReadOnly());
             EXPECT_TRUE(a->windowTitle().contains(QStringLiteral("read-only"))) << a->windowTitle().toStdString();
         }},
        {"second main window, whose editor holds the propeller's unsaved edits: its list, and the propeller its "
         "row under that key now holds, computed and named in its result table",
         [&] {
             EXPECT_EQ(b->prop->id, 0);
             const QString name = value("Name", "Props", alpha);
             EXPECT_EQ(b->PopupProp->currentText(), name);
             EXPECT_EQ(b->EditF_n->text(), value("rpm", "Props", alpha));
             EXPECT_TRUE(b->EditF_n->isEnabled());
             EXPECT_EQ(b->results.rpm, value("rpm", "Props", alpha).toInt());
             EXPECT_GT(b->results.count, 0);
             EXPECT_EQ(b->StaticText1->text(), value("Name", "Profile", foil));
             ASSERT_TRUE(b->BevelButton1->isEnabled());
             b->BevelButton1_Action();
             QPointer<ListWindow> named;
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (auto* t = dynamic_cast<ListWindow*>(w); t && t->main == b)
                     named = t;
             ASSERT_TRUE(named);
             EXPECT_TRUE(named->windowTitle().startsWith(name + QStringLiteral(" - ")))
                 << named->windowTitle().toStdString();
             EXPECT_TRUE(b->db->IsReadOnly());
         }},
        {"propeller editor: its lists, and the propeller as its row holds it, drawn in its diagram",
         [&] {
             EXPECT_EQ(records(ea->Combo), props);
             EXPECT_EQ(records(ea->PopupProfile), airfoils);
             EXPECT_EQ(ea->Combo->currentText(), a->prop->name);
             EXPECT_EQ(ea->EditF[kBlades]->text(), value("Blattzahl", "Props", a->prop->id));
             EXPECT_EQ(ea->PopupProfile->currentText(), value("Name", "Profile", a->prop->prof.id));
             EXPECT_EQ(bladeDiagram->windowTitle(), a->prop->name);
             EXPECT_FALSE(ea->PushB[kSave]->isEnabled());
         }},
        {"propeller editor with unsaved edits: kept as typed, as a new propeller of no row",
         [&] {
             EXPECT_EQ(records(eb->Combo), props);
             EXPECT_EQ(records(eb->PopupProfile), airfoils);
             EXPECT_EQ(eb->prop->id, 0);
             EXPECT_EQ(eb->Combo->currentText(), QStringLiteral("Alpha"));
             EXPECT_EQ(eb->EditF[kDiameter]->text(), QStringLiteral("300"));
             EXPECT_TRUE(eb->HasEdits());
             EXPECT_FALSE(eb->PushB[0]->isEnabled());
             EXPECT_FALSE(eb->PushB[kSave]->isEnabled());
             EXPECT_EQ(eb->PopupProfile->currentText(), value("Name", "Profile", eb->prop->prof.id));
         }},
        {"airfoil editor: its list, and the airfoil as its row holds it, drawn in its diagram",
         [&] {
             EXPECT_EQ(records(fa->Combo), airfoils);
             ASSERT_GE(fa->prof->id, 1);
             EXPECT_EQ(fa->Combo->currentText(), value("Name", "Profile", fa->prof->id));
             EXPECT_EQ(fa->FieldText(0).toDouble(), value("delta_beta", "Profile", fa->prof->id).toDouble());
             EXPECT_TRUE(polars->windowTitle().startsWith(fa->Combo->currentText() + QLatin1Char(' ')))
                 << polars->windowTitle().toStdString();
         }},
        {"airfoil editor with unsaved edits: kept as typed, as a new airfoil of no row",
         [&] {
             EXPECT_EQ(records(fb->Combo), airfoils);
             EXPECT_EQ(fb->prof->id, 0);
             EXPECT_EQ(fb->Combo->currentText(), QStringLiteral("Other"));
             EXPECT_EQ(fb->FieldText(0), QStringLiteral("2.5"));
             EXPECT_FALSE(fb->PushSave->isEnabled());
         }},
        {"result table: nothing of the file it was computed from",
         [&] {
             EXPECT_EQ(table->box->rowCount(), 0);
             EXPECT_FALSE(table->windowTitle().contains(QStringLiteral("Alpha")));
             EXPECT_FALSE(table->PushButton1->isEnabled());
         }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        w.check();
    }

    // Each propeller chosen is its row's, with its own name and values.
    for (const QString& name : props) {
        SCOPED_TRACE(name.toStdString());
        ChangeEvents::SetListIndex(a->PopupProp, a->PopupProp->findText(name));
        ASSERT_GE(a->prop->id, 1);
        EXPECT_EQ(value("Name", "Props", a->prop->id), name);
        EXPECT_EQ(a->prop->name, name);
        EXPECT_EQ(a->EditF_n->text(), value("rpm", "Props", a->prop->id));
        EXPECT_EQ(ea->Combo->currentText(), name);
    }
    EXPECT_EQ(p.Messages().size(), 2);
    EXPECT_TRUE(bytesOf(data.path) == replacement);
}

// A window alone on the file finds the copy itself, and no other window's news
// comes: its list and the propeller it shows are read again as the file now
// stands all the same.
TEST(ReplacedFileAlone, TheWindowThatFindsItReadsItsListAgain)
{
    SetUpGlobals();
    Database data;
    int32_t alpha = 0;
    data.Fill([&](ClassDB* db) {
        const int32_t foil = AirfoilTest::AddAirfoil(db, QStringLiteral("Foil"));
        alpha = AddPropeller(db, QStringLiteral("Alpha"), foil);
        AddPropeller(db, QStringLiteral("Bravo"), foil);
    });
    QPointer<MainWindow> w = OpenWindow(data, alpha);
    ASSERT_TRUE(w);
    w->show();
    w->db->FinishFullCheck();
    auto enterRpm = [&](const QString& rpm) {
        w->EditF_n->selectAll();
        QTest::keyClicks(w->EditF_n, rpm);
        QTest::keyClick(w->EditF_n, Qt::Key_Return);
    };
    // The copy: one commit past the file, as the next commit here brings the file.
    const QString copy = data.dir.filePath(QStringLiteral("other.rpd"));
    ASSERT_TRUE(QFile::copy(data.path, copy));
    execute(copy, "begin; update Props set Name='OTHER COPY', rpm=3333 where Name='Alpha'; "
                  "update Props set Name='Zulu' where Name='Bravo'; commit");
    enterRpm(QStringLiteral("8200"));
    ASSERT_EQ(changeCounter(data.path), changeCounter(copy));
    ASSERT_EQ(QFileInfo(data.path).size(), QFileInfo(copy).size());
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {copy, data.path}), 0);
    TestSupport::Prompts().shown.clear();

    enterRpm(QStringLiteral("9000"));
    EXPECT_EQ_SOON(records(w->PopupProp), QStringList({QStringLiteral("OTHER COPY"), QStringLiteral("Zulu")}));
    EXPECT_EQ(w->PopupProp->currentText(), QStringLiteral("OTHER COPY"));
    EXPECT_EQ(w->prop->name, QStringLiteral("OTHER COPY"));
    EXPECT_EQ(w->EditF_n->text(), QStringLiteral("3333"));
    EXPECT_EQ(TestSupport::Prompts().Messages(),
              QStringList(QStringLiteral("Props.rpd was replaced by another program: changes cannot be stored")));
    w->close();
}

INSTANTIATE_TEST_SUITE_P(FoundBy, ReplacedFile,
                         ::testing::Values(Finder{"a speed of rotation typed in the main window", 0},
                                           Finder{"a save in the other window's propeller editor", 1},
                                           Finder{"an airfoil chosen in the airfoil editor", 2}),
                         [](const auto& info) { return std::to_string(info.param.index); });
