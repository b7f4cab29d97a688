#pragma once
#include <QString>
#include <stdexcept>

// An error raised by the program's own code (a nil object, an illegal cast, an
// index out of bounds) that the exception barrier reports to the user.
class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& Message() const { return message_; }

private:
    QString message_;
};
