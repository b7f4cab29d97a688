/*
 * Builds a scene for editor tests. It writes a fresh database file in a temporary folder with two
 * airfoils and two propellers, starts an App whose preferences name the first propeller, and finds
 * the main window that opening the file shows. OpenProps and OpenFoils need that window and wait
 * up to two seconds for the editor to settle, returning null otherwise. The destructor closes
 * every top-level window, dropping edits, and then flushes deferred deletions.
 */
#include "EditorScene.h"

#include "model/ClassDB.h"
#include "model/ClassProp.h"
#include "model/Globals.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace EditorScene {
namespace {

// On a failed create or open, returns the Ids filled so far, with the rest left at their defaults.
Ids fill(const QString& path, const QString& propName, const QString& foilName)
{
    Ids ids;
    {
        ClassDB maker;
        if (!maker.NewDB(path))
            return ids;
    }
    ClassDB db;
    if (db.OpenDB(path) != ClassDB::Opened)
        return ids;
    ids.clarkY = AppTest::AddSavableAirfoil(&db, foilName);
    ids.eppler = AppTest::AddSavableAirfoil(&db, QStringLiteral("Eppler E387"));
    // Comparing the pointer picks the name: the first propeller gets propName, the second "11x7".
    // Both use the first airfoil, and beta_u falls from 36 at station 2 to 20 at station 10.
    for (int32_t* id : {&ids.tenBySix, &ids.elevenBySeven}) {
        ClassProp prop(&db);
        prop.name = id == &ids.tenBySix ? propName : QStringLiteral("11x7");
        prop.Dia = 254;
        prop.Radius = 127;
        prop.Blattzahl = 2;
        prop.profil_id = ids.clarkY;
        prop.lastrpm = 8000;
        for (int i = 2; i <= 10; ++i) {
            prop.otr[std::size_t(i)] = 0.1;
            prop.beta_u[std::size_t(i)] = 40 - 2 * i;
        }
        prop.Prop2DB();
        *id = prop.id;
    }
    db.CloseDB();
    return ids;
}

} // namespace

Launch::Launch(const QString& propName, const QString& foilName)
{
    TestSupport::ResetGlobals();
    ids = fill(Path(), propName, foilName);
    app = AppTest::StartedApp();
    // Written after StartedApp, which deletes the preferences file.
    Globals::ToPrefs(QStringLiteral("prop"), QString::number(ids.tenBySix));
    // The snapshot lets main be only a visible MainWindow that OpenDocument newly shows.
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    if (!app->OpenDocument(Path()))
        return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MainWindow*>(w); m && m->isVisible() && !before.contains(w))
            main = m;
}

Launch::~Launch()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        TestSupport::CloseDroppingEdits(w);
    // Deletions posted while closing run now, before the next test starts.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString Launch::Path() const
{
    return dir.filePath(QStringLiteral("Edits.rpd"));
}

PropDialog* Launch::OpenProps()
{
    if (!main)
        return nullptr;
    main->ItemEditWindow(QStringLiteral("Props"), ids.tenBySix);
    props = dynamic_cast<PropDialog*>(main->PropDia.data());
    // Waits up to 2000 ms for inhibit to clear; on timeout, props is set to null and returned.
    if (props && !QTest::qWaitFor([this] { return !props->inhibit; }, 2000))
        props = nullptr;
    return props;
}

ProfDialog* Launch::OpenFoils()
{
    if (!main)
        return nullptr;
    main->ItemEditWindow(QStringLiteral("Profile"), ids.clarkY);
    foils = dynamic_cast<ProfDialog*>(main->profdia.data());
    // The airfoil editor also needs Timer1 to have stopped.
    if (foils && !QTest::qWaitFor([this] { return !foils->Timer1->isActive() && !foils->inhibit; }, 2000))
        foils = nullptr;
    return foils;
}

void TypeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    // Backspace clears the selected text; otherwise the typed keys replace the selection.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

} // namespace EditorScene
