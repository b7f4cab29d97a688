#pragma once
#include <QString>

// Another program holding the file's lock while it lives: a process of its own
// with a unit of writes open, begun by begin ("BEGIN IMMEDIATE" keeps every other
// writer out, "BEGIN EXCLUSIVE" readers too), and rolled back as it goes.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const QString& file, const char* begin = "BEGIN IMMEDIATE");
    ~HeldElsewhere() { Release(); }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;
    // The lock was taken.
    bool Holds() const { return holds_; }
    // The other program ends, and its lock with it.
    void Release();

private:
    int stop_ = -1;
    int pid_ = -1;
    bool holds_ = false;
};
