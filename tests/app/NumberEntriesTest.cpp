// Every number entry of the program takes its whole text or refuses it, naming the
// entry; a decimal comma is the decimal point, and a whole number refuses a
// fraction. A refused text is neither stored nor computed as its leading number.
#include "EditorScene.h"
#include "app/Preferences.h"
#include "model/ClassDB.h"
#include "model/ClassPolare.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/Globals.h"
#include "platform/NumberText.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <span>
#include <gtest/gtest.h>
#include <optional>

using EditorScene::Launch;
using EditorScene::TypeInto;

namespace {

// Asked before a save overwrites a stored record. SavingPrompts answers it, and the test drops it
// from what was said, so only refusal messages are compared.
const QString kModify = QStringLiteral("Do you really want to modify this database entry?");

// Records what is said, and answers Yes where a save asks before it writes.
class SavingPrompts : public ScriptedPrompts {
public:
    // Logs every message dialog. The modify question gets the Alternate button so the save goes
    // ahead, and any other message gets its escape button, as a user dismissing a refusal would.
    MessageDialogSpec::Button ShowMessageDialog(const MessageDialogSpec& spec) override
    {
        shown.push_back({Kind::MessageDialog, spec.message, spec.explanation, {}, spec, {}});
        return spec.message == kModify ? MessageDialogSpec::Button::Alternate : spec.escapeButton;
    }
};

// The stored records as the file holds them.
struct Stored {
    // Declared before prop and prof, which both take &db; members are built in declaration order,
    // so db exists when they are.
    ClassDB db;
    ClassProp prop{&db};
    ClassProfile prof{&db};
    // Opens a second handle on the scene's database file and loads the same propeller and airfoil
    // records by id, so values are read as saved, not as held in memory.
    explicit Stored(const Launch& s)
    {
        db.OpenDB(s.Path());
        prop.DB2Prop(s.ids.tenBySix);
        prof.DB2Profil(s.ids.clarkY);
    }
    // Closes the file, so a temporary Stored keeps it open only for one read.
    ~Stored() { db.CloseDB(); }
};

// One entry: typing a text into it and confirming it as a user does (an editor's
// entry is then saved from the menu); the value it holds in memory, and as stored.
struct Entry {
    const char* name;
    // Types text in as a user would, confirms it, and saves where the entry belongs to an editor.
    std::function<void(Launch&, const QString& text)> enter;
    std::function<double(const Launch&)> held;
    // Null for entries that are not saved to the record (chord factor, air density); the test then
    // skips the stored check.
    std::function<double(const Stored&)> stored;
    // The value both held and stored must keep when the text is refused.
    double before;
};

// index selects an EditF field: kEntries uses 0 diameter, 1 blades, 5 chord at 50%, 14 blade angle
// at 50%, 20 chord factor, 21 blade angle adjust. Return confirms the field, then the File Save
// action writes the record.
void propField(Launch& s, int index, const QString& text)
{
    PropDialog* e = s.OpenProps();
    ASSERT_TRUE(e);
    TypeInto(e->EditF[std::size_t(index)], text);
    QTest::keyClick(e->EditF[std::size_t(index)], Qt::Key_Return);
    e->_FileSave_Action();
}

// Confirms by leaving the field with Tab, unlike the propeller editor's Return, then saves.
void foilField(Launch& s, int index, const QString& text)
{
    ProfDialog* e = s.OpenFoils();
    ASSERT_TRUE(e);
    TypeInto(e->Field(index), text);
    QTest::keyClick(e->Field(index), Qt::Key_Tab);
    e->_FileSave_Action();
}

// Reads the seventh point's ca from the first polar. Any other point count, as when Add was never
// done, gives -1, which is also this entry's before value.
double addedCa(const ClassProfile& prof)
{
    const ClassPolare* polar = prof.Polare[0].get();
    return polar && polar->n_points == 7 ? polar->ca[6] : -1;
}

const Entry kEntries[] = {
    {"diameter", [](Launch& s, const QString& t) { propField(s, 0, t); },
     [](const Launch& s) { return s.main->prop->Dia; }, [](const Stored& d) { return d.prop.Dia; }, 254},
    {"blades", [](Launch& s, const QString& t) { propField(s, 1, t); },
     [](const Launch& s) { return double(s.main->prop->Blattzahl); },
     [](const Stored& d) { return double(d.prop.Blattzahl); }, 2},
    {"chord at 50%", [](Launch& s, const QString& t) { propField(s, 5, t); },
     [](const Launch& s) { return s.main->prop->t[5]; }, [](const Stored& d) { return d.prop.t[5]; }, 12.7},
    {"blade angle at 50%", [](Launch& s, const QString& t) { propField(s, 14, t); },
     [](const Launch& s) { return s.main->prop->beta_u[5]; }, [](const Stored& d) { return d.prop.beta_u[5]; }, 30},
    {"chord factor", [](Launch& s, const QString& t) { propField(s, 20, t); },
     [](const Launch& s) { return s.main->prop->tf; }, nullptr, 1}, // not stored
    {"blade angle adjust", [](Launch& s, const QString& t) { propField(s, 21, t); },
     [](const Launch& s) { return s.main->prop->tau; }, [](const Stored& d) { return d.prop.tau; }, 0},
    {"delta beta", [](Launch& s, const QString& t) { foilField(s, 0, t); },
     [](const Launch& s) { return s.foils->prof->delta_beta; }, [](const Stored& d) { return d.prof.delta_beta; }, 1.5},
    {"Re number", [](Launch& s, const QString& t) { foilField(s, 2, t); },
     [](const Launch& s) { return s.foils->prof->re[0]; }, [](const Stored& d) { return d.prof.re[0]; }, 100000},
    {"ca of point 2",
     [](Launch& s, const QString& t) {
         ProfDialog* e = s.OpenFoils();
         ASSERT_TRUE(e);
         // Sets the cell text directly, then calls the change handler the table's edit would
         // trigger.
         e->box->item(1, 0)->setText(t);
         e->box_CellTextChange(1, 0);
         e->_FileSave_Action();
     },
     [](const Launch& s) { return s.foils->prof->Polare[0]->ca[1]; },
     [](const Stored& d) { return d.prof.Polare[0]->ca[1]; }, 0.1},
    {"ca of a point added",
     [](Launch& s, const QString& t) {
         ProfDialog* e = s.OpenFoils();
         ASSERT_TRUE(e);
         TypeInto(e->Field(3), t);
         TypeInto(e->Field(4), QStringLiteral("0.02"));
         TypeInto(e->Field(5), QStringLiteral("20"));
         // Add is enabled exactly when the ca text is numeric. For "0.7x" or "" it stays grey, the
         // click does nothing and nothing is said.
         EXPECT_EQ(e->PushAdd->isEnabled(), NumberText::IsNumeric(t));
         e->PushAdd->click();
         e->_FileSave_Action();
     },
     [](const Launch& s) { return addedCa(*s.foils->prof); }, [](const Stored& d) { return addedCa(d.prof); }, -1},
    {"rpm",
     [](Launch& s, const QString& t) {
         // rpm lives on the main window and is not saved through an editor; its stored value is
         // the record's lastrpm.
         TypeInto(s.main->EditF_n, t);
         QTest::keyClick(s.main->EditF_n, Qt::Key_Return);
     },
     [](const Launch& s) { return double(s.main->results.rpm); },
     [](const Stored& d) { return double(d.prop.lastrpm); }, 8000},
    {"air density",
     [](Launch& s, const QString& t) {
         s.app->_FilePreferences_Action();
         // The value is read back through Globals::FromPrefs and NumberText::Val, not from the
         // field.
         QLineEdit* rho = Preferences::Instance()->EditF_rho;
         rho->setText(t); // past the field's mask, as a stored text of another shape comes
         QTest::keyClick(rho, Qt::Key_Return);
     },
     [](const Launch&) { return NumberText::Val(Globals::FromPrefs(QStringLiteral("rho"))); }, nullptr, 1.225},
};

} // namespace

