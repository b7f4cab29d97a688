#pragma once
#include "model/RecordNews.h"

#include <QString>
#include <cstdint>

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

    // The question before a save over a record that another window saved (or
    // deleted) since this one read it: kind ("propeller") and the record's name.
    // True saves; Return, Escape and closing the dialog keep the edits unsaved. A
    // note, when given, follows the explanation.
    static bool AskSaveOver(const QString& kind, const QString& name, RecordNews::Change change,
                            const QString& note = QString());

private:
    void arrived(const RecordNews::Item& item);
    void propellerNews(const RecordNews::Item& item);
    void airfoilNews(const RecordNews::Item& item);
    void otherProgramsSave();
    void airfoilEditorNews(ProfDialog& editor, const RecordNews::Item& item);

    MainWindow& window_;
    RecordNews news_;
    int showing_ = 0;
    bool fromProgram_ = false; // the news is of another program's save
};
