#pragma once
#include "model/RecordNews.h"
#include "model/RowPrint.h"

#include <QString>
#include <cstdint>

class ClassDB;
class MainWindow;
class ProfDialog;

// The news between the main windows on one database file, for one main window and
// its editors: what they tell the others when they save or delete, what each of
// them shows when another window did, and the question before a save over such a
// change. RecordNews carries the news; what it means to the windows is decided here.
class WindowNews {
public:
    explicit WindowNews(MainWindow& window);
    ~WindowNews();
    WindowNews(const WindowNews&) = delete;
    WindowNews& operator=(const WindowNews&) = delete;

    // Hears the other windows on the file that path leads to, from now on.
    void Listen(const QString& path);
    void Stop();
    // Tells every other window on the file that the record keyed key of table
    // ("Props" or "Profile"; key 0: new records of an import) was saved or deleted,
    // or (Replaced, no table or key) that another program wrote over the file.
    void Tell(const QString& table, int32_t key, RecordNews::Change change) const;
    // True while the window shows what another window stored: nothing it draws
    // meanwhile is stored.
    bool Showing() const { return showing_ > 0; }
    // A write of this window found that another program changed the record keyed
    // key of table ("Props" or "Profile"), or deleted it (gone), since it was read
    // here, and stored nothing: the window and its editors show the file as it now
    // stands, as after another window's save, except that edits typed stay those
    // of the record read, whose save asks again.
    void FoundChanged(const QString& table, int32_t key, bool gone);

    // The question before a save over a record that another window saved (or
    // deleted) since this one read it: kind ("propeller") and the record's name.
    // True saves; Return, Escape and closing the dialog keep the edits unsaved. A
    // note, when given, follows the explanation.
    static bool AskSaveOver(const QString& kind, const QString& name, RecordNews::Change change,
                            const QString& note = QString());
    // What another program did to a record (kind, and its name as read here), as a
    // write found it.
    static QString ChangedByAnotherProgram(const QString& kind, const QString& name, const RowPrint::Found& found);
    // The question before the values shown, which could not be stored over that
    // record, are stored as a new one under newName. True stores them so.
    static bool AskSaveAsNew(const QString& kind, const QString& name, const RowPrint::Found& found,
                             const QString& newName);
    // The name under which a new record of table takes the values shown under
    // name: that name, or where a stored record holds it already, its copy's.
    static QString NameForNew(ClassDB& db, const QString& table, const QString& name);

private:
    void arrived(const RecordNews::Item& item);
    void propellerNews(const RecordNews::Item& item);
    void airfoilNews(const RecordNews::Item& item);
    void otherProgramsSave();
    void airfoilEditorNews(ProfDialog& editor, const RecordNews::Item& item);

    MainWindow& window_;
    RecordNews news_;
    int showing_ = 0;
    // The news is of another program's save, told or found by a write here.
    bool fromProgram_ = false;
};
