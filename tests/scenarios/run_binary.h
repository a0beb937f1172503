// Runs the brakka executable as a player would and collects what it prints.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
    bool Contains(const std::string& s) const { return output.find(s) != std::string::npos; }
};

// `args` are passed as they are (no shell); the binary comes from $BRAKKA_BIN.
RunResult RunBrakka(const std::vector<std::string>& args);

// As RunBrakka, but once the output shows `waitFor` the process is sent `signal`;
// `secondsToExit` is how long it took to end after that (negative when the line never came).
struct StoppedRun : RunResult {
    double secondsToExit = -1;
};
StoppedRun RunBrakkaAndSignal(const std::vector<std::string>& args, const std::string& waitFor,
                              int signal);

// As RunBrakka, but killed with SIGKILL once `after` has passed (exit code 137), unless it ended
// first.
RunResult RunBrakkaAndKill(const std::vector<std::string>& args, std::chrono::microseconds after);
