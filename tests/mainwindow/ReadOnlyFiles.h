#pragma once
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <sys/fsuid.h>
#include <unistd.h>

// While it lives, a folder (or a file and its folder) can be read but not written,
// even when the tests run as root: the file-system identity becomes an
// unprivileged one, which permissions bind. The folders above it must let others in.
class ReadOnlyFiles {
public:
    explicit ReadOnlyFiles(const QString& path)
        : path_(path)
        , folder_(QFileInfo(path).isDir() ? path : QFileInfo(path).absolutePath())
    {
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::ExeOther;
        QFile::setPermissions(path_, readOnly);
        QFile::setPermissions(folder_, readOnly);
        if (geteuid() == 0) {
            setfsgid(65534);
            setfsuid(65534);
            wasRoot_ = true;
        }
    }

    ~ReadOnlyFiles()
    {
        if (wasRoot_) {
            setfsuid(0);
            setfsgid(0);
        }
        const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QFile::setPermissions(folder_, all);
        QFile::setPermissions(path_, all);
    }

    ReadOnlyFiles(const ReadOnlyFiles&) = delete;
    ReadOnlyFiles& operator=(const ReadOnlyFiles&) = delete;

private:
    QString path_;
    QString folder_;
    bool wasRoot_ = false;
};
