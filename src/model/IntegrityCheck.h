#pragma once
#include "engine/EngineConnection.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct sqlite3;

// The engine's full check of a database file (every page, record and index entry
// against its row), run on a thread and a read-only connection of its own, so that
// no window waits for it. It touches nothing but its own connection. It holds the
// engine's read lock from before its first read to after its last, so that no
// commit of another connection comes in between; a write into the file then (a
// copy written over it, told by the kernel's count, the file's size or its
// times) leaves the check without a verdict on the file, as it read some of each,
// and never with one of damage.
class IntegrityCheck {
public:
    enum class Outcome {
        Running,
        Intact,
        Damaged,
        Unknown,   // no verdict: the file was busy, or the check was stopped
        OtherFile, // no verdict: the path led to another file than the one expected
        Rewritten, // no verdict: something else than a commit wrote the file while the check read it
    };

    // Starts the check of the file at path, on a connection opened in mode; of
    // the file expected, when given, and of no other. done, when given, is called
    // once the check has ended, on the application's thread from its event loop,
    // and never after this object is gone.
    explicit IntegrityCheck(const QString& path, std::function<void()> done = {},
                            EngineConnection::Mode mode = EngineConnection::Mode::ReadOnly,
                            std::optional<HeldFiles::Id> expected = std::nullopt);
    ~IntegrityCheck(); // stops the check and waits for its thread
    IntegrityCheck(const IntegrityCheck&) = delete;
    IntegrityCheck& operator=(const IntegrityCheck&) = delete;

    Outcome Result() const; // without waiting: Running until the check has ended
    Outcome Wait();         // waits for the end

private:
    void run(const QString& file, EngineConnection::Mode mode, std::optional<HeldFiles::Id> expected);
    void finish(Outcome outcome);

    std::atomic<Outcome> outcome_{Outcome::Running};
    std::atomic<bool> stop_{false};
    std::mutex connection_; // guards handle_ between the checker and a stop
    sqlite3* handle_ = nullptr;
    std::shared_ptr<std::function<void()>> done_;
    std::thread thread_;
};
