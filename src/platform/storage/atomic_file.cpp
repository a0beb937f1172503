// POSIX file handling for atomic replacement: mkstemp, write, fsync, rename, fsync(folder).
#include "platform/storage/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {
void SetError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

int CloseKeepingErrno(int fd) {
    const int saved = errno;
    const int rc = ::close(fd);
    errno = saved;
    return rc;
}
}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    std::filesystem::path target(path);
    std::string folder = target.parent_path().string();
    if (folder.empty()) folder = ".";
    // Same folder as the target, so the rename never crosses file systems.
    std::string temp = folder + "/." + target.filename().string() + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');

    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        SetError(error, "cannot create a temporary file in '" + folder + "'");
        return false;
    }
    temp.assign(name.data());
    auto fail = [&](const std::string& what, bool open) {
        SetError(error, what);
        if (open) CloseKeepingErrno(fd);
        ::unlink(temp.c_str());
        return false;
    };
    if (!WriteAll(fd, bytes)) return fail("cannot write '" + temp + "'", true);
    if (::fsync(fd) != 0) return fail("cannot flush '" + temp + "'", true);
    if (::close(fd) != 0) return fail("cannot close '" + temp + "'", false);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail("cannot rename '" + temp + "' to '" + path + "'", false);

    // The rename itself lives in the folder: flush it too, or a power cut may undo it.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        SetError(error, "cannot flush the folder '" + folder + "'");
        if (dir >= 0) CloseKeepingErrno(dir);
        return false;  // the new content is in place, only its durability is in doubt
    }
    ::close(dir);
    return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot open '" + path + "'");
        return std::nullopt;
    }
    std::string out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) out.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, "cannot read '" + path + "'");
            CloseKeepingErrno(fd);
            return std::nullopt;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}
