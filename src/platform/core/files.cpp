// POSIX reads with the checks done on the open descriptor, so what is checked is what is read.
#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

// Reads whole files under a size limit, tells a listener about them, and tests whether a path
// stays inside a folder. ReadFileLimited wraps ReadFileLimitedInto, which opens the file, checks
// its type and size, reads it in chunks, closes it and then calls the listener; a refused file
// never reaches the listener. SizeText words the limit in messages and uses a larger unit only
// when it divides exactly: 8388608 gives 8 MB, 1536 gives 1536 bytes.
std::string SizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return fmt::format("{} MB", bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0) return fmt::format("{} KB", bytes >> 10);
    return fmt::format("{} bytes", bytes);
}

namespace {
std::mutex gListenerMutex;
FileReadListener gListener;
}  // namespace

void SetFileReadListener(FileReadListener listener) {
    std::lock_guard lock(gListenerMutex);
    gListener = std::move(listener);
}

std::optional<std::string> ReadFileLimited(const std::string& path, size_t maxBytes,
                                           std::string* error, int* errnoOut) {
    std::string out;
    if (!ReadFileLimitedInto(path, maxBytes, out, error, errnoOut)) return std::nullopt;
    return out;
}

bool ReadFileLimitedInto(const std::string& path, size_t maxBytes, std::string& out,
                         std::string* error, int* errnoOut) {
    // Returns false so that each refusal is a single return; both of the caller's pointers may be
    // null.
    auto fail = [&](const std::string& why, int err) {
        if (error) *error = why;
        if (errnoOut) *errnoOut = err;
        return false;
    };
    out.clear();
    if (errnoOut) *errnoOut = 0;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        return fail(fmt::format("cannot open the file: {}", std::strerror(err)), err);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Copied before close, which may overwrite errno.
        const int err = errno;
        ::close(fd);
        return fail(fmt::format("cannot read the file: {}", std::strerror(err)), err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(std::string("is not a regular file"), 0);
    }
    // Checked before the reserve below, so an oversized file costs no memory.
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail(fmt::format("the file has {} bytes; at most {} are read", st.st_size,
                                SizeText(maxBytes)),
                    0);
    }
    // Read until the end, but never past the limit: a file that grows while we read is refused.
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data came; try again.
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return fail(fmt::format("cannot read the file: {}", std::strerror(err)), err);
        }
        // Tested before the append, so `out` never holds more than `maxBytes`.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return fail(fmt::format("the file grew past {} while it was read", SizeText(maxBytes)),
                        0);
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // The lock is held during the call: a listener must not read through these functions or set a
    // listener, or it would wait on itself.
    std::lock_guard lock(gListenerMutex);
    if (gListener) gListener(path, out);
    return true;
}

bool ResolvesInside(const std::string& root, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(root, ec);
    if (ec) return false;
    const fs::path target = fs::weakly_canonical(path, ec);
    if (ec) return false;
    // Compared component by component, not as text: root /data/a refuses /data/ab, because "a" and
    // "ab" differ. The root itself counts as inside.
    auto b = base.begin(), t = target.begin();
    for (; b != base.end(); ++b, ++t)
        if (t == target.end() || *t != *b) return false;
    return true;
}