TEST(NumberEntries, EachEntryTakesItsWholeTextOrRefusesIt)
{
    struct Case {
        const char* entry;
        const char* text;
        // When empty, the expected value is the entry's before.
        std::optional<double> taken; // none: refused
        const char* said;            // what a refused text is told by: the entry, or Save
    };
    const std::nullopt_t refused = std::nullopt;
    const char* const noDiameter = "The propeller was not saved: the diameter needs a number above 0.";
    const char* const noBlades = "The propeller was not saved: the number of blades needs a whole number from 1 to 2147483647.";
    const char* const noRpm = "The speed of rotation needs a whole number above 0.";
    // For example, "260,5" is taken as 260.5 because the comma is the decimal point. "3,0" gives 3
    // blades, while "2.6" is refused as a fraction and "99999999999" as too large for the blade
    // count.
    const Case cases[] = {
        {"diameter", "260", 260, nullptr},
        {"diameter", "260,5", 260.5, nullptr},
        {"diameter", "260abc", refused, noDiameter},
        {"diameter", "", refused, noDiameter},
        {"blades", "3", 3, nullptr},
        {"blades", "3,0", 3, nullptr},
        {"blades", "3abc", refused, noBlades},
        {"blades", "2.6", refused, noBlades},
        {"blades", "99999999999", refused, noBlades},
        {"blades", "", refused, noBlades},
        {"chord at 50%", "20,5", 20.5, nullptr},
        {"chord at 50%", "20mm", refused, "The propeller was not saved: the chord at 50% needs a number."},
        {"chord at 50%", "", refused, "The propeller was not saved: the chord at 50% needs a number."},
        {"blade angle at 50%", "30,5", 30.5, nullptr},
        {"blade angle at 50%", "31°", refused, "The propeller was not saved: the blade angle at 50% needs a number."},
        {"chord factor", "1,1", 1.1, nullptr},
        {"chord factor", "1,1x", refused, "The propeller was not saved: the chord factor needs a number above 0."},
        {"chord factor", "", refused, "The propeller was not saved: the chord factor needs a number above 0."},
        {"blade angle adjust", "2", 2, nullptr},
        {"blade angle adjust", "1,5", 1.5, nullptr},
        {"blade angle adjust", "2abc", refused, "The propeller was not saved: the blade angle adjust needs a number."},
        {"blade angle adjust", "", refused, "The propeller was not saved: the blade angle adjust needs a number."},
        {"delta beta", "2,25", 2.25, nullptr},
        {"delta beta", "2abc", refused, "The delta beta value needs a number"},
        {"delta beta", "", refused, "Please enter the delta beta value"},
        {"Re number", "150000,5", 150000.5, nullptr},
        {"Re number", "150000x", refused, "Polar 1 of 2 needs a Re number above 0"},
        {"Re number", "", refused, "Polar 1 of 2 needs a Re number above 0"},
        {"ca of point 2", "0.15", 0.15, nullptr},
        {"ca of point 2", "0,15", 0.15, nullptr},
        {"ca of point 2", "abc", refused, "The ca of point 2 in polar 1 of 2 needs a number"},
        {"ca of point 2", "", refused, "The ca of point 2 in polar 1 of 2 needs a number"},
        {"ca of a point added", "0,7", 0.7, nullptr},
        {"ca of a point added", "0.7x", refused, nullptr}, // Add stays grey
        {"ca of a point added", "", refused, nullptr},
        {"rpm", "9000", 9000, nullptr},
        {"rpm", "9000,0", 9000, nullptr},
        {"rpm", "9000rpm", refused, noRpm},
        {"rpm", "9000.5", refused, noRpm},
        {"rpm", "", refused, nullptr}, // shows the speed in use again
        {"air density", "1,3", 1.3, nullptr},
        {"air density", "1.3x", refused, "The air density needs a number above 0."},
        {"air density", "", refused, nullptr}, // shows the density in use again
    };
    // Each case builds a fresh Launch, so a value taken in one case never becomes the before value
    // of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " \"" + c.text + "\"");
        const Entry* entry = nullptr;
        for (const Entry& e : kEntries)
            if (QLatin1String(e.name) == QLatin1String(c.entry))
                entry = &e;
        ASSERT_TRUE(entry);
        Launch scene;
        ASSERT_TRUE(scene.main);
        // The raw pointer stays usable after Install takes ownership, so the messages can be read.
        // They are read before the earlier prompts are installed again.
        auto* prompts = new SavingPrompts;
        std::unique_ptr<Prompts> running = Prompts::Install(std::unique_ptr<Prompts>(prompts));
        entry->enter(scene, QString::fromUtf8(c.text));
        QStringList said = prompts->Messages();
        Prompts::Install(std::move(running));
        said.removeAll(kModify);
        // At most one message is expected; a null said means nothing may be said.
        EXPECT_EQ(said, c.said ? QStringList(QString::fromUtf8(c.said)) : QStringList());
        const double expected = c.taken.value_or(entry->before);
        EXPECT_DOUBLE_EQ(entry->held(scene), expected);
        if (entry->stored) {
            // A temporary Stored reopens the file after the save, so this checks what was written,
            // not the record in memory.
            EXPECT_DOUBLE_EQ(entry->stored(Stored(scene)), expected);
        }
    }
}

