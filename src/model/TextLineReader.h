#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

// Reads a text file line by line as the import files need it: lines end at LF,
// CR LF or a lone CR; text is UTF-8, or Latin-1 where a line is not valid UTF-8;
// past the end every line reads as empty text.
//
// Import files are small, so a file or a line far larger than any real one is
// refused before it is read whole: Open fails for such a file, and a line past
// the limit reads as empty text, ends the file and leaves the reason in Refusal().
class TextLineReader {
public:
    static constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
    static constexpr qsizetype MaxLineBytes = 8 * 1024;

    // Opens by the file's own name, whatever its bytes (see NativePath).
    bool Open(const QString& path);
    // Why Open failed: the refusal, or the system's text.
    QString ErrorString() const { return refusal_.isEmpty() ? error_ : refusal_; }
    // The same for a message: the refusal, or cannotOpen and the system's text.
    QString OpenFailure(const QString& cannotOpen) const;
    // Why the file is no import file (too large, a line too long); empty when it is none.
    QString Refusal() const { return refusal_; }
    QString ReadLine();
    bool AtEnd() const;

    // The refusal of a file of size bytes; empty when that size is fine.
    static QString SizeRefusal(qint64 size);

private:
    bool fill();
    void refuse(const QString& reason);

    QFile file_;
    QByteArray buffer_;
    qsizetype position_ = 0;
    qsizetype lines_ = 0;
    QString error_;
    QString refusal_;
};
