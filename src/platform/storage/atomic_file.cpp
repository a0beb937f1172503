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
AtomicWriteHook gHook = nullptr;
void* gHookContext = nullptr;

StepOutcome Step(AtomicWriteStep step) {
    return gHook ? gHook(step, gHookContext) : StepOutcome::Go;
}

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

void SetAtomicWriteHook(AtomicWriteHook hook, void* context) {
    gHook = hook;
    gHookContext = context;
}

namespace {
// The folder (C text for open()) and the temporary name of the write under way, kept between
// writes so a save builds no text unless it fails.
struct WriteNames {
    std::string folder, temp;
};
void Name(WriteNames& names, std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view(".")
                                    : slash == 0                    ? std::string_view("/")
                                                                    : path.substr(0, slash);
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    names.folder.assign(folder);
    // Same folder as the target, so the rename never crosses file systems.
    names.temp.assign(folder).append(folder == "/" ? "." : "/.").append(file).append(".XXXXXX");
}
thread_local WriteNames tKept;
thread_local bool tKeptInUse = false;  // a write from inside a write names its files apart
}  // namespace

void PrepareAtomicWrite(std::string_view path) {
    if (!tKeptInUse) Name(tKept, path);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         const std::function<void()>& beforeRename) {
    WriteNames own;
    const bool keep = !tKeptInUse;
    WriteNames& names = keep ? tKept : own;
    Name(names, path);
    struct InUse {
        bool on;
        explicit InUse(bool o) : on(o) {
            if (on) tKeptInUse = true;
        }
        ~InUse() {
            if (on) tKeptInUse = false;
        }
    } inUse(keep);
    const std::string& folder = names.folder;
    std::string& temp = names.temp;

    const StepOutcome create = Step(AtomicWriteStep::CreateTemp);
    if (create == StepOutcome::Stop) return false;
    if (create == StepOutcome::Fail) errno = EIO;
    const int fd = create == StepOutcome::Fail ? -1 : ::mkstemp(temp.data());
    if (fd < 0) {
        SetError(error, "cannot create a temporary file in '" + folder + "'");
        return false;
    }
    auto fail = [&](const std::string& what, bool open) {
        SetError(error, what);
        if (open) CloseKeepingErrno(fd);
        ::unlink(temp.c_str());
        return false;
    };
    // A hook's Stop leaves everything as it is, the way a power cut would; Fail acts as EIO.
    bool stopped = false;
    auto go = [&](AtomicWriteStep step) {
        const StepOutcome o = Step(step);
        if (o == StepOutcome::Stop) stopped = true;
        if (o == StepOutcome::Fail) errno = EIO;
        return o == StepOutcome::Go;
    };
    auto stop = [&] {
        ::close(fd);  // a dead process's descriptors close; its files stay as they are
        return false;
    };
    if (!go(AtomicWriteStep::Write) || !WriteAll(fd, bytes))
        return stopped ? stop() : fail("cannot write '" + temp + "'", true);
    if (!go(AtomicWriteStep::FlushFile) || ::fsync(fd) != 0)
        return stopped ? stop() : fail("cannot flush '" + temp + "'", true);
    if (!go(AtomicWriteStep::Close))
        return stopped ? stop() : fail("cannot close '" + temp + "'", true);
    if (::close(fd) != 0) return fail("cannot close '" + temp + "'", false);
    if (beforeRename) beforeRename();
    if (!go(AtomicWriteStep::Rename) || ::rename(temp.c_str(), path.c_str()) != 0) {
        if (stopped) return false;
        return fail("cannot rename '" + temp + "' to '" + path + "'", false);
    }

    // The rename itself lives in the folder: flush it too, or a power cut may undo it.
    if (!go(AtomicWriteStep::FlushFolder)) {
        if (stopped) return false;
        SetError(error, "cannot flush the folder '" + folder + "'");
        return false;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        SetError(error, "cannot flush the folder '" + folder + "'");
        if (dir >= 0) CloseKeepingErrno(dir);
        return false;  // the new content is in place, only its durability is in doubt
    }
    ::close(dir);
    return true;
}

int RemoveStaleTemporaryFiles(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = "." + target.filename().string() + ".";
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    int removed = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        // mkstemp's six characters after the prefix, nothing else.
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
        std::error_code rm;
        if (e.is_regular_file(rm) && fs::remove(e.path(), rm)) ++removed;
    }
    return removed;
}
