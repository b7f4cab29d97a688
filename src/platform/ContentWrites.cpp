/*
 * Counts writes into watched files with one inotify queue shared by the whole process, every
 * access to it under its mutex. Start adds a watch for a path, shared by the users that get the
 * same watch number; Count drains the queue and returns that watch's writes with the overflows
 * seen; Stop removes the watch when its last user leaves. Notify sets a socket notifier on the
 * queue's descriptor, so the kernel's events are drained and the one listener called. A caller
 * compares a tally with one it took before.
 */
#include "ContentWrites.h"

#include "NativePath.h"

#include <QHash>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

struct Watched {
    int users = 0;
    std::uint64_t writes = 0;
};

struct Queue {
    std::mutex mutex;
    int fd = -1;
    QHash<int, Watched> files; // by the kernel's watch number
    std::uint64_t overflows = 0;
};

Queue& queue()
{
    static Queue q;
    return q;
}

std::atomic<bool> startRefused{false};

// Takes in what the kernel has queued, without waiting.
void drain(Queue& q)
{
    // Room for at least sixteen events, even if each carried a name of the longest length.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t got = ::read(q.fd, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            // Zero, or an error such as EAGAIN once the non-blocking queue is empty, ends the
            // drain for now.
            return;
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            // Each record is the struct followed by len bytes of name, so the next one starts
            // after them.
            at += ssize_t(sizeof event) + ssize_t(event.len);
            // Events were lost: any file may have been written, or none.
            if (event.mask & IN_Q_OVERFLOW) {
                ++q.overflows;
            } else if (event.mask & IN_MODIFY) {
                auto it = q.files.find(event.wd);
                if (it != q.files.end())
                    ++it->writes;
            }
        }
    }
}

} // namespace

void ContentWrites::Notify(std::function<void()> onWrites)
{
    static std::function<void()> listener;
    static QSocketNotifier* notifier = nullptr;
    listener = std::move(onWrites);
    // Only the first call with a listener makes the notifier; later calls replace the listener,
    // and an empty one returns at once.
    if (!listener || notifier != nullptr)
        return;
    Queue& q = queue();
    {
        const std::lock_guard<std::mutex> lock(q.mutex);
        if (q.fd < 0)
            q.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (q.fd < 0)
            return;
    }
    // Kept to the end of the process, as the queue is.
    notifier = new QSocketNotifier(q.fd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        Queue& q = queue();
        {
            const std::lock_guard<std::mutex> lock(q.mutex);
            drain(q);
        }
        if (listener)
            listener();
    });
}

bool ContentWrites::SetStartRefused(bool refused)
{
    return startRefused.exchange(refused);
}

std::optional<ContentWrites::Watch> ContentWrites::Start(const QString& path)
{
    if (startRefused)
        return std::nullopt;
    Queue& q = queue();
    const std::lock_guard<std::mutex> lock(q.mutex);
    if (q.fd < 0)
        q.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (q.fd < 0)
        return std::nullopt;
    // What is queued belongs to the counts as they were before this watch.
    drain(q);
    const int wd = ::inotify_add_watch(q.fd, NativePath::ToNative(path).constData(), IN_MODIFY);
    if (wd < 0)
        return std::nullopt;
    ++q.files[wd].users;
    return wd;
}

void ContentWrites::Stop(Watch watch)
{
    Queue& q = queue();
    const std::lock_guard<std::mutex> lock(q.mutex);
    auto it = q.files.find(watch);
    // An unknown watch, or one still held by another Start, is left in place.
    if (it == q.files.end() || --it->users > 0)
        return;
    q.files.erase(it);
    ::inotify_rm_watch(q.fd, watch);
}

ContentWrites::Tally ContentWrites::Count(Watch watch)
{
    Queue& q = queue();
    const std::lock_guard<std::mutex> lock(q.mutex);
    if (q.fd >= 0)
        drain(q);
    // value() gives zero writes for a watch no longer held.
    return Tally{q.files.value(watch).writes, q.overflows};
}