// An entry without the focus that holds a number too wide for it, taken or
// refused, shows a form of it that fits, drawn within the field: never the
// ellipsis alone, nor a first digit alone cut short ("9…e+10").
TEST(NumberEntries, AnUnfocusedEntryShowsAFormThatFitsNotTheEllipsisAlone)
{
    // index selects a field in whichever editor the pass opens.
    struct Case {
        const char* entry;
        int index;          // in the propeller editor's fields, or the airfoil editor's
        const char* text;
        const char* shown;
        // Typed at chord factor 1, then this chord factor: the chord shown is the one in use.
        const char* factor = nullptr;
    };
    // Each expected form is what the unfocused field paints. Some fields expect "1e11" and others
    // "1e+11" for the same typed text.
    const Case propCases[] = {
        {"diameter", 0, "99999999999", "1e11"},     {"diameter", 0, "1e400", "1e400"},
        {"blades", 1, "99999999999", "1e11"},       {"blades", 1, "1e400", "1e400"},
        {"chord factor", 20, "99999999999", "1e11"}, {"chord factor", 20, "1e400", "1e400"},
        {"chord at 50%", 5, "99999999999", "1e+11"}, {"chord at 50%", 5, "999999999999999999999", "1e+21"},
        {"chord at 50%", 5, "-99999999999", "-1e+11"}, {"chord at 50%", 5, "1e400", "1e400"},
        {"blade angle at 50%", 14, "99999999999", "1e+11"},
        {"chord at 50% in use", 5, "99999999999", "1e+21", "9999999999"},
    };
    const Case foilCases[] = {
        {"delta beta", 0, "99999999999", "1e11"},          {"delta beta", 0, "1e400", "1e400"},
        {"Re number", 2, "99999999999", "1e+11"}, {"Re number", 2, "999999999999999999999", "1e+21"},
        {"Re number", 2, "1e400", "1e400"},
        {"ca of a point", 3, "99999999999", "1e+11"}, {"alpha of a point", 5, "-99999999999", "-1e+11"},
    };
    // One pass per editor, each with its own scene.
    for (const bool props : {true, false}) {
        Launch scene;
        ASSERT_TRUE(scene.main);
        if (props) {
            ASSERT_TRUE(scene.OpenProps());
        } else {
            ASSERT_TRUE(scene.OpenFoils());
        }
        QWidget* editor = props ? static_cast<QWidget*>(scene.props) : scene.foils;
        // Focus and Tab only move inside an active window; the wait allows up to 2000 ms.
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor, 2000));
        for (const Case& c : props ? std::span<const Case>(propCases) : std::span<const Case>(foilCases)) {
            SCOPED_TRACE(std::string(c.entry) + " \"" + c.text + "\"");
            QLineEdit* field = props ? static_cast<QLineEdit*>(scene.props->EditF[std::size_t(c.index)])
                                     : scene.foils->Field(c.index);
            // Sets chord factor 1 first, so the chord typed next is in use at that factor. The
            // factor 9999999999 then makes the chord in use about 1e11 × 1e10 ≈ 1e21, which is why
            // "1e+21" is expected.
            if (c.factor) {
                TypeInto(scene.props->EditF[20], QStringLiteral("1"));
                QTest::keyClick(scene.props->EditF[20], Qt::Key_Tab);
            }
            field->setFocus();
            TypeInto(field, QString::fromLatin1(c.text));
            QTest::keyClick(field, Qt::Key_Tab);
            if (c.factor) {
                TypeInto(scene.props->EditF[20], QString::fromLatin1(c.factor));
                QTest::keyClick(scene.props->EditF[20], Qt::Key_Tab);
            }
            // The fitted form is painted only while the field lacks focus.
            ASSERT_FALSE(field->hasFocus());
            // With a factor change the field shows the chord in use, not the typed text, so the
            // text check is skipped.
            if (!c.factor)
                EXPECT_EQ(field->text(), QString::fromLatin1(c.text));
            // Exactly one text must be painted, lying within one pixel of each side of the field.
            const auto painted = TestSupport::PaintedTexts(field);
            ASSERT_EQ(painted.size(), 1u);
            EXPECT_EQ(painted[0].text, QString::fromUtf8(c.shown));
            EXPECT_GE(painted[0].at.x(), 1);
            EXPECT_LE(painted[0].at.x() + painted[0].width, field->width() - 1);
        }
    }
}
