#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

// A regular file read at any offset a piece at a time, through a window of
// bounded size: whatever the file's length, memory stays flat. The file keeps the
// length it had when opened.
class FileWindow {
public:
    FileWindow() = default;
    ~FileWindow();
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    // Opens the regular file at path (as NativePath::OpenForReading does); false
    // with the system's text in error.
    bool Open(const QString& path, QString* error = nullptr);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    std::int64_t Size() const { return size_; }
    // Its permission bits.
    unsigned Mode() const { return mode_; }

    // The bytes at offset, valid until the next call; nullptr where the file holds
    // fewer or cannot be read. For reading along the file.
    const char* At(std::int64_t offset, std::int64_t bytes);
    // The bytes at offset copied into place, without moving the window; false
    // where the file holds fewer or cannot be read. Safe from any thread.
    bool Read(std::int64_t offset, char* into, std::int64_t bytes) const;

private:
    int fd_ = -1;
    std::int64_t size_ = 0;
    unsigned mode_ = 0;
    QByteArray window_;
    std::int64_t start_ = 0;
};
