#include "WindowNews.h"

#include "MainWindow.h"
#include "airfoileditor/ProfDialog.h"
#include "charts/MyCombo.h"
#include "model/ClassDB.h"
#include "model/ClassProfile.h"
#include "model/ClassProp.h"
#include "model/DatabaseRecord.h"
#include "model/Globals.h"
#include "platform/Prompts.h"
#include "propeditor/PropDialog.h"

#include <QApplication>
#include <QWindow>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

namespace {

bool isTable(const RecordNews::Item& item, const char* table)
{
    return item.table.compare(QLatin1String(table), Qt::CaseInsensitive) == 0;
}

// Counts the news being shown, also when a handler leaves early or throws.
class ShowingNews {
public:
    explicit ShowingNews(int& count)
        : count_(count)
    {
        ++count_;
    }
    ~ShowingNews() { --count_; }
    ShowingNews(const ShowingNews&) = delete;
    ShowingNews& operator=(const ShowingNews&) = delete;

private:
    int& count_;
};

} // namespace

WindowNews::WindowNews(MainWindow& window)
    : window_(window)
{
}

WindowNews::~WindowNews()
{
    Stop();
}

void WindowNews::Listen(const QString& path)
{
    news_.Listen(path, [this](const RecordNews::Item& item) { arrived(item); });
    // Another program's save is looked for at the latest as a window of the
    // program comes to the front, before the user acts on what it shows.
    static const bool looking = [] {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* window) {
            if (window != nullptr)
                RecordNews::LookNow();
        });
        return true;
    }();
    Q_UNUSED(looking);
}

void WindowNews::Stop()
{
    news_.Stop();
}

void WindowNews::Tell(const QString& table, int32_t key, RecordNews::Change change) const
{
    news_.Tell({table, key, change});
}

// The window shows what the file holds now, except where an editor holds unsaved
// edits of the record: they stay as typed, and their save asks first. A file
// another window found replaced is read again whole here: this window's own
// connection finds the replacement as it reads, and turns read-only. Nothing is
// brought to the front: the user works in the other window. Showing it stores
// nothing: the speed of rotation this window computes with stays its own, and
// the row keeps what the other window stored.
void WindowNews::arrived(const RecordNews::Item& item)
{
    if (!window_.db || !window_.db->IsOpen())
        return;
    const ShowingNews showing(showing_);
    if (item.change == RecordNews::Change::Replaced)
        window_.ShowFileAsItStands();
    else if (item.change == RecordNews::Change::SavedElsewhere)
        otherProgramsSave();
    else if (isTable(item, "Props"))
        propellerNews(item);
    else if (isTable(item, "Profile"))
        airfoilNews(item);
}

// Shown as news of the file, with nothing of it stored meanwhile; no other window
// is told: each finds the change as it writes.
void WindowNews::FoundChanged(const QString& table, int32_t key, bool gone)
{
    if (!window_.db || !window_.db->IsOpen())
        return;
    const ShowingNews showing(showing_);
    const bool wasFound = std::exchange(fromProgram_, true);
    const RecordNews::Item item{table, key, gone ? RecordNews::Change::Deleted : RecordNews::Change::Saved};
    if (isTable(item, "Props"))
        propellerNews(item);
    else if (isTable(item, "Profile"))
        airfoilNews(item);
    fromProgram_ = wasFound;
}

void WindowNews::propellerNews(const RecordNews::Item& item)
{
    MainWindow& w = window_;
    ClassProp& prop = *w.prop;
    PropDialog* editor = w.propEditor();
    const bool shown = item.key >= 1 && item.key == prop.id;
    const bool keepEdits = shown && editor && editor->HasEdits();
    const int row = w.PopupProp->currentIndex();
    w.Prop2Popup();
    if (keepEdits) {
        // Stored again, the edits become a new propeller once the row is gone; over
        // the row the other window stored, they ask that window's question alone.
        // Another program's change leaves them those of the record read: their
        // save finds what the file then holds, and asks.
        if (!fromProgram_) {
            prop.changedElsewhere = item.change;
            if (item.change == RecordNews::Change::Deleted)
                prop.id = 0;
            else
                prop.TakeStoredPrint();
        }
    } else if (shown && item.change == RecordNews::Change::Saved) {
        // The speed of rotation is this window's own, as its field shows it.
        const int32_t rpm = prop.lastrpm;
        prop.DB2Prop(prop.id);
        prop.lastrpm = rpm;
    } else if (shown) {
        // As after a delete in the editor: the propeller before it in the list.
        const int propellers = w.PopupProp->count() - 2;
        const int next = std::min(std::max(0, row - 1), propellers - 1);
        if (next >= 0) {
            w.loadPropeller(w.PopupProp->itemData(next).toInt());
        } else {
            prop.id = 0;
            prop.name.clear();
            Globals::ToPrefs(QStringLiteral("prop"), QStringLiteral("0"));
        }
    }
    w.showListRow();
    if (editor) {
        if (!shown || keepEdits) {
            editor->ListChanged();
        } else {
            editor->ShowStored();
            // Showing a stored propeller told this window already.
            if (prop.id >= 1)
                return;
        }
    }
    if (shown && w.IsOpen && !(keepEdits && item.change == RecordNews::Change::Saved))
        w.Result2Display();
}

