#include "TextLineReader.h"

#include "platform/NativePath.h"

#include <QStringDecoder>

namespace {

constexpr qint64 kChunk = 64 * 1024;

QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Files from older systems are often in a one-byte encoding.
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

} // namespace

QString TextLineReader::SizeRefusal(qint64 size)
{
    if (size <= MaxFileBytes)
        return QString();
    return QStringLiteral("The file is larger than %1 MiB.").arg(MaxFileBytes / (1024 * 1024));
}

bool TextLineReader::Open(const QString& path)
{
    file_.close();
    buffer_.clear();
    position_ = 0;
    lines_ = 0;
    error_.clear();
    refusal_.clear();
    if (!NativePath::OpenForReading(file_, path, &error_))
        return false;
    refusal_ = SizeRefusal(file_.size());
    if (refusal_.isEmpty())
        return true;
    file_.close();
    return false;
}

QString TextLineReader::OpenFailure(const QString& cannotOpen) const
{
    return refusal_.isEmpty() ? cannotOpen + error_ : refusal_;
}

void TextLineReader::refuse(const QString& reason)
{
    refusal_ = reason;
    file_.close();
    buffer_.clear();
    position_ = 0;
}

bool TextLineReader::fill()
{
    if (!file_.isOpen() || file_.atEnd())
        return false;
    const QByteArray more = file_.read(kChunk);
    if (more.isEmpty())
        return false;
    // Appended in place: a line longer than a chunk must not copy the buffer anew
    // for every chunk it spans.
    if (position_ > 0) {
        buffer_.remove(0, position_);
        position_ = 0;
    }
    buffer_.append(more);
    return true;
}

bool TextLineReader::AtEnd() const
{
    return position_ >= buffer_.size() && (!file_.isOpen() || file_.atEnd());
}

QString TextLineReader::ReadLine()
{
    if (!refusal_.isEmpty())
        return QString();
    ++lines_;
    qsizetype end = position_;
    for (;;) {
        while (end < buffer_.size() && buffer_.at(end) != '\n' && buffer_.at(end) != '\r')
            ++end;
        // Stop before the rest of an endless line is read.
        if (end - position_ > MaxLineBytes) {
            refuse(QStringLiteral("Line %1 is longer than %2 KiB.").arg(lines_).arg(MaxLineBytes / 1024));
            return QString();
        }
        // A CR at the end of the buffer may be the first half of CR LF.
        if (end + 1 < buffer_.size() || (end < buffer_.size() && buffer_.at(end) == '\n'))
            break;
        const qsizetype offset = end - position_;
        if (!fill())
            break;
        end = position_ + offset;
    }
    QByteArray line = buffer_.mid(position_, end - position_);
    qsizetype next = end;
    if (next < buffer_.size()) {
        if (buffer_.at(next) == '\r' && next + 1 < buffer_.size() && buffer_.at(next + 1) == '\n')
            next += 2;
        else
            ++next;
    }
    position_ = next;
    if (lines_ == 1 && line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    return decode(line);
}
