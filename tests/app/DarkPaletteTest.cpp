// The windows under a dark desktop palette (light text on dark window colours, as
// dark colour schemes hand it): every text stays readable against what is really
// drawn behind it, and what follows the desktop keeps following it.
#include "AppTestSupport.h"
#include "EditorScene.h"
#include "TestSupport.h"
#include "app/IntroWindow.h"
#include "app/Preferences.h"
#include "mainwindow/ListWindow.h"
#include "platform/QtPrompts.h"
#include "propeditor/PropDiagram.h"
#include "airfoileditor/PolarDiagram.h"
#include "charts/LittleArrows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Close to what dark colour schemes of the desktops hand a program.
QPalette darkPalette()
{
    QPalette p(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xec));
    p.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    p.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Text, QColor(0xff, 0xff, 0xff));
    p.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xec));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x26, 0x26, 0x26));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x8e));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x91, 0x91, 0x91));
    return p;
}

// The desktop's palette for as long as it lives; the one before comes back after.
class DarkDesktop {
public:
    DarkDesktop()
        : before_(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~DarkDesktop() { QApplication::setPalette(before_); }
    const QPalette palette = darkPalette();

private:
    QPalette before_;
};

double luminance(QColor c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Where a widget draws its text, in its own coordinates.
QRect textArea(QWidget* w)
{
    if (auto* box = qobject_cast<QCheckBox*>(w); box || qobject_cast<QRadioButton*>(w)) {
        auto* button = static_cast<QAbstractButton*>(w);
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        return w->style()->subElementRect(box ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt,
                                          w);
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        opt.textAlignment = group->alignment();
        return w->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, w);
    }
    return static_cast<QLabel*>(w)->contentsRect();
}

// The colour that covers most of area: a picture behind a text is not one colour.
QColor mostOf(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

struct SeenText {
    QString name, text;
    double contrast = 0;
    QString colours; // text on what is behind it
};

// Every visible label, check box, radio button and group box title of window: the
// colour its text is drawn in (active window or not) against the colour drawn
// behind it, read from the pixels of the window as shown without the text.
std::vector<SeenText> textsOf(QWidget* window)
{
    std::vector<SeenText> seen;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool hasText = qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)
                             || qobject_cast<QGroupBox*>(w);
        if (!hasText || !w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
            continue;
        const QRect area = textArea(w).translated(w->mapTo(window, QPoint(0, 0)));
        w->hide();
        const QColor behind = mostOf(window->grab().toImage(), area);
        w->show();
        double worst = 1e9;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor ink = w->palette().color(w->isEnabled() ? group : QPalette::Disabled, w->foregroundRole());
            worst = std::min(worst, contrast(ink, behind));
        }
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else
            text = static_cast<QGroupBox*>(w)->title();
        seen.push_back({w->objectName(), text, worst,
                        w->palette().color(w->foregroundRole()).name() + QStringLiteral(" on ") + behind.name()});
    }
    return seen;
}

// With HARNVELD_SCREENSHOT_DIR set, each window is saved there as a PNG for a look.
void expectReadable(QWidget* window, const char* name, std::size_t atLeast)
{
    ASSERT_NE(window, nullptr);
    window->show();
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("HARNVELD_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window->grab().save(QDir(dir).filePath(QStringLiteral("dark %1.png").arg(QString::fromLatin1(name))));
    const std::vector<SeenText> seen = textsOf(window);
    EXPECT_GE(seen.size(), atLeast);
    for (const SeenText& s : seen)
        EXPECT_GE(s.contrast, 4.5) << s.name.toStdString() << " \"" << s.text.toStdString()
                                   << "\": " << s.colours.toStdString();
}

QWidget* topLevel(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className))
            return w;
    return nullptr;
}

} // namespace

