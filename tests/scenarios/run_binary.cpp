// Child-process runner for scenario tests.
#include "run_binary.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

// Each runner starts the executable as a child with stdout and stderr on one pipe, reads that pipe
// until it closes, and only then waits for the exit status. The order matters: a child blocked on
// a full pipe would never exit if the wait came first. The runners differ only in what they do to
// the child while reading: nothing, a signal once some text appears, or a kill at a deadline.
extern char** environ;

namespace {
// Starts the binary with its output on a pipe; false (and a message in `r`) when it cannot.
bool Start(const std::vector<std::string>& args, RunResult& r, pid_t& pid, int& out) {
    const char* bin = std::getenv("BRAKKA_BIN");
    // An unset or empty variable falls back to a path relative to the working directory;
    // posix_spawn does not search PATH.
    std::string program = bin && *bin ? bin : "build/default/brakka";
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in `all`, which must not change or go away before the
    // spawn. The list has to end with a null pointer.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) {
        r.output = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its own write end, or the reads would never see end of file after the
    // child exits.
    close(fds[1]);
    // posix_spawn returns its error as a number. The read end is closed here because the caller
    // gets no descriptor on failure.
    if (rc != 0) {
        close(fds[0]);
        r.output = "could not start " + program;
        return false;
    }
    out = fds[0];
    return true;
}

int ExitCode(int status) {
    // A child ended by a signal reports 128 plus its number, as shells do: SIGKILL is 9, giving
    // 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
}  // namespace

RunResult RunBrakka(const std::vector<std::string>& args) {
    RunResult r;
    pid_t pid = 0;
    int out = -1;
    // When the start fails, exitCode stays -1 and the output holds the reason.
    if (!Start(args, r, pid, out)) return r;
    char buf[4096];
    ssize_t n;
    while ((n = read(out, buf, sizeof buf)) > 0) r.output.append(buf, static_cast<size_t>(n));
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = ExitCode(status);
    return r;
}

StoppedRun RunBrakkaAndSignal(const std::vector<std::string>& args, const std::string& waitFor,
                              int signal) {
    StoppedRun r;
    pid_t pid = 0;
    int out = -1;
    if (!Start(args, r, pid, out)) return r;
    using clock = std::chrono::steady_clock;
    clock::time_point sent{};
    bool signalled = false;
    char buf[4096];
    ssize_t n;
    while ((n = read(out, buf, sizeof buf)) > 0) {
        r.output.append(buf, static_cast<size_t>(n));
        // The search covers all output so far, so text split across two reads is still found.
        // Reading goes on after the signal to collect what the child prints while stopping.
        if (!signalled && r.Contains(waitFor)) {
            kill(pid, signal);
            sent = clock::now();
            signalled = true;
        }
    }
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    // Taken after waitpid, so it covers the child's whole shutdown.
    if (signalled) r.secondsToExit = std::chrono::duration<double>(clock::now() - sent).count();
    r.exitCode = ExitCode(status);
    return r;
}

RunResult RunBrakkaAndKill(const std::vector<std::string>& args, std::chrono::microseconds after) {
    RunResult r;
    pid_t pid = 0;
    int out = -1;
    if (!Start(args, r, pid, out)) return r;
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + after;
    bool killed = false;
    char buf[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        // The cast drops fractions: with 2.5 ms left the count is 2 and poll waits up to 3 ms,
        // past the deadline; with 0.5 ms left it is 0 and the kill comes at once.
        if (!killed && left.count() <= 0) {
            kill(pid, SIGKILL);
            killed = true;
        }
        pollfd p{out, POLLIN, 0};
        // After the kill there is no deadline left, so poll waits without limit for the pipe to
        // close. An interrupted poll just goes round again.
        if (poll(&p, 1, killed ? -1 : static_cast<int>(left.count()) + 1) < 0) continue;
        // A hang-up must lead to a read as well: it drains what is left and then returns 0, which
        // ends the loop.
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = read(out, buf, sizeof buf);
        if (n <= 0) break;
        r.output.append(buf, static_cast<size_t>(n));
    }
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = ExitCode(status);
    return r;
}
