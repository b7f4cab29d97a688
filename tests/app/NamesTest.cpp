// A name is one line wherever it shows, read in the order typed and with nothing
// unseen: a control or format character stored with it by an older file, or pasted
// into a Name box, is a blank. A long airfoil name under the
// main window's picture keeps its start and end.
#include "EditorScene.h"
#include "airfoileditor/PolarDiagram.h"
#include "charts/MyCombo.h"
#include "platform/MenuBar.h"
#include "platform/MenuItem.h"
#include "platform/NumberFit.h"
#include "platform/RecordingGraphics.h"
#include "propeditor/PropDiagram.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using EditorScene::Launch;

namespace {

bool oneLine(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
               || c.category() == QChar::Separator_Paragraph || c.category() == QChar::Other_Format;
    });
}

QStringList windowMenu(const Launch& s)
{
    QStringList entries;
    MenuItem* menu = s.app->MenuBar()->Child(QStringLiteral("WindowMenu"));
    for (int i = 0; menu && i < menu->Count(); ++i)
        entries << menu->Item(i)->Text();
    return entries;
}

// Where the names show, as the texts shown there.
struct Place {
    const char* what;
    bool propeller, airfoil; // whose names show there
    std::function<QStringList(Launch&)> texts;
};

const Place kPlaces[] = {
    {"the main window's propeller list", true, false,
     [](Launch& s) { return QStringList(s.main->PopupProp->itemText(s.main->PopupProp->findData(s.ids.tenBySix))); }},
    {"the main window's airfoil label", false, true, [](Launch& s) { return QStringList(s.main->StaticText1->text()); }},
    {"the propeller editor's name box and list", true, false,
     [](Launch& s) {
         PropDialog* e = s.OpenProps();
         return e ? QStringList{e->Combo->currentText(), e->Combo->itemText(e->Combo->findData(s.ids.tenBySix))}
                  : QStringList();
     }},
    {"the propeller editor's airfoil list", false, true,
     [](Launch& s) {
         PropDialog* e = s.OpenProps();
         return e ? QStringList(e->PopupProfile->itemText(e->PopupProfile->findData(s.ids.clarkY))) : QStringList();
     }},
    {"the airfoil editor's name box and list", false, true,
     [](Launch& s) {
         ProfDialog* e = s.OpenFoils();
         return e ? QStringList{e->Combo->currentText(), e->Combo->itemText(e->Combo->findData(s.ids.clarkY))}
                  : QStringList();
     }},
    {"the Window menu", true, true,
     [](Launch& s) {
         s.main->BevelButton1->click(); // a result table
         if (PropDialog* e = s.OpenProps())
             e->Canv_DoubleClick(0, 0);
         if (ProfDialog* e = s.OpenFoils())
             e->Canv_DoubleClick(0, 0);
         return windowMenu(s);
     }},
    {"the printout", true, true,
     [](Launch& s) {
         RecordingGraphics g(640, 480);
         s.main->DrawPrintout(g);
         QStringList texts;
         for (const auto& op : g.OpsOf(RecordingGraphics::Kind::String))
             texts << op.text;
         return texts;
     }},
};

} // namespace

TEST(Names, AControlCharacterStoredWithANameShowsAsABlankEverywhere)
{
    struct Names {
        const char* what;
        QString prop, foil;        // as an older file holds them
        QString propShown, foilShown;
    };
    const Names names[] = {
        {"a tab", QStringLiteral("APC\t10x6"), QStringLiteral("Clark\tY"), QStringLiteral("APC 10x6"),
         QStringLiteral("Clark Y")},
        {"line ends", QStringLiteral("10x6\r\nB"), QStringLiteral("Clark\nY"), QStringLiteral("10x6  B"),
         QStringLiteral("Clark Y")},
        {"separators", QStringLiteral("10x6\u2028B\x01"), QStringLiteral("Clark\u2029Y"), QStringLiteral("10x6 B "),
         QStringLiteral("Clark Y")},
        {"a right-to-left override and a zero-width blank", QStringLiteral("10x6\u202E B"),
         QStringLiteral("Clark\u200BY\u2067"), QStringLiteral("10x6  B"), QStringLiteral("Clark Y ")},
    };
    for (const Names& n : names) {
        for (const Place& place : kPlaces) {
            SCOPED_TRACE(std::string(n.what) + " in " + place.what);
            Launch scene(n.prop, n.foil);
            ASSERT_TRUE(scene.main);
            const QStringList texts = place.texts(scene);
            ASSERT_FALSE(texts.isEmpty());
            for (const QString& text : texts)
                EXPECT_TRUE(oneLine(text)) << text.toStdString();
            const QString all = texts.join(QLatin1Char('|'));
            if (place.propeller) {
                EXPECT_TRUE(all.contains(n.propShown)) << all.toStdString();
            }
            if (place.airfoil) {
                EXPECT_TRUE(all.contains(n.foilShown)) << all.toStdString();
            }
        }
    }
}

// Pasted into either editor's Name box, a tab or a format character becomes a
// blank in the name.
TEST(Names, APastedTabIsABlankInTheName)
{
    Launch scene;
    ASSERT_TRUE(scene.main);
    PropDialog* props = scene.OpenProps();
    ProfDialog* foils = scene.OpenFoils();
    ASSERT_TRUE(props && foils);
    QGuiApplication::clipboard()->setText(QStringLiteral("APC\t10x6\n"));
    props->Combo->lineEdit()->selectAll();
    props->Combo->lineEdit()->paste();
    EXPECT_EQ(props->Combo->currentText(), QStringLiteral("APC 10x6 "));
    EXPECT_EQ(props->prop->name, QStringLiteral("APC 10x6 "));
    QGuiApplication::clipboard()->setText(QStringLiteral("Clark\tY"));
    foils->Combo->lineEdit()->selectAll();
    foils->Combo->lineEdit()->paste();
    EXPECT_EQ(foils->prof->name, QStringLiteral("Clark Y"));
    // The same for the characters that reorder text or hide.
    QGuiApplication::clipboard()->setText(QStringLiteral("\u202E10x6\u200B B"));
    props->Combo->lineEdit()->selectAll();
    props->Combo->lineEdit()->paste();
    EXPECT_EQ(props->prop->name, QStringLiteral(" 10x6  B"));
    QGuiApplication::clipboard()->setText(QStringLiteral("Clark\uFEFFY\u200F"));
    foils->Combo->lineEdit()->selectAll();
    foils->Combo->lineEdit()->paste();
    EXPECT_EQ(foils->prof->name, QStringLiteral("Clark Y "));
}

// The label under the main window's airfoil picture shortens a long name in its
// middle, as the lists do: the start that tells it from others stays.
TEST(Names, ALongAirfoilNameUnderThePictureKeepsItsStartAndEnd)
{
    const QString longName =
        QStringLiteral("Eppler E387 as modified for low Reynolds numbers with a thinner trailing edge, v2");
    {
        // A short name shows whole.
        const Launch shortOne;
        ASSERT_TRUE(shortOne.main);
        EXPECT_EQ(NumberFit::ShownText(shortOne.main->StaticText1), QStringLiteral("Clark Y"));
    }
    Launch scene(QStringLiteral("10x6"), longName);
    ASSERT_TRUE(scene.main);
    QLabel* label = scene.main->StaticText1;
    EXPECT_EQ(label->text(), longName);
    const QString shown = NumberFit::ShownText(label);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Eppler"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("v2"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    // What is painted is that text.
    QStringList painted;
    for (const auto& t : TestSupport::PaintedTexts(label))
        painted << t.text;
    EXPECT_EQ(painted, QStringList(shown));
}
