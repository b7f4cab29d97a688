// A disk whose flush is slow (a USB stick, a network home folder, a busy disk),
// for benchmarks: preloaded into a program (LD_PRELOAD), every fsync and
// fdatasync of it waits HARNVELD_FLUSH_MS milliseconds (30 when unset) before
// the system's own runs. The program can ask how long and how often.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

std::atomic<long> flushes{0};

int delayMs()
{
    static const int ms = [] {
        const char* text = std::getenv("HARNVELD_FLUSH_MS");
        return text ? std::atoi(text) : 30;
    }();
    return ms;
}

void waitAsTheDisk()
{
    flushes.fetch_add(1, std::memory_order_relaxed);
    timespec left{delayMs() / 1000, long(delayMs() % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

using Flush = int (*)(int);

Flush systems(const char* name)
{
    return reinterpret_cast<Flush>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int fsync(int fd)
{
    static const Flush real = systems("fsync");
    const int saved = errno;
    waitAsTheDisk();
    errno = saved;
    return real(fd);
}

int fdatasync(int fd)
{
    static const Flush real = systems("fdatasync");
    const int saved = errno;
    waitAsTheDisk();
    errno = saved;
    return real(fd);
}

// For the program it is preloaded into, found by dlsym.
int HarnveldFlushDelayMs()
{
    return delayMs();
}

long HarnveldFlushes()
{
    return flushes.load(std::memory_order_relaxed);
}

} // extern "C"
