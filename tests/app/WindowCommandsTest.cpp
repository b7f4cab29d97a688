// Every command of the File, Edit and Help menus, in every kind of window: after
// the enable pass that opening its menu runs, it is greyed or it does something
// the user sees. And the questions that saving asks name their record.
#include "AppTestSupport.h"

#include "TestSupport.h"
#include "airfoileditor/PolarDiagram.h"
#include "airfoileditor/ProfDialog.h"
#include "app/IntroWindow.h"
#include "app/Preferences.h"
#include "charts/MyCombo.h"
#include "mainwindow/ListWindow.h"
#include "mainwindow/MainWindow.h"
#include "model/ClassDB.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "platform/MenuBar.h"
#include "platform/MenuCommands.h"
#include "platform/MenuItem.h"
#include "propeditor/PropDiagram.h"
#include "propeditor/PropDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace AppTest;

namespace {

enum class Kind { Main, Table, Prefs, PropEditor, FoilEditor, PropDiagram, PolarDiagram, About };
constexpr int KindCount = 8;

const char* kindName(Kind kind)
{
    static const char* const names[KindCount] = {"MainWindow", "ResultTable", "Preferences", "PropellerEditor",
                                                 "AirfoilEditor", "PropellerDiagram", "PolarDiagram", "About"};
    return names[int(kind)];
}

void PrintTo(Kind kind, std::ostream* os)
{
    *os << kindName(kind);
}

// What a command does that the user sees.
enum Outcome {
    Grey,      // greyed: it has nothing to do here
    Opens,     // a window opens
    Closes,    // the window closes
    Forward,   // another open window comes to the front
    Asks,      // a message, question or dialog shows
    Copies,    // the clipboard gets new text
    Edits,     // the focused field's text changes
    Hands,     // a page or address goes to the desktop
};

struct Row {
    const char* menu;
    const char* item;
    Outcome in[KindCount];
};

// The editors show a stored record with an unsaved edit; the other windows have
// nothing unsaved. The focus is on a field with its text selected where the
// window has one (the rpm, the density, the editors' name box), on a selected row
// in the result table.
// clang-format off
const Row kTable[] = {
    //                                      Main     Table    Prefs    PropEd   FoilEd   PropDia  PolarDia About
    {"FileMenu", "FileCreateDatabase",     {Asks,    Asks,    Asks,    Asks,    Asks,    Asks,    Asks,    Asks}},
    {"FileMenu", "FileOpenDatabase",       {Asks,    Asks,    Asks,    Asks,    Asks,    Asks,    Asks,    Asks}},
    {"FileMenu", "FileSave",               {Grey,    Grey,    Grey,    Asks,    Asks,    Grey,    Grey,    Grey}},
    {"FileMenu", "FileCloseWindow",        {Closes,  Closes,  Closes,  Asks,    Asks,    Closes,  Closes,  Closes}},
    {"FileMenu", "FilePrinterSetup",       {Asks,    Asks,    Asks,    Asks,    Asks,    Asks,    Asks,    Asks}},
    {"FileMenu", "FilePrint",              {Asks,    Asks,    Grey,    Grey,    Grey,    Asks,    Asks,    Grey}},
    {"FileMenu", "FilePreferences",        {Opens,   Opens,   Grey,    Opens,   Opens,   Opens,   Opens,   Opens}},
    {"FileMenu", "FileQuit",               {Closes,  Closes,  Closes,  Asks,    Asks,    Closes,  Closes,  Closes}},
    {"EditMenu", "EditPropeller",          {Opens,   Opens,   Grey,    Grey,    Opens,   Forward, Opens,   Grey}},
    {"EditMenu", "EditProfile",            {Opens,   Opens,   Grey,    Opens,   Grey,    Opens,   Forward, Grey}},
    {"EditMenu", "EditCut",                {Edits,   Grey,    Edits,   Edits,   Edits,   Grey,    Grey,    Grey}},
    {"EditMenu", "EditCopy",               {Copies,  Copies,  Copies,  Copies,  Copies,  Grey,    Grey,    Grey}},
    {"EditMenu", "EditPaste",              {Edits,   Grey,    Edits,   Edits,   Edits,   Grey,    Grey,    Grey}},
    {"HelpMenu", "HelpHelpIndex",          {Hands,   Hands,   Hands,   Hands,   Hands,   Hands,   Hands,   Hands}},
    {"HelpMenu", "ksHelpFeedback",         {Hands,   Hands,   Hands,   Hands,   Hands,   Hands,   Hands,   Hands}},
    {"HelpMenu", "AppleAboutHarnveld",     {Opens,   Opens,   Opens,   Opens,   Opens,   Opens,   Opens,   Opens}},
};
// clang-format on

const QString kPasted = QStringLiteral("1.3");

// An airfoil whose two polars have enough points to be saved again, and a
// propeller on it.
struct Records {
    int32_t foil = 0;
    int32_t prop = 0;
};

Records fillDatabase(const QString& path)
{
    Records r;
    {
        ClassDB maker;
        if (!maker.NewDB(path))
            return r;
    }
    ClassDB db;
    if (db.OpenDB(path) != ClassDB::Opened)
        return r;
    const int32_t foil = AddSavableAirfoil(&db, QStringLiteral("SD7037"));
    static const double chords[9] = {0.14, 0.15, 0.15, 0.14, 0.13, 0.12, 0.10, 0.08, 0.06};
    static const double angles[9] = {38, 33, 28, 24, 21, 19, 17, 15, 12};
    ClassProp prop(&db);
    prop.name = QStringLiteral("10x6");
    prop.Dia = 254;
    prop.Radius = 127;
    prop.Blattzahl = 2;
    prop.profil_id = foil;
    prop.lastrpm = 8000;
    for (int i = 0; i < 9; ++i) {
        prop.otr[std::size_t(i + 2)] = chords[i];
        prop.beta_u[std::size_t(i + 2)] = angles[i];
    }
    prop.Prop2DB();
    db.CloseDB();
    r.foil = foil;
    r.prop = prop.id;
    return r;
}

template <class W>
W* newestVisible(const QList<QWidget*>& before = {})
{
    W* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w); window && window->isVisible() && !before.contains(w))
            found = window;
    return found;
}

