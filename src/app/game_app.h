// The run of the game: settings from the command line, the world with its systems, the first
// scene, and the frame loop (fixed step when headless).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct RunOptions {
    bool headless = false;
    std::optional<int> frames;
    std::optional<double> seconds;
    std::string scene;  // empty: the first scene of the build list
    std::optional<int> level;
    uint64_t seed = 1;
    std::string dataDir;     // empty: the platform's data folder
    std::string configPath;  // empty: content/config/build.json
    std::string contentDir;  // empty: the shipped content folder
    std::string scriptPath;  // an input script to play (--script); empty: none
    std::string logLevel = "info";
};

// The content folder next to the working directory, else the one the build came from.
std::string DefaultContentDir();

// Plays the game; returns the process exit code.
int RunGame(const RunOptions& options);
// Checks every shipped scene and asset; prints located messages; non-zero on any error.
int RunValidate(const std::string& contentDir);
