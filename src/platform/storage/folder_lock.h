// One run per data folder: a second game on the same folder would race the first one's saves and
// lose half of what both earn.
#pragma once

#include <optional>
#include <string>

class FolderLock {
  public:
    // Takes the lock file "<folder>/.lock" (an flock, dropped by the kernel when the process ends,
    // however it ends). None, with `error` saying why, when another process holds it or the
    // file cannot be made.
    static std::optional<FolderLock> Acquire(const std::string& folder, std::string& error);

    FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderLock& operator=(FolderLock&&) = delete;
    FolderLock(const FolderLock&) = delete;
    ~FolderLock();

  private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};