QList<QWidget*> visibleWindows()
{
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && qobject_cast<WindowBase*>(w))
            windows << w;
    return windows;
}

void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// A launch on a database of its own, the window under test in front.
struct Scene {
    QTemporaryDir dir;
    Records records;
    std::unique_ptr<App> app;
    QPointer<MainWindow> main;
    QPointer<PropDialog> propEditor;
    QPointer<ProfDialog> foilEditor;
    QPointer<WindowBase> front;
    QPointer<QLineEdit> field; // the field with the focus, its text selected

    explicit Scene(Kind kind, bool developerBuild = false)
    {
        TestSupport::ResetGlobals();
        App::SetProgramFolder(dir.path());
        QDir().mkpath(dir.filePath(QStringLiteral("HVHelp")));
        QFile page(dir.filePath(QStringLiteral("HVHelp/help.html")));
        if (page.open(QIODevice::WriteOnly))
            page.close();
        const QString path = dir.filePath(QStringLiteral("Props.rpd"));
        records = fillDatabase(path);
        app = StartedApp(developerBuild);
        Globals::ToPrefs(QStringLiteral("prop"), QString::number(records.prop));
        if (!app->OpenDocument(path))
            return;
        main = newestVisible<MainWindow>();
        if (!main)
            return;
        build(kind);
        if (front)
            Activate(front);
        if (field) {
            field->setFocus();
            field->selectAll();
        }
        QGuiApplication::clipboard()->setText(kPasted);
    }

    ~Scene()
    {
        // The windows close dropping what is unsaved, without a question.
        for (QWidget* w : QApplication::topLevelWidgets())
            TestSupport::CloseDroppingEdits(w);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        App::SetProgramFolder(QString());
    }

    void openPropEditor()
    {
        main->_EditPropeller_Action();
        propEditor = dynamic_cast<PropDialog*>(main->PropDia.data());
        if (propEditor && !QTest::qWaitFor([this] { return !propEditor->inhibit; }, 2000))
            propEditor = nullptr;
    }

    void openFoilEditor()
    {
        main->_EditProfile_Action();
        foilEditor = dynamic_cast<ProfDialog*>(main->profdia.data());
        if (foilEditor && !QTest::qWaitFor([this] { return !foilEditor->Timer1->isActive() && !foilEditor->inhibit; }, 2000))
            foilEditor = nullptr;
    }

