#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

class QComboBox;
class QWidget;

// The module of shared state and small routines: the preferences store, the
// radius table, list selection by row tag, the editors' confirmations, file
// error messages, picture bytes, array extremes and polyline resampling.
namespace Globals {

// Preferences store: one string of "key=value;" entries, keys matched without
// regard to letter case.
extern QString ThePrefs;
// The CSV field separator, set only by SetDelimiter.
extern QString Delimiter;

void ToPrefs(const QString& key, const QString& value);
QString FromPrefs(const QString& key);
void GetThePrefs();
void SaveThePrefs();
void SetDefaultPrefs();
void SetDelimiter();
// The choice stored under key, read in the user's number format, as a code 0 ...
// count - 1 (an absent or empty setting reads as 0); -1, no choice, for anything
// else, such as a code of another range or a fraction.
int PrefsCode(const QString& key, int count);
// The preferences file: "Harnveld Preferences" in the user's preferences folder.
QString PrefsFilePath();

// Relative radius of blade station i (i/10 for i = 0 ... 10; entry 11 stays 0).
extern std::array<double, 12> rR;
extern bool devVersion;

// A name as the program shows and stores it: every control character (a tab or a
// line end pasted with it), line or paragraph separator, and every format
// character (Unicode category Cf: the bidirectional controls, zero-width blanks
// and joiners, the byte order mark) is a blank; only the format characters that
// are drawn as a mark of their own (the Arabic number signs) stay. A character
// beyond 16 bits becomes one blank.
QString CleanName(const QString& name);

// The n-th token (from 1) of text, tokens being separated by characters at or below " ".
QString NthPart(const QString& text, int n);

// Row tags are the item data of a list. Numbers compare by value, text without
// regard to letter case. No match gives the middle row.
int IndexFromTag(const QComboBox* list, const QVariant& tag);
int IndexFromComboTag(const QComboBox* combo, const QVariant& tag);
// Select the row with the tag; the list's change handler runs for it.
void SetToTag(QComboBox* list, const QVariant& tag);
void SetComboToTag(QComboBox* combo, const QVariant& tag);

// A record's name as a question quotes it: at most 40 characters, the rest cut
// to an ellipsis.
QString NameInQuestion(const QString& name);
// consequence: what else the deletion does, said before "This action cannot be undone."
bool KillConfirm(const QString& consequence = QString());
int AskSave(); // 0 save, 1 cancel, 2 don't save
// AskSave's answers, and one more for a save made while it was answered.
enum : int { SaveAnswer = 0, CancelAnswer = 1, DontSaveAnswer = 2, SavedAnswer = 3 };
// The same, naming the record it is about: a kind ("airfoil") and its name, or a
// new one of that kind when name is empty.
int AskSaveAbout(const QString& kind, const QString& name);
// Edits that Save refuses: the question names the record (a kind and its name, or
// a new one of that kind when name is empty) and says why (Save's own words). True
// for "Discard changes"; Cancel, Escape and the close box keep the edits.
bool AskDiscardAbout(const QString& kind, const QString& name, const QString& why);
bool AskModify();
// The same question naming the record: kind ("propeller"), its name, and the name
// it is stored under when that differs; a note, when given, follows.
bool AskModifyAbout(const QString& kind, const QString& name, const QString& storedName,
                    const QString& note = QString());

// Error codes of file operations, as the file-error message knows them.
enum FileError : int {
    NoFileError = 0,
    TargetNotExisting = 100,
    FileNotFound = 101,
    PermissionDenied = 102,
    NoMemory = 103,
    FileInUse = 104,
    InvalidName = 105,
};
// Shows the message for a non-zero code and returns true; 0 gives false.
bool IsFileError(int lastErrorCode);

// True when window is one of the program's visible windows. Never dereferences window.
bool WindowExists(const QWidget* window);

// Extremes of entries 0 ... n - 1 (n is limited to the array's size). GetMax
// starts from 0, GetMin from 9999999999.0.
double GetMax(std::span<const double> values, int n);
double GetMin(std::span<const double> values, int n);

// The bytes of a picture file (PNG) of picture; empty for a null picture.
QByteArray Pic2String(const QImage& picture);
// The picture in bytes of a picture file; a null image when they are none.
QImage String2Pic(const QByteArray& bytes);

// Replaces the first n points of x and y by points at most one unit apart along
// the polyline; returns their number.
int32_t Bezier1(std::vector<double>& x, std::vector<double>& y, int32_t n);

} // namespace Globals
