// The run of the game: settings from the command line, the world with its systems, the first
// scene, and the frame loop (fixed step when headless).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/input/input_script.h"
#include "platform/net/http.h"

struct RunOptions {
    bool headless = false;
    std::optional<int> frames;
    std::optional<double> seconds;
    std::string scene;  // empty: the first scene of the build list
    std::optional<int> level;
    uint64_t seed = 1;
    std::string dataDir;     // empty: the platform's data folder
    std::string configPath;  // empty: content/config/build.json
    std::string adsPath;     // --ads FILE: the ad simulation instead of the configuration's
    std::string contentDir;  // empty: the shipped content folder
    std::string scriptPath;  // an input script to play (--script); empty: none
    std::string logLevel = "info";
    bool autoplay = false;  // the bot plays the current level (--autoplay)
    // Screenshots (rendered offscreen when headless): one at a time of the run, and/or a series.
    std::string screenshot;         // --screenshot FILE.png
    double screenshotAt = 0;        // --at SECONDS of the run
    double screenshotEvery = 0;     // --screenshot-every SECONDS; 0: no series
    std::string screenshotDir;      // --screenshot-dir DIR of the series (default "screenshots")
    std::string fontPath;           // --font FILE.ttf for the UI; empty: DejaVu Sans on the system
    bool debugOverlay = false;      // --debug-overlay: start with the debug overlay shown (F1)
    std::string recordPath;         // --record FILE: write the run's input and state hashes
    std::string replayPath;         // --replay FILE: play a recording back and compare its hashes
    bool forceReplay = false;       // --force: replay a recording of another build or content
    std::vector<std::string> args;  // the command line, kept in recordings
    // --dev: the developer shortcuts (complete, fail, unlock all) in the debug overlay. Never on
    // in a player's run.
    bool dev = false;
    bool wantsPictures() const { return !headless || !screenshot.empty() || screenshotEvery > 0; }
};

class DebugOverlay;
class SceneManager;
class World;

// The engine systems of a game run, in the order the frame needs them. Tests and benchmarks build
// their worlds with it too, so they play what the game plays.
struct GameSystems {
    std::string contentDir = "content";
    bool quietAudio = true;             // the null output instead of the sound device
    std::optional<InputScript> script;  // scripted input (--script)
    bool autoplay = false;
    bool gamepads = false;  // open game controllers; headless runs never do
    // Scene loads paced in real time (a window: the frame never waits for a load) instead of
    // frame for frame (headless runs and tests: the same frames on any machine).
    bool realTimeLoads = false;
    bool withAds = true;  // the simulated ad networks and the pop-ups (AdSystem)
    ads::Simulation ads = ads::Simulation::Default();  // how the ad networks serve
    HttpSettings http;                                 // the analytics requests' limits
    // Adds a system right before the touch controls sample (the recorder or the replayer): every
    // input source has written by then.
    std::function<void(World&)> beforeTouchControls;
};
SceneManager& AddGameSystems(World& world, GameSystems systems);
// Points every asset cache (clips, controllers, data assets, materials) at the content folder.
void SetContentRoots(const std::string& contentDir);

// Reads a build configuration: the ids and addresses (into AdIds), the HTTP limits and the ad
// simulation (into `systems`). `adsPath`, when given, names a file whose "adSimulation" (or the
// whole file) replaces the configuration's. Messages name the file and the JSON pointer.
bool LoadBuildConfig(const std::string& path, const std::string& adsPath, GameSystems& systems,
                     std::vector<std::string>& errors);

// The content folder next to the working directory, else the one the build came from.
std::string DefaultContentDir();

// The developer path (--dev): complete, fail and unlock buttons in the debug overlay.
void AddDeveloperShortcuts(DebugOverlay& overlay);

// Plays the game; returns the process exit code.
int RunGame(const RunOptions& options);
// Checks every shipped scene and asset; prints located messages; non-zero on any error.
int RunValidate(const std::string& contentDir);