    void build(Kind kind)
    {
        switch (kind) {
        case Kind::Main:
            front = main;
            field = main->EditF_n;
            break;
        case Kind::Table: {
            const QList<QWidget*> before = QApplication::topLevelWidgets();
            main->BevelButton1->click();
            auto* table = newestVisible<ListWindow>(before);
            front = table;
            if (table) {
                table->box->setFocus();
                table->box->selectRow(0);
            }
            break;
        }
        case Kind::Prefs:
            app->_FilePreferences_Action();
            front = Preferences::Instance();
            field = Preferences::Instance()->EditF_rho;
            break;
        case Kind::PropEditor:
            openPropEditor();
            if (!propEditor)
                return;
            typeInto(propEditor->EditF[1], QStringLiteral("3"));
            front = propEditor;
            field = propEditor->Combo->lineEdit();
            Activate(front);
            propEditor->Combo->setFocus();
            break;
        case Kind::FoilEditor:
            openFoilEditor();
            if (!foilEditor)
                return;
            typeInto(foilEditor->Field(0), QStringLiteral("2"));
            front = foilEditor;
            field = foilEditor->Combo->lineEdit();
            Activate(front);
            foilEditor->Combo->setFocus();
            break;
        case Kind::PropDiagram:
            openPropEditor();
            if (!propEditor)
                return;
            propEditor->Canv_DoubleClick(0, 0);
            front = propEditor->propdgm.data();
            break;
        case Kind::PolarDiagram:
            openFoilEditor();
            if (!foilEditor)
                return;
            foilEditor->Canv_DoubleClick(0, 0);
            front = foilEditor->poldgm.data();
            break;
        case Kind::About: {
            const QList<QWidget*> before = QApplication::topLevelWidgets();
            app->_AppleAboutHarnveld_Action();
            front = newestVisible<IntroWindow>(before);
            break;
        }
        }
    }
};

// Opens the menu of the front window's own bar, as a click on its title would:
// that runs the enable pass.
bool openMenu(QWidget* window, const char* menuName)
{
    auto* qmain = qobject_cast<QMainWindow*>(window);
    QMenuBar* bar = qmain ? qobject_cast<QMenuBar*>(qmain->menuWidget()) : nullptr;
    QMenu* menu = bar ? bar->findChild<QMenu*>(QString::fromLatin1(menuName)) : nullptr;
    if (!menu)
        return false;
    emit menu->aboutToShow();
    return true;
}

class WindowCommands : public ::testing::TestWithParam<Kind> {};

TEST_P(WindowCommands, EveryCommandIsGreyedOrActsVisibly)
{
    const Kind kind = GetParam();
    const int column = int(kind);
    auto& p = TestSupport::Prompts();
    // Questions and dialogs are dismissed: that one shows is the effect looked for.
    p.onUnexpected = nullptr;
    UrlCatcher urls;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &urls, "open");

    for (const Row& row : kTable) {
        SCOPED_TRACE(row.item);
        const Outcome expected = row.in[column];
        Scene scene(kind);
        ASSERT_TRUE(scene.main && scene.front) << kindName(kind);
        ASSERT_TRUE(QApplication::activeWindow() == scene.front.data());
        ASSERT_TRUE(openMenu(scene.front, row.menu));
        MenuItem* item = scene.app->MenuBar()->FindItem(QString::fromLatin1(row.item));
        ASSERT_TRUE(item);
        if (expected == Grey) {
            EXPECT_FALSE(item->Enabled());
            continue;
        }
        ASSERT_TRUE(item->Enabled());

        const QList<QWidget*> windowsBefore = visibleWindows();
        const std::size_t promptsBefore = p.shown.size();
        const QString clipboardBefore = QGuiApplication::clipboard()->text();
        const QString textBefore = scene.field ? scene.field->text() : QString();
        const qsizetype urlsBefore = urls.urls.size();
        item->Action()->trigger();

        auto seen = [&]() -> bool {
            switch (expected) {
            case Opens:
                for (QWidget* w : visibleWindows())
                    if (!windowsBefore.contains(w))
                        return true;
                return false;
            case Closes: return !scene.front || !scene.front->isVisible();
            case Forward:
                return QApplication::activeWindow() != scene.front.data()
                       && windowsBefore.contains(QApplication::activeWindow());
            case Asks: return p.shown.size() > promptsBefore;
            case Copies: return QGuiApplication::clipboard()->text() != clipboardBefore;
            case Edits: return scene.field && scene.field->text() != textBefore;
            case Hands: return urls.urls.size() > urlsBefore;
            case Grey: break;
            }
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor(seen, 1000)) << "no visible effect";
        // The field's whole text was selected: it is what Cut and Copy take.
        const std::string name = row.item;
        if (scene.field && (name == "EditCopy" || name == "EditCut")) {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), textBefore);
        }
        if (name == "EditCut") {
            EXPECT_EQ(scene.field->text(), QString());
        }
        if (name == "EditPaste") {
            EXPECT_EQ(scene.field->text(), kPasted);
        }
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowCommands,
                         ::testing::Values(Kind::Main, Kind::Table, Kind::Prefs, Kind::PropEditor, Kind::FoilEditor,
                                           Kind::PropDiagram, Kind::PolarDiagram, Kind::About),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(kindName(info.param)); });