TEST(DarkPalette, EveryTextReadsAgainstWhatIsDrawnBehindIt)
{
    DarkDesktop dark;
    EditorScene::Launch scene;
    ASSERT_TRUE(scene.main);
    PropDialog* props = scene.OpenProps();
    ASSERT_NE(props, nullptr);
    // The main window's notice shows only at a chord factor other than 1.
    EditorScene::TypeInto(props->EditF[20], QStringLiteral("1.2"));
    QTest::keyClick(props->EditF[20], Qt::Key_Return);
    ASSERT_EQ(scene.main->StaticText7->text(), QStringLiteral("Chord factor 1.2"));
    props->Canv_DoubleClick(0, 0);
    ProfDialog* foils = scene.OpenFoils();
    ASSERT_NE(foils, nullptr);
    foils->Canv_DoubleClick(0, 0);
    IntroWindow* intro = WindowBase::Create<IntroWindow>();
    intro->show();

    struct Row {
        const char* window;
        std::function<QWidget*()> find;
        std::size_t texts;
    };
    const Row rows[] = {
        {"main window", [&] { return scene.main.data(); }, 7},
        {"propeller editor", [&] { return props; }, 18},
        {"propeller diagram", [&] { return props->propdgm.data(); }, 1},
        {"airfoil editor", [&] { return foils; }, 5},
        {"polar diagram", [&] { return foils->poldgm.data(); }, 1},
        {"preferences", [] { return Preferences::Instance(); }, 10},
        {"intro", [&] { return intro; }, 4},
        {"about",
         [&]() -> QWidget* {
             scene.app->_AppleAboutHarnveld_Action();
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (w != intro && w->isVisible() && qobject_cast<IntroWindow*>(w))
                     return w;
             return nullptr;
         },
         5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.window);
        expectReadable(row.find(), row.window, row.texts);
    }
}

// Fields, lists, buttons, the result table and the dialogs are the desktop's own:
// they keep its colours, dark here, on every window.
TEST(DarkPalette, FieldsTablesButtonsAndDialogsKeepTheDesktopColours)
{
    DarkDesktop dark;
    EditorScene::Launch scene;
    ASSERT_TRUE(scene.main);
    PropDialog* props = scene.OpenProps();
    ProfDialog* foils = scene.OpenFoils();
    ASSERT_NE(props, nullptr);
    ASSERT_NE(foils, nullptr);
    scene.main->BevelButton1_Action();
    auto* table = qobject_cast<ListWindow*>(topLevel("ListWindow"));
    ASSERT_NE(table, nullptr);

    struct Row {
        const char* what;
        QWidget* widget;
        QPalette::ColorRole surface, text;
    };
    const Row rows[] = {
        {"rpm field", scene.main->EditF_n, QPalette::Base, QPalette::Text},
        {"propeller list", scene.main->PopupProp, QPalette::Button, QPalette::ButtonText},
        {"result table button", scene.main->BevelButton1, QPalette::Button, QPalette::ButtonText},
        {"blades field", props->EditF[1], QPalette::Base, QPalette::Text},
        {"chord factor field", props->EditF[20], QPalette::Base, QPalette::Text},
        {"airfoil field", foils->EditF[0]->LineField(), QPalette::Base, QPalette::Text},
        {"polar points", foils->box, QPalette::Base, QPalette::Text},
        {"result table", table->box, QPalette::Base, QPalette::Text},
        {"result table window", table, QPalette::Window, QPalette::WindowText},
        {"preferences", Preferences::Instance(), QPalette::Window, QPalette::WindowText},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.widget, nullptr);
        EXPECT_EQ(row.widget->palette().color(row.surface), dark.palette.color(row.surface));
        EXPECT_EQ(row.widget->palette().color(row.text), dark.palette.color(row.text));
    }

    // A message box over the main window: the desktop's colours, its text readable.
    ASSERT_TRUE(AppTest::Activate(scene.main));
    QtPrompts prompts;
    bool seen = false;
    TestSupport::ModalAnswers answers({[&](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->palette().color(QPalette::Window), dark.palette.color(QPalette::Window));
        for (const SeenText& s : textsOf(box))
            EXPECT_GE(s.contrast, 4.5) << s.name.toStdString();
        box->button(QMessageBox::Ok)->click();
    }});
    prompts.MsgBox(QStringLiteral("The file could not be read."));
    EXPECT_TRUE(seen);
}

namespace {

// The contrast of a glyph on its button: the pixel of area (inside the button's
// frame) that stands out most against the colour covering most of the area.
double glyphContrast(const QImage& image, const QRect& area)
{
    const QRect inside = area.adjusted(2, 2, -2, -2).intersected(image.rect());
    const QColor behind = mostOf(image, inside);
    double most = 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            most = std::max(most, contrast(image.pixelColor(x, y), behind));
    return most;
}

// The arrow buttons of a scroll bar, in its own coordinates.
std::vector<QRect> scrollArrows(QScrollBar* bar)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.subControls = QStyle::SC_All;
    std::vector<QRect> arrows;
    for (QStyle::SubControl sc : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine})
        arrows.push_back(bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, bar));
    return arrows;
}

} // namespace

