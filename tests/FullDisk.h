#pragma once
#include <csignal>
#include <sys/resource.h>

// While it lives, no file of this process grows beyond bytesLeft: every write past
// that fails as on a full disk (the kernel's file-size limit), with no root and no
// special mount. Nothing inside its scope may log to a file.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytesLeft)
    {
        // Without this the kernel ends the process instead of failing the write.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytesLeft;
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};