// Save with the Save button grey for an edit it refuses (the name deleted, a polar
// left with four points): in the airfoil editor Ctrl+S and the menu say which
// entry stops the save; in the propeller editor they are grey with the button.
// Nothing is stored.
TEST(SaveRefusals, CtrlSAndTheMenuSayWhichEntryStopsTheSave)
{
    auto& p = TestSupport::Prompts();
    auto save = [](QWidget* editor, Scene& scene, bool enabled) {
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        // And from the menu, its enable pass first.
        openMenu(editor, "FileMenu");
        MenuItem* item = scene.app->MenuBar()->FindItem(QStringLiteral("FileSave"));
        EXPECT_EQ(item->Enabled(), enabled);
        if (enabled)
            item->Action()->trigger();
    };
    {
        Scene scene(Kind::PropEditor);
        PropDialog* e = scene.propEditor;
        ASSERT_TRUE(e && QApplication::activeWindow() == e);
        e->Combo->lineEdit()->selectAll();
        QTest::keyClick(e->Combo->lineEdit(), Qt::Key_Delete);
        ASSERT_TRUE(e->prop->name.isEmpty());
        EXPECT_FALSE(e->PushB[2]->isEnabled());
        save(e, scene, false);
        EXPECT_EQ(p.Messages(), QStringList());
        ClassProp stored(e->db);
        stored.DB2Prop(scene.records.prop);
        EXPECT_EQ(stored.name, QStringLiteral("10x6"));
        EXPECT_EQ(stored.Blattzahl, 2);
    }
    const struct {
        const char* name;
        std::function<void(ProfDialog*)> edit;
        const char* message;
    } foilCases[] = {
        {"name deleted",
         [](ProfDialog* e) {
             e->Combo->lineEdit()->selectAll();
             QTest::keyClick(e->Combo->lineEdit(), Qt::Key_Delete);
         },
         "You cannot leave the name field empty"},
        {"four points left",
         [](ProfDialog* e) {
             for (int i = 0; i < 2; ++i) {
                 e->box->selectRow(0);
                 e->PushRemove->click();
             }
         },
         "Polar 1 of 2 needs at least 5 points"},
    };
    for (const auto& c : foilCases) {
        SCOPED_TRACE(c.name);
        Scene scene(Kind::FoilEditor);
        ProfDialog* e = scene.foilEditor;
        ASSERT_TRUE(e && QApplication::activeWindow() == e);
        p.shown.clear();
        c.edit(e);
        EXPECT_FALSE(e->PushSave->isEnabled());
        save(e, scene, true);
        EXPECT_EQ(p.Messages(), QStringList(2, QString::fromLatin1(c.message)));
        ClassProfile stored(e->db);
        stored.DB2Profil(scene.records.foil);
        EXPECT_EQ(stored.name, QStringLiteral("SD7037"));
        EXPECT_EQ(stored.delta_beta, 1.5);
        ASSERT_TRUE(stored.Polare[0]);
        EXPECT_EQ(stored.Polare[0]->n_points, 6);
    }
}