// The arrows of the chord factor, the blade angle adjustment and the polars, and
// the arrows of the scroll bars of the comments and the point table, are the
// desktop's controls on the light surface: their glyphs keep the desktop's colours
// and stand out on their buttons, under a dark palette as under the default one.
TEST(DarkPalette, TheDesktopsControlsKeepTheirGlyphsReadable)
{
    for (const bool darkDesktop : {true, false}) {
        SCOPED_TRACE(darkDesktop ? "dark palette" : "default palette");
        std::optional<DarkDesktop> dark;
        if (darkDesktop)
            dark.emplace();
        EditorScene::Launch scene;
        PropDialog* props = scene.OpenProps();
        ProfDialog* foils = scene.OpenFoils();
        ASSERT_NE(props, nullptr);
        ASSERT_NE(foils, nullptr);
        // Comments and points enough for both scroll bars.
        foils->EditF[1]->SetText(QStringList(12, QStringLiteral("A remark")).join(QLatin1Char('\n')));
        for (int i = 0; i < 8; ++i) {
            for (int k : {3, 4, 5})
                EditorScene::TypeInto(foils->EditF[std::size_t(k)]->LineField(), QString::number(10 + i));
            QTest::mouseClick(foils->PushAdd, Qt::LeftButton);
        }
        props->show();
        foils->show();
        QApplication::processEvents();

        struct Glyph {
            QString what;
            QWidget* widget;
            QRect area;
        };
        std::vector<Glyph> glyphs;
        for (LittleArrows* arrows : {static_cast<LittleArrows*>(props->UpDown[0]), static_cast<LittleArrows*>(props->UpDown[1]),
                                     foils->LittleArrows1})
            for (QToolButton* b : {arrows->UpButton(), arrows->DownButton()})
                if (b->isEnabled())
                    glyphs.push_back({arrows->objectName() + QLatin1Char(' ') + b->objectName(), arrows, b->geometry()});
        const std::pair<const char*, QScrollBar*> bars[] = {{"comments", foils->EditF[1]->TextBox()->verticalScrollBar()},
                                                             {"points", foils->box->verticalScrollBar()}};
        for (const auto& [name, bar] : bars) {
            ASSERT_TRUE(bar->isVisible()) << name;
            for (const QRect& r : scrollArrows(bar))
                glyphs.push_back({QString::fromLatin1(name) + QStringLiteral(" scroll arrow"), bar, r});
        }
        ASSERT_EQ(glyphs.size(), 10u);
        for (const Glyph& g : glyphs) {
            const QImage image = g.widget->grab().toImage();
            EXPECT_GE(glyphContrast(image, g.area), 3.0) << g.what.toStdString();
        }
    }
}

// Greyed, a text on the light surface still reads under a dark palette, and looks
// greyed: read from the window's pixels, it stands out against the white behind it,
// though far less than the same text not greyed.
TEST(DarkPalette, GreyedTextsOnTheLightSurfaceStayReadable)
{
    DarkDesktop dark;
    EditorScene::Launch scene;
    PropDialog* props = scene.OpenProps();
    ASSERT_NE(props, nullptr);
    props->Canv_DoubleClick(0, 0);
    ProfDialog* foils = scene.OpenFoils();
    ASSERT_NE(foils, nullptr);
    foils->Canv_DoubleClick(0, 0);
    ASSERT_TRUE(props->propdgm && foils->poldgm);
    struct Row {
        const char* what;
        QWidget* text;
    };
    const Row rows[] = {
        {"propeller editor label", props->StaticT[1]},
        {"airfoil editor label", foils->StaticT[1]},
        {"propeller diagram check box", props->propdgm->CombinedDia},
        {"polar diagram check box", foils->poldgm->CheckPoints},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget* window = row.text->window();
        window->show();
        QApplication::processEvents();
        const QRect area = textArea(row.text).translated(row.text->mapTo(window, QPoint(0, 0)));
        auto ink = [&] {
            const QImage image = window->grab().toImage();
            EXPECT_EQ(mostOf(image, area), QColor(Qt::white));
            return glyphContrast(image, area.adjusted(-2, -2, 2, 2));
        };
        const double enabled = ink();
        row.text->setEnabled(false);
        const double greyed = ink();
        row.text->setEnabled(true);
        EXPECT_GE(greyed, 4.5);
        EXPECT_LT(greyed, 0.5 * enabled);
    }
}
