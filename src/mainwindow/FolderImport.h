#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ClassDB;
class ClassProfile;
class ClassProp;
class QWidget;

// Stores every polar file (".prf") or propeller file (".prp") of one folder as
// new records of a database. Each file is one unit of writes: it is stored whole
// or not at all, and whatever fails in it, the files stored before it stay and
// the import goes on with the next file. The work runs in short slices on the
// event loop, each committed before the next, so the window stays usable; at the
// end one message tells how many files were imported and names each one that
// was not.
class FolderImport : public QObject {
    Q_OBJECT
public:
    enum class Kind { Profiles, Props };

    struct Failure {
        QString file; // the file's name, as a message shows it
        QString reason;
    };

    // The menu commands: asks for a folder, then starts the import on db, which
    // window owns (or outlives). nullptr when nothing was started.
    static FolderImport* Run(QWidget* window, ClassDB* db, Kind kind);
    // Starts the import of folder without asking; the import belongs to window and
    // stops when window goes or db is closed. nullptr when folder is no folder or
    // db cannot be written (that is shown).
    static FolderImport* Start(QWidget* window, ClassDB* db, Kind kind, const QString& folder);

    // The files of folder that the import takes, in name order; names that are
    // not UTF-8 are kept as NativePath gives them.
    static QStringList MatchingFiles(const QString& folder, Kind kind);
    // The file ending that kind looks for.
    static QString Ending(Kind kind);

    FolderImport(ClassDB* db, Kind kind, QStringList files, QWidget* window = nullptr);
    ~FolderImport() override;

    // Imports one file as one unit of writes (nested in a transaction the caller
    // has begun, else its own); false with the reason, also when an exception
    // ended it.
    bool ImportFile(const QString& path, QString* reason);
    // Imports the next files until about budgetMs have passed (at least one file)
    // and commits them; false once every file is done.
    bool Step(int budgetMs);
    // Imports every remaining file at once.
    void ImportAll();

    bool Done() const { return next_ >= files_.size() && retry_.isEmpty(); }
    int Total() const { return int(files_.size()); }
    int Imported() const { return imported_; }
    const std::vector<Failure>& Failures() const { return failures_; }
    // The closing message.
    QString Summary() const;

    // Time per slice on the event loop; 0 takes one file per slice.
    int sliceMs = 30;
    // Runs within each file's unit of writes, after its records are written and
    // before they are committed; tests make a file fail there.
    std::function<void(const QString& path)> Storing;

signals:
    // The import has ended and its summary has been shown.
    void Finished();
    // It was stopped before the end (its window or database went).
    void Stopped();

private:
    void nextSlice();
    bool importFile(const QString& path, QString* reason);
    bool store(const QString& path, QString* reason);
    bool writeProfile();
    bool writeProp();
    bool canGoOn() const;
    // The files stored that the file at the database's name no longer holds (it
    // was moved, replaced or deleted meanwhile) count as not imported.
    void checkStored();

    ClassDB* db_;
    Kind kind_;
    QStringList files_;
    qsizetype next_ = 0;
    // Files stored by a slice whose commit failed, each tried again alone.
    QStringList retry_;
    int imported_ = 0;
    // What the committed slices stored: the file, and the key of its record.
    struct Stored {
        QString path;
        int32_t key = 0;
        QString name;
    };
    std::vector<Stored> stored_;
    bool checked_ = false;
    std::vector<Failure> failures_;
    QPointer<QWidget> window_;
    bool hasWindow_ = false;
    // The one record that takes every file of the run in turn.
    std::unique_ptr<ClassProfile> profile_;
    std::unique_ptr<ClassProp> prop_;
};