// Quit with unsaved edits in both editors, Save at both "Save changes?": each
// overwrite question that follows names the stored record it replaces, and the
// new name where the record was renamed.
TEST(SaveQuestions, AtQuitEachOverwriteQuestionNamesItsRecord)
{
    Scene scene(Kind::Main);
    ASSERT_TRUE(scene.main);
    scene.openPropEditor();
    scene.openFoilEditor();
    PropDialog* props = scene.propEditor;
    ProfDialog* foils = scene.foilEditor;
    ASSERT_TRUE(props && foils);
    typeInto(props->EditF[1], QStringLiteral("3"));
    props->Combo->lineEdit()->selectAll();
    QTest::keyClicks(props->Combo->lineEdit(), QStringLiteral("10x6 B"));
    typeInto(foils->Field(0), QStringLiteral("2"));
    ASSERT_TRUE(props->PushB[2]->isEnabled() && foils->PushSave->isEnabled());

    auto& p = TestSupport::Prompts();
    p.shown.clear();
    for (const char* answer : {"Save", "Save", "Yes", "Yes"})
        p.ClickButton(QString::fromLatin1(answer));
    scene.app->Quit();

    QStringList modify;
    for (const auto& shown : p.shown)
        if (shown.text == QLatin1String("Do you really want to modify this database entry?"))
            modify << shown.explanation;
    EXPECT_THAT(modify, ::testing::UnorderedElementsAre(
                            QStringLiteral("The propeller \"10x6\" in the database is replaced by the values shown, "
                                           "named \"10x6 B\"."),
                            QStringLiteral("The airfoil \"SD7037\" in the database is replaced by the values shown.")));
    EXPECT_EQ(p.PendingAnswers(), 0u);
    EXPECT_TRUE(visibleWindows().isEmpty());
    ClassDB db;
    ASSERT_EQ(db.OpenDB(scene.dir.filePath(QStringLiteral("Props.rpd"))), ClassDB::Opened);
    ClassProp prop(&db);
    prop.DB2Prop(scene.records.prop);
    EXPECT_EQ(prop.name, QStringLiteral("10x6 B"));
    EXPECT_EQ(prop.Blattzahl, 3);
    ClassProfile prof(&db);
    prof.DB2Profil(scene.records.foil);
    EXPECT_EQ(prof.delta_beta, 2);
    db.CloseDB();
}

// The developer bar's folder imports belong to the main window: there they ask
// for a folder, everywhere else they are grey.
TEST(WindowCommandsDeveloper, FolderImportsActInTheMainWindowOnly)
{
    auto& p = TestSupport::Prompts();
    p.onUnexpected = nullptr;
    for (int k = 0; k < KindCount; ++k) {
        const Kind kind = Kind(k);
        SCOPED_TRACE(kindName(kind));
        Scene scene(kind, true);
        ASSERT_TRUE(scene.front && QApplication::activeWindow() == scene.front.data());
        for (const char* name : {"EditImportProps", "EditImportProfile"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(openMenu(scene.front, "EditMenu"));
            MenuItem* item = scene.app->MenuBar()->FindItem(QString::fromLatin1(name));
            ASSERT_TRUE(item);
            EXPECT_EQ(item->Enabled(), kind == Kind::Main);
            if (!item->Enabled())
                continue;
            const std::size_t before = p.shown.size();
            item->Action()->trigger();
            ASSERT_EQ(p.shown.size(), before + 1);
            EXPECT_EQ(p.shown.back().kind, ScriptedPrompts::Kind::SelectFolder);
        }
    }
}

// The shortcuts go the menu's way: Ctrl+C copies the row selected in a result
// table, and Ctrl+W closes a result table and Preferences, as it closes every
// other window with a close box.
TEST(WindowCommandsKeys, CtrlCCopiesATableRowAndCtrlWClosesATableAndPreferences)
{
    for (Kind kind : {Kind::Table, Kind::Prefs}) {
        SCOPED_TRACE(kindName(kind));
        Scene scene(kind);
        ASSERT_TRUE(scene.front && QApplication::activeWindow() == scene.front.data());
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : scene.front.data();
        if (auto* table = qobject_cast<ListWindow*>(scene.front.data())) {
            QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
            QStringList row;
            for (int c = 0; c < ListWindow::Columns; ++c)
                row << table->box->item(0, c)->text();
            EXPECT_EQ(QGuiApplication::clipboard()->text(), row.join(QLatin1Char('\t')));
        }
        QTest::keyClick(focus, Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !scene.front || !scene.front->isVisible(); }, 1000));
        // The main window stays.
        EXPECT_TRUE(scene.main && scene.main->isVisible());
    }
}

