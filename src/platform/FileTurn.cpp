/*
 * Takes an exclusive flock on a file, retrying every 20 ms until timeoutMs, and holds it through
 * its descriptor until Release or destruction. Take tells afterwards whether the name no longer
 * leads to the locked file.
 */
#include "FileTurn.h"

#include "NativePath.h"

#include <QElapsedTimer>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileTurn::~FileTurn()
{
    Release();
}

void FileTurn::Release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool FileTurn::Take(const QString& path, int timeoutMs, const std::function<void()>& waiting)
{
    Release();
    gone_ = false;
    const QByteArray native = NativePath::ToNative(path);
    fd_ = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // A file that cannot be opened is not waited for: true, and gone only where nothing exists at
    // path.
    if (fd_ < 0) {
        gone_ = errno == ENOENT;
        return true;
    }
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return true; // no such locks here: nobody to wait for
        if (waited.elapsed() > timeoutMs)
            return false;
        if (waiting)
            waiting();
        QThread::msleep(20);
    }
    struct stat locked {}, named {};
    // Once locked, the name may lead to another file or to an empty one; either counts as gone.
    gone_ = ::fstat(fd_, &locked) != 0 || ::stat(native.constData(), &named) != 0 || locked.st_ino != named.st_ino
        || locked.st_dev != named.st_dev || named.st_size == 0;
    return true;
}
