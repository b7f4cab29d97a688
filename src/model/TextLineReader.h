#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

// Reads a text file line by line as the import files need it: lines end at LF,
// CR LF or a lone CR; text is UTF-8, or Latin-1 where a line is not valid UTF-8;
// past the end every line reads as empty text.
class TextLineReader {
public:
    bool Open(const QString& path);
    QString ErrorString() const { return file_.errorString(); }
    QString ReadLine();
    bool AtEnd() const;

private:
    bool fill();

    QFile file_;
    QByteArray buffer_;
    qsizetype position_ = 0;
    bool first_ = true;
};
