#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <thread>

// While it lives, every connection that the process opens to the engine is
// watched through the engine's own hooks: the full checks (integrity_check
// statements) begun are counted, those on the thread that made the watch (the
// window's) apart from the others (the background check's). On request, the next
// connection opened on another thread is held right after its open, before its
// first statement, until the test lets it go; its close is told too. And on
// request, something is done on the checking thread as the next full check on
// another thread begins its statement (after any statement before it in its
// transaction). And on request, something is done on the window's thread as the
// next statement there whose text holds a given piece has handed back a given
// row, while it still reads; statements there whose text holds another piece are
// counted.
class EngineWatch {
public:
    EngineWatch()
        : home_(std::this_thread::get_id())
    {
        current_ = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&EngineWatch::attach));
    }

    ~EngineWatch()
    {
        Release();
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&EngineWatch::attach));
        current_ = nullptr;
    }

    EngineWatch(const EngineWatch&) = delete;
    EngineWatch& operator=(const EngineWatch&) = delete;

    int ChecksHere() const { return checksHere_; }
    int ChecksElsewhere() const { return checksElsewhere_; }

    // Runs once, on the checking thread, as the next full check elsewhere begins.
    void AtNextCheckElsewhere(std::function<void()> action)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        atCheck_ = std::move(action);
    }

    // Runs once, on this thread, as the next statement here whose text holds
    // containing has handed back its row-th row (from 1), or with row 0 as it
    // begins, before it takes any lock.
    void AtRowHere(const char* containing, int row, std::function<void()> action)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        rowText_ = containing;
        row_ = row;
        rowsSeen_ = 0;
        rowStatement_ = nullptr;
        atRow_ = std::move(action);
    }

    // Runs once, on this thread, as the next statement here whose text holds text
    // begins, before it takes any lock.
    void AtNextStatementHere(const char* text, std::function<void()> action) { AtRowHere(text, 0, std::move(action)); }

    // Counts from now on the statements begun on this thread whose text holds containing.
    void CountHere(const char* containing)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        countText_ = containing;
        counted_ = 0;
    }
    int CountedHere() const { return counted_; }

    // The next connection opened on another thread waits after its open.
    void HoldNext()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        holdNext_ = true;
        released_ = false;
    }
    // Until the held connection is open and waiting; false after timeout.
    bool WaitHeld(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return held_ != nullptr; });
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Until the held connection has closed; false after timeout.
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return heldClosed_; });
    }

private:
    static int attach(sqlite3* db, const char**, const void*)
    {
        EngineWatch* self = current_;
        if (self == nullptr)
            return SQLITE_OK;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW | SQLITE_TRACE_CLOSE, &EngineWatch::trace, self);
        if (std::this_thread::get_id() == self->home_)
            return SQLITE_OK;
        std::unique_lock<std::mutex> lock(self->mutex_);
        if (!self->holdNext_)
            return SQLITE_OK;
        self->holdNext_ = false;
        self->held_ = db;
        self->changed_.notify_all();
        // Never for ever: a test that fails on the way still ends.
        self->changed_.wait_for(lock, std::chrono::seconds(10), [self] { return self->released_; });
        return SQLITE_OK;
    }

    static int trace(unsigned type, void* context, void* p, void* x)
    {
        auto* self = static_cast<EngineWatch*>(context);
        const bool home = std::this_thread::get_id() == self->home_;
        if (type == SQLITE_TRACE_ROW && home) {
            std::function<void()> action;
            {
                const std::lock_guard<std::mutex> lock(self->mutex_);
                if (!self->atRow_ || p != self->rowStatement_)
                    return 0;
                if (++self->rowsSeen_ == self->row_)
                    action.swap(self->atRow_);
            }
            if (action)
                action();
            return 0;
        }
        if (type == SQLITE_TRACE_STMT) {
            const char* sql = static_cast<const char*>(x);
            if (home && sql != nullptr && self->countText_ != nullptr && std::strstr(sql, self->countText_) != nullptr)
                ++self->counted_;
            if (home && sql != nullptr) {
                // Rows are counted from the start of the statement that runs now.
                std::function<void()> action;
                {
                    const std::lock_guard<std::mutex> lock(self->mutex_);
                    if (self->atRow_ && std::strstr(sql, self->rowText_) != nullptr) {
                        self->rowStatement_ = p;
                        self->rowsSeen_ = 0;
                        if (self->row_ == 0)
                            action.swap(self->atRow_);
                    }
                }
                if (action)
                    action();
            }
            if (sql != nullptr && std::strstr(sql, "integrity_check") != nullptr) {
                ++(home ? self->checksHere_ : self->checksElsewhere_);
                std::function<void()> action;
                if (!home) {
                    const std::lock_guard<std::mutex> lock(self->mutex_);
                    action.swap(self->atCheck_);
                }
                if (action)
                    action();
            }
        } else if (type == SQLITE_TRACE_CLOSE) {
            const std::lock_guard<std::mutex> lock(self->mutex_);
            if (p == self->held_) {
                self->heldClosed_ = true;
                self->changed_.notify_all();
            }
        }
        return 0;
    }

    static inline EngineWatch* current_ = nullptr;
    const std::thread::id home_;
    std::atomic<int> checksHere_{0};
    std::atomic<int> checksElsewhere_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holdNext_ = false;
    bool released_ = false;
    bool heldClosed_ = false;
    void* held_ = nullptr;
    std::function<void()> atCheck_;
    const char* rowText_ = nullptr;
    int row_ = 0;
    int rowsSeen_ = 0;
    void* rowStatement_ = nullptr;
    std::function<void()> atRow_;
    const char* countText_ = nullptr;
    std::atomic<int> counted_{0};
};