// Every window's bar opens its menus with Alt and the letter each title marks (F,
// E, W, H), in both bars; within a menu every command has a letter of its own,
// and the captions read as before. The Window menu lists windows by name.
TEST(WindowCommandsKeys, AltAndALetterOpenEachMenuAndEachCommandHasItsOwnLetter)
{
    struct Title {
        const char* menu;
        Qt::Key key;
        const char* shown;
    };
    const Title titles[] = {{"FileMenu", Qt::Key_F, "File"},
                            {"EditMenu", Qt::Key_E, "Edit"},
                            {"WindowMenu", Qt::Key_W, "Window"},
                            {"HelpMenu", Qt::Key_H, "Help"}};
    // The caption as the menu draws it: the marks gone, "&&" one ampersand.
    auto shown = [](const QString& text) {
        QString out;
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size())
                ++i;
            out += text[i];
        }
        return out;
    };
    for (const bool developerBuild : {false, true}) {
        for (int k = 0; k < KindCount; ++k) {
            const Kind kind = Kind(k);
            SCOPED_TRACE(std::string(kindName(kind)) + (developerBuild ? " (developer build)" : ""));
            Scene scene(kind, developerBuild);
            ASSERT_TRUE(scene.front && QApplication::activeWindow() == scene.front.data());
            auto* bar = qobject_cast<QMenuBar*>(scene.front->menuWidget());
            ASSERT_TRUE(bar);
            for (const Title& t : titles) {
                SCOPED_TRACE(t.menu);
                QMenu* menu = bar->findChild<QMenu*>(QString::fromLatin1(t.menu));
                ASSERT_TRUE(menu);
                EXPECT_EQ(QKeySequence::mnemonic(menu->title()), QKeySequence(Qt::ALT | t.key));
                EXPECT_EQ(shown(menu->title()), QLatin1String(t.shown));
                if (QLatin1String(t.menu) != QLatin1String("WindowMenu")) {
                    QList<QKeySequence> letters;
                    for (QAction* action : menu->actions()) {
                        if (action->isSeparator())
                            continue;
                        const QKeySequence letter = QKeySequence::mnemonic(action->text());
                        EXPECT_FALSE(letter.isEmpty()) << shown(action->text()).toStdString();
                        EXPECT_FALSE(letters.contains(letter)) << shown(action->text()).toStdString();
                        letters << letter;
                    }
                }
                QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : scene.front.data();
                QTest::keyClick(focus, t.key, Qt::AltModifier);
                EXPECT_TRUE(QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu; }, 1000));
                menu->hide();
                EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 1000));
                ASSERT_TRUE(scene.front && scene.front->isVisible());
            }
        }
    }
}

// Escape closes Preferences, which has no button to close it, and the About box,
// which any key closes; every other window stays as it is, an editor with its
// unsaved edit too, and nothing is asked.
TEST(WindowCommandsKeys, EscapeClosesPreferencesAndAboutAndNoOtherWindow)
{
    auto& p = TestSupport::Prompts();
    for (int k = 0; k < KindCount; ++k) {
        const Kind kind = Kind(k);
        SCOPED_TRACE(kindName(kind));
        Scene scene(kind);
        ASSERT_TRUE(scene.front && QApplication::activeWindow() == scene.front.data());
        p.shown.clear();
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : scene.front.data();
        QTest::keyClick(focus, Qt::Key_Escape);
        const bool closes = kind == Kind::Prefs || kind == Kind::About;
        if (closes)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !scene.front || !scene.front->isVisible(); }, 1000));
        else
            EXPECT_TRUE(scene.front && scene.front->isVisible());
        EXPECT_TRUE(p.shown.empty());
        EXPECT_TRUE(scene.main && scene.main->isVisible());
    }
}