void WindowNews::airfoilNews(const RecordNews::Item& item)
{
    MainWindow& w = window_;
    if (PropDialog* editor = w.propEditor()) {
        // Its list follows the file; the propeller's own airfoil is read again there,
        // which tells this window.
        editor->AirfoilsChanged(item.key);
    } else if (item.key >= 1 && item.key == w.prop->prof.id) {
        w.reloadAirfoil();
        if (w.IsOpen)
            w.Result2Display();
    }
    if (auto* airfoils = dynamic_cast<ProfDialog*>(w.profdia.data()); airfoils && Globals::WindowExists(w.profdia))
        airfoilEditorNews(*airfoils, item);
}

// The name list is read again; the airfoil shown is read again, or after a delete
// the one before it, unless it has unsaved edits: they stay as typed (a new
// airfoil once its stored row is gone), and their save asks first. An airfoil
// without edits has nothing to ask about.
void WindowNews::airfoilEditorNews(ProfDialog& e, const RecordNews::Item& item)
{
    if (e.ComboIndex < 0)
        return;
    const bool shown = item.key >= 1 && item.key == e.prof->id;
    const int shownRow = e.ComboIndex;
    const QString typed = e.Combo->currentText();
    e.Profs2Combo();
    if (e.Combo->count() == 0)
        return; // the list could not be read (the database showed why)
    if (shown && !e.HasEdits() && item.change == RecordNews::Change::Deleted) {
        // As after a delete there: the airfoil before it, or a new one when none is left.
        e.ComboIndex = std::min(std::max(1, shownRow - 1), e.Combo->count() - 1);
        e.Combo->LIndex = e.ComboIndex;
        {
            const QSignalBlocker block(e.Combo);
            e.Combo->setCurrentIndex(e.ComboIndex);
        }
        e.PushDelete->setEnabled(e.ComboIndex > 0);
        e.PushNew->setEnabled(e.ComboIndex > 0);
        if (e.ComboIndex > 0) {
            e.prof->DB2Profil(e.Combo->itemData(e.ComboIndex).toInt());
            e.Item2Dialog();
        } else {
            e.clearRecord();
            e.PushSave->setEnabled(false);
        }
        return;
    }
    if (shown && e.HasEdits() && !fromProgram_) {
        e.prof->changedElsewhere = item.change;
        if (item.change == RecordNews::Change::Deleted)
            e.prof->id = 0;
        else
            e.prof->TakeStoredPrint();
    }
    e.ComboIndex = e.prof->id >= 1 ? std::max(0, e.rowOfId(e.prof->id)) : 0;
    e.Combo->LIndex = e.ComboIndex;
    {
        const QSignalBlocker block(e.Combo);
        e.Combo->setCurrentIndex(e.ComboIndex);
        e.Combo->setEditText(typed);
    }
    e.PushDelete->setEnabled(e.ComboIndex > 0);
    e.PushNew->setEnabled(e.ComboIndex > 0);
    if (shown && !e.HasEdits())
        e.StoredReadAgain();
}

