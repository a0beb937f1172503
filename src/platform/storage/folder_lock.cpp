// flock on a file of the folder: advisory, released with the descriptor, never left stale.
#include "platform/storage/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::optional<FolderLock> FolderLock::Acquire(const std::string& folder, std::string& error) {
    const std::string path = folder + "/.lock";
    // O_CLOEXEC matters for the lock as well: a program started from here would otherwise inherit
    // the descriptor and keep the folder locked after this process ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create the lock file '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    // The lock belongs to this open() of the file, so a second Acquire on the folder fails even
    // within one process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close() may overwrite errno.
        const int err = errno;
        ::close(fd);
        error = err == EWOULDBLOCK
                    ? "another Brakka is already running on the data folder '" + folder +
                          "'; close it first, or give this run its own folder with --data-dir"
                    : "cannot lock '" + path + "': " + std::strerror(err);
        return std::nullopt;
    }
    return FolderLock(fd);
}

FolderLock::~FolderLock() {
    // A moved-from lock holds -1 and releases nothing. The file itself stays: its existence alone
    // locks nothing.
    if (fd_ >= 0) ::close(fd_);
}