// Escape in Preferences does what Close Window does: the density typed and not
// confirmed is taken, and the main window computes with it.
TEST(WindowCommandsKeys, EscapeClosesPreferencesTakingTheDensityTypedAsCtrlWDoes)
{
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } gestures[] = {{"Ctrl+W", Qt::Key_W, Qt::ControlModifier}, {"Escape", Qt::Key_Escape, Qt::NoModifier}};
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.what);
        Scene scene(Kind::Prefs);
        ASSERT_TRUE(scene.front && scene.field && scene.main);
        const double thrust = scene.main->results.S[0];
        QTest::keyClicks(scene.field, QStringLiteral("1.3"));
        QTest::keyClick(scene.field, g.key, g.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !scene.front || !scene.front->isVisible(); }, 1000));
        EXPECT_EQ(Globals::FromPrefs(QStringLiteral("rho")), QStringLiteral("1.3"));
        EXPECT_NE(scene.main->results.S[0], thrust);
        EXPECT_TRUE(TestSupport::Prompts().shown.empty());
    }
}

} // namespace

// What the user names for an export, a printout or a new database is never the
// database a window holds open, whatever name leads to it: each write is refused
// with the name given, and the database stays as it was, byte for byte.
TEST(HeldDatabase, NoExportPrintoutOrNewDatabaseIsWrittenOverIt)
{
    enum class Writer { Csv, PrintMain, PrintTable, PrintPropDiagram, PrintPolarDiagram, NewDatabase };
    struct Case {
        const char* what;
        Writer writer;
        Kind kind;
    };
    const Case cases[] = {
        {"CSV export", Writer::Csv, Kind::Table},
        {"print to file from the main window", Writer::PrintMain, Kind::Main},
        {"print to file from the result table", Writer::PrintTable, Kind::Table},
        {"print to file from the propeller diagram", Writer::PrintPropDiagram, Kind::PropDiagram},
        {"print to file from the polar diagram", Writer::PrintPolarDiagram, Kind::PolarDiagram},
        {"create new database", Writer::NewDatabase, Kind::Main},
    };
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene(c.kind);
        ASSERT_TRUE(scene.main);
        ASSERT_TRUE(scene.front);
        const QString db = scene.dir.filePath(QStringLiteral("Props.rpd"));
        const QString symbolic = scene.dir.filePath(QStringLiteral("Symbolic.rpd"));
        const QString hard = scene.dir.filePath(QStringLiteral("Hard.rpd"));
        ASSERT_TRUE(QFile::link(db, symbolic));
        ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(hard).constData()), 0);
        const QByteArray before = bytes(db);
        ASSERT_FALSE(before.isEmpty());
        for (const QString& name : {db, symbolic, hard}) {
            SCOPED_TRACE(name.toStdString());
            auto& p = TestSupport::Prompts();
            p.shown.clear();
            Activate(scene.front);
            switch (c.writer) {
            case Writer::Csv:
                p.ChooseFile(name);
                qobject_cast<ListWindow*>(scene.front.data())->SaveCSV();
                break;
            case Writer::NewDatabase:
                p.ChooseFile(name);
                EXPECT_EQ(scene.app->CreateNewDB(), QString());
                break;
            default:
                p.PrintToPdf(name);
                MenuCommands::Invoke(QStringLiteral("FilePrint"));
                break;
            }
            EXPECT_EQ(p.PendingAnswers(), 0u);
            EXPECT_EQ(p.Messages(), QStringList{QStringLiteral("\"%1\" is open in a window. Close that window first, "
                                                               "or choose another name.")
                                                    .arg(QFileInfo(name).fileName())});
            EXPECT_TRUE(bytes(db) == before);
            EXPECT_TRUE(QFileInfo(symbolic).isSymLink());
            EXPECT_TRUE(bytes(hard) == before);
        }
        // The names the engine looks for the database's logs under, directly and
        // through the link.
        for (const QString& log : {db + QStringLiteral("-journal"), db + QStringLiteral("-wal"),
                                   symbolic + QStringLiteral("-journal")}) {
            SCOPED_TRACE(log.toStdString());
            auto& p = TestSupport::Prompts();
            p.shown.clear();
            Activate(scene.front);
            if (c.writer == Writer::Csv) {
                p.ChooseFile(log);
                qobject_cast<ListWindow*>(scene.front.data())->SaveCSV();
            } else if (c.writer == Writer::NewDatabase) {
                p.ChooseFile(log);
                EXPECT_EQ(scene.app->CreateNewDB(), QString());
            } else {
                p.PrintToPdf(log);
                MenuCommands::Invoke(QStringLiteral("FilePrint"));
            }
            EXPECT_EQ(p.PendingAnswers(), 0u);
            EXPECT_EQ(p.Messages(), QStringList{QStringLiteral("\"%1\" is the name of a log file of a database open "
                                                               "in a window. Close that window first, or choose "
                                                               "another name.")
                                                    .arg(QFileInfo(log).fileName())});
            EXPECT_FALSE(QFileInfo::exists(log));
            EXPECT_TRUE(bytes(db) == before);
        }
        EXPECT_TRUE(scene.main->db->IsOpen());
    }
}

