#pragma once
#include <QString>
#include <functional>

// Turn-taking between programs over one file that each would change and remove:
// the first to take the turn works, the others wait for it. An advisory lock on
// an open description of the file (flock), apart from the record locks the
// database engine takes; held until this object goes or Release.
class FileTurn {
public:
    FileTurn() = default;
    ~FileTurn();
    FileTurn(const FileTurn&) = delete;
    FileTurn& operator=(const FileTurn&) = delete;

    // Waits for the turn on the file at path, calling waiting now and then while
    // another holds it, for at most timeoutMs. False only when the wait ran out; a
    // file that cannot be opened or locked gives the turn at once.
    bool Take(const QString& path, int timeoutMs, const std::function<void()>& waiting);
    // Once the turn is taken: the file it was taken on is no longer at its path,
    // or is empty (another program finished with it meanwhile).
    bool Gone() const { return gone_; }
    void Release();

private:
    int fd_ = -1;
    bool gone_ = false;
};
