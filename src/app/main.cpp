// The brakka executable: play the game (windowed or headless) or validate the content.
#include <CLI/CLI.hpp>

#include <cmath>
#include <iostream>

#include <fmt/format.h>

#include "app/game_app.h"

namespace {
// A number option with bounds a person can read: NaN, infinities and values past the bound are
// refused with the bound written plainly, never as DBL_MAX's 309 digits.
CLI::Validator Between(double lo, double hi, bool loOpen, const std::string& unit) {
    // The wording follows loOpen: Between(0, 3.2e7, true, "seconds") gives "above 0 up to 32000000
    // seconds", while Between(1, 1e9, false, "frames") gives "from 1 up to 1000000000 frames".
    const std::string range =
        fmt::format("{} {} up to {} {}", loOpen ? "above" : "from", lo, hi, unit);
    // The lambda copies the bounds and the text, because the validator runs during parsing, long
    // after Between has returned. An empty result means the value is accepted; other text is the
    // error shown.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double v = 0;
            try {
                size_t used = 0;
                v = std::stod(text, &used);
                // std::stod stops at the first character it cannot use, so "12abc" yields 12 with
                // used at 2 of 5 characters and is refused here.
                if (used != text.size())
                    return "expected a number " + range + ", got '" + text + "'";
            } catch (const std::exception&) {
                // std::stod throws when no number starts the text ("abc") and when the number does
                // not fit a double ("1e999").
                return "expected a number " + range + ", got '" + text + "'";
            }
            // The finite test is needed for NaN, which std::stod accepts as "nan": every
            // comparison with NaN is false, so the bounds alone would let it through.
            if (!std::isfinite(v) || v > hi || v < lo || (loOpen && v <= lo))
                return "expected a number " + range + ", got '" + text + "'";
            return "";
        },
        range);
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Brakka - a giant ape loose in the city"};
    app.set_version_flag("--version", std::string(BRAKKA_VERSION));
    RunOptions o;
    // These three are parsed into locals and copied to the options only when given on the command
    // line, so that RunOptions can tell "not given" from a value such as level 0.
    int frames = 0;
    double seconds = 0;
    int level = 0;
    app.add_flag("--headless", o.headless, "No window; fixed time step of 1/60 s");
    // A year of frames or seconds is more than any run needs.
    auto* framesOpt = app.add_option("--frames", frames, "Stop after N frames")
                          ->check(Between(1, 1e9, false, "frames"));
    auto* secondsOpt = app.add_option("--seconds", seconds, "Stop after S seconds of game time")
                           ->check(Between(0, 3.2e7, true, "seconds"));
    app.add_option("--scene", o.scene, "Start in this scene of the build list");
    auto* levelOpt =
        app.add_option("--level", level, "Store this level number and enter the gameplay scene")
            ->check(Between(0, 1000000, false, ""));
    app.add_option("--seed", o.seed, "Seed of the random generator");
    app.add_option("--data-dir", o.dataDir, "Folder for the preference store and the game data")
        ->check(CLI::Validator(
            [](std::string& d) -> std::string {
                // An empty result is CLI11's sign for a good value, so the error text goes with
                // the empty name.
                return d.empty() ? "expected a folder, got an empty name" : "";
            },
            "FOLDER"));
    app.add_option("--config", o.configPath, "Build configuration file (JSON)");
    app.add_option("--ads", o.adsPath,
                   "Ad network simulation (JSON) instead of the configuration's");
    app.add_option("--content", o.contentDir, "Content folder");
    app.add_option("--script", o.scriptPath, "Play this input script (JSON of timed actions)");
    app.add_flag("--autoplay", o.autoplay,
                 "A bot plays the current level through the touch controls");
    app.add_option("--log-level", o.logLevel, "debug, info, warn or error")
        ->check(CLI::IsMember({"debug", "info", "warn", "warning", "error"}));

    app.add_option("--screenshot", o.screenshot, "Write a PNG of the frame at --at seconds");
    // Zero is allowed here, as the very start of the run, whereas the interval of
    // --screenshot-every must be above zero.
    app.add_option("--at", o.screenshotAt, "Seconds into the run for --screenshot")
        ->check(Between(0, 3.2e7, false, "seconds"));
    app.add_option("--screenshot-every", o.screenshotEvery,
                   "Write a PNG every S seconds of the run into --screenshot-dir")
        ->check(Between(0, 3.2e7, true, "seconds"));
    app.add_option("--screenshot-dir", o.screenshotDir, "Folder of the --screenshot-every series");
    app.add_option("--font", o.fontPath, "TrueType font of the UI (default: DejaVu Sans)");
    app.add_flag("--debug-overlay", o.debugOverlay,
                 "Show the debug overlay from the start (F1 toggles it in a window)");
    app.add_flag("--dev", o.dev,
                 "Developer shortcuts in the debug overlay: complete or fail the mission, unlock "
                 "every level");

    app.add_option("--record", o.recordPath,
                   "Write the run's input and a state hash every second to FILE");
    app.add_option("--replay", o.replayPath,
                   "Play a recording back (headless or in a window) and check its state hashes");
    app.add_flag("--force", o.forceReplay,
                 "With --replay: play a recording made by another build or content");

    std::string validateDir;
    auto* validate = app.add_subcommand("validate", "Check every shipped scene and asset");
    validate->add_option("DIR", validateDir, "Content folder (default: the shipped one)");

    try {
        // CLI11 also throws for --help and --version; app.exit prints the fitting text and returns
        // the exit code, which is 0 for those two.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    // The subcommand tests true once it was parsed, and the game never starts then. DIR wins over
    // --content, which wins over the default folder: "--content a validate b" checks b.
    if (*validate)
        return RunValidate(validateDir.empty()
                               ? (o.contentDir.empty() ? DefaultContentDir() : o.contentDir)
                               : validateDir);

    // The raw arguments, without the program name at index 0, go along beside the parsed options.
    for (int i = 1; i < argc; ++i) o.args.emplace_back(argv[i]);
    // An option tests true only if it appeared on the command line.
    if (*framesOpt) o.frames = frames;
    if (*secondsOpt) o.seconds = seconds;
    if (*levelOpt) o.level = level;
    return RunGame(o);
}