namespace {

// Clipboard content without text that tells whether anything read past the
// question whether it holds text, as Qt's own paste does: an empty clipboard of
// the X server crashes right there.
class NoTextOnClipboard : public QMimeData {
public:
    explicit NoTextOnClipboard(int* reads) : reads_(reads) {}
    bool hasFormat(const QString&) const override { return false; }
    QStringList formats() const override
    {
        ++*reads_;
        return {};
    }

protected:
    QVariant retrieveData(const QString&, QMetaType) const override
    {
        ++*reads_;
        return {};
    }

private:
    int* reads_;
};

} // namespace

// With no text on the clipboard, no paste into a text box reaches Qt's paste,
// from a key, a mouse button or the menu, and Edit > Paste is grey, also after a
// shortcut's pass with the menu open. With text there, each pastes it.
TEST(PasteWithoutText, NoRouteReachesQtsPasteAndEditPasteIsGrey)
{
    Scene scene(Kind::FoilEditor);
    ASSERT_TRUE(scene.foilEditor);
    const QList<QPlainTextEdit*> boxes = scene.foilEditor->findChildren<QPlainTextEdit*>();
    ASSERT_FALSE(boxes.isEmpty()); // the comments
    MenuBar* bar = MenuBar::ModelOf(scene.foilEditor);
    ASSERT_NE(bar, nullptr);
    MenuItem* paste = bar->FindItem(QStringLiteral("EditPaste"));
    ASSERT_NE(paste, nullptr);
    bool withText = false;
    struct Route {
        const char* what;
        std::function<void(QPlainTextEdit*)> run;
    };
    const Route routes[] = {
        {"Ctrl+V", [](QPlainTextEdit* box) { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [](QPlainTextEdit* box) { QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"middle click", [](QPlainTextEdit* box) { QTest::mouseClick(box->viewport(), Qt::MiddleButton); }},
        {"Edit > Paste",
         [&](QPlainTextEdit* box) {
             openMenu(scene.foilEditor, "EditMenu");
             EXPECT_EQ(paste->Enabled(), withText);
             // Ctrl+A with the menu open runs a shortcut's pass.
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             EXPECT_EQ(paste->Enabled(), withText);
             MenuCommands::Invoke(QStringLiteral("EditPaste"));
         }},
    };
    for (QPlainTextEdit* box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        Activate(scene.foilEditor);
        for (const Route& route : routes) {
            SCOPED_TRACE(route.what);
            int reads = 0;
            box->setFocus();
            box->setPlainText(QStringLiteral("kept"));
            box->moveCursor(QTextCursor::End);
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->setMimeData(new NoTextOnClipboard(&reads));
            if (clipboard->supportsSelection())
                clipboard->setMimeData(new NoTextOnClipboard(&reads), QClipboard::Selection);
            withText = false;
            route.run(box);
            EXPECT_EQ(reads, 0);
            EXPECT_EQ(box->toPlainText(), QStringLiteral("kept"));

            // Text there: the route pastes it (a middle click pastes the selection,
            // which this platform may not have).
            if (std::string(route.what) == "middle click" && !clipboard->supportsSelection())
                continue;
            clipboard->setText(kPasted);
            if (clipboard->supportsSelection())
                clipboard->setText(kPasted, QClipboard::Selection);
            withText = true;
            box->moveCursor(QTextCursor::End);
            route.run(box);
            EXPECT_TRUE(box->toPlainText().contains(kPasted)) << box->toPlainText().toStdString();
        }
    }
}
