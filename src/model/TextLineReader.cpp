#include "TextLineReader.h"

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

bool TextLineReader::Open(const QString& path)
{
    file_.setFileName(path);
    buffer_.clear();
    position_ = 0;
    first_ = true;
    return file_.open(QIODevice::ReadOnly);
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
    qsizetype end = position_;
    for (;;) {
        while (end < buffer_.size() && buffer_.at(end) != '\n' && buffer_.at(end) != '\r')
            ++end;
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
    if (first_) {
        first_ = false;
        if (line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
    }
    return decode(line);
}