// Which records another program changed is not known: every record shown is
// read again as the file now holds it, as after another window's save of it,
// and one that is gone is said so. Edits typed and not saved stay as typed.
void WindowNews::otherProgramsSave()
{
    MainWindow& w = window_;
    fromProgram_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{fromProgram_};
    QStringList gone;
    // Saved, or Deleted where the key is gone; a record gone whose edits stay is
    // the editor's to ask about when they are saved.
    auto change = [&](const char* table, int32_t key, const QString& what, const QString& name, bool edited) {
        DatabaseRecord record;
        if (key < 1 || w.db->GetRecord(QLatin1String(table), record, key) == key)
            return RecordNews::Change::Saved;
        const QString line = QStringLiteral("The %1 \"%2\" is no longer in the file.").arg(what, name);
        if (!edited && !gone.contains(line))
            gone << line;
        return RecordNews::Change::Deleted;
    };
    PropDialog* editor = w.propEditor();
    const int32_t airfoil = w.prop->prof.id;
    const QString airfoilName = w.prop->prof.name;
    propellerNews({QStringLiteral("Props"), w.prop->id,
                   change("Props", w.prop->id, QStringLiteral("propeller"), w.prop->name,
                          editor && editor->HasEdits())});
    // The airfoil of the propeller shown, as the file now holds it.
    change("Profile", airfoil, QStringLiteral("airfoil"), airfoilName, false);
    if (PropDialog* now = w.propEditor()) {
        now->AirfoilsChanged(w.prop->prof.id);
    } else if (w.prop->prof.id >= 1) {
        w.reloadAirfoil();
        if (w.IsOpen)
            w.Result2Display();
    }
    if (auto* airfoils = dynamic_cast<ProfDialog*>(w.profdia.data()); airfoils && Globals::WindowExists(w.profdia)) {
        const int32_t key = airfoils->prof->id;
        airfoilEditorNews(*airfoils, {QStringLiteral("Profile"), key,
                                      change("Profile", key, QStringLiteral("airfoil"), airfoils->prof->name,
                                             airfoils->HasEdits())});
    }
    if (!gone.isEmpty())
        Prompts::Current().MsgBox(gone.join(QLatin1Char('\n')));
}

QString WindowNews::ChangedByAnotherProgram(const QString& kind, const QString& name, const RowPrint::Found& found)
{
    if (found.gone)
        return QStringLiteral("The %1 \"%2\" was deleted by another program since it was read here.").arg(kind, name);
    const QString now = Globals::CleanName(found.name);
    if (now == name)
        return QStringLiteral("The %1 \"%2\" was changed by another program since it was read here.").arg(kind, name);
    return QStringLiteral("The %1 \"%2\" was changed by another program since it was read here: \"%3\" is now "
                          "stored in its place.")
        .arg(kind, name, now);
}

bool WindowNews::AskSaveAsNew(const QString& kind, const QString& name, const RowPrint::Found& found,
                              const QString& newName)
{
    MessageDialogSpec spec;
    spec.icon = 1;
    spec.message = QStringLiteral("Save as a new %1?").arg(kind);
    spec.explanation = ChangedByAnotherProgram(kind, name, found) + QLatin1Char(' ')
        + (found.gone ? QStringLiteral("Saving stores the values shown here as a new %1 \"%2\".")
                      : QStringLiteral("Nothing was saved over it. Saving stores the values shown here as a new %1 "
                                       "\"%2\"."))
              .arg(kind, newName);
    spec.actionCaption = QStringLiteral("Cancel");
    spec.alternateCaption = QStringLiteral("Save as New");
    spec.alternateVisible = true;
    // Only the Save button writes: Return, Escape and the close box keep the edits.
    spec.escapeButton = MessageDialogSpec::Button::Action;
    return Prompts::Current().ShowMessageDialog(spec) == MessageDialogSpec::Button::Alternate;
}

QString WindowNews::NameForNew(ClassDB& db, const QString& table, const QString& name)
{
    return db.FindName(table, name) > 0 ? name + QStringLiteral(" copy") : name;
}

bool WindowNews::AskSaveOver(const QString& kind, const QString& name, RecordNews::Change change,
                             const QString& note)
{
    MessageDialogSpec spec;
    spec.icon = 1;
    if (change == RecordNews::Change::Saved) {
        spec.message = QStringLiteral("Save over the changes made in another window?");
        spec.explanation = QStringLiteral("The %1 \"%2\" was changed in another window since it was read here. "
                                          "Saving replaces those changes with the values shown here.")
                               .arg(kind, name);
    } else {
        spec.message = QStringLiteral("Save a record deleted in another window?");
        spec.explanation = QStringLiteral("The %1 \"%2\" was deleted in another window since it was read here. "
                                          "Saving stores it again, as a new %1.")
                               .arg(kind, name);
    }
    if (!note.isEmpty())
        spec.explanation += QStringLiteral("\n\n") + note;
    spec.actionCaption = QStringLiteral("Cancel");
    spec.alternateCaption = QStringLiteral("Save");
    spec.alternateVisible = true;
    // Only the Save button writes: Return, Escape and the close box keep the edits.
    spec.escapeButton = MessageDialogSpec::Button::Action;
    return Prompts::Current().ShowMessageDialog(spec) == MessageDialogSpec::Button::Alternate;
}
