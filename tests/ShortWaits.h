#pragma once
#include "engine/EngineConnection.h"
#include "model/IntegrityVerdict.h"

// While it lives, a statement gives up on a locked file after busyMs, a commit
// waits for readers readersMs, and a full check that found the file busy is
// tried again after firstRetryMs: a test of a wait lasts a fraction of the
// program's own.
class ShortWaits {
public:
    explicit ShortWaits(int busyMs = 200, int readersMs = 300, int firstRetryMs = 50)
        : old_(EngineConnection::SetWaits({busyMs, readersMs}))
        , oldFirstRetryMs_(IntegrityVerdict::SetFirstRetryMs(firstRetryMs))
    {
    }

    ~ShortWaits()
    {
        EngineConnection::SetWaits(old_);
        IntegrityVerdict::SetFirstRetryMs(oldFirstRetryMs_);
    }

    ShortWaits(const ShortWaits&) = delete;
    ShortWaits& operator=(const ShortWaits&) = delete;

private:
    EngineConnection::Waits old_;
    int oldFirstRetryMs_;
};
