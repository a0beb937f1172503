// The run loop.
#include "app/game_app.h"

#include "app/autoplay.h"
#include "app/replay.h"
#include "app/stop_signals.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <nlohmann/json.hpp>

#include "game/ads/ad_ids.h"
#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "game/core/game_manager.h"
#include "game/persistence/pref_keys.h"
#include "game/types.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/animation/animator_system.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_system.h"
#include "platform/camera/scene_pointer.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/gamepad_input.h"
#include "platform/input/input_script.h"
#include "platform/input/touch_controls.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/material.h"
#include "platform/render/render_system.h"
#include "platform/render/ui_overlay.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/data_asset.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/validate.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/folder_lock.h"
#include "platform/storage/preference_system.h"
#include "platform/timeline/timeline.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"

namespace fs = std::filesystem;

std::string DefaultContentDir() {
    if (fs::exists("content/build.json")) return "content";
    // Next to the executable or a few folders up (build/<preset>/brakka in a checkout).
    std::error_code ec;
    fs::path at = fs::read_symlink("/proc/self/exe", ec).parent_path();
    for (int i = 0; !ec && i < 4 && !at.empty(); ++i, at = at.parent_path())
        if (fs::exists(at / "content" / "build.json")) return (at / "content").string();
    return "content";
}

namespace {

// A configuration file: a regular file of modest size, parsed with located messages.
std::shared_ptr<const nlohmann::json> ReadConfigFile(const std::string& path,
                                                     std::vector<std::string>& errors) {
    constexpr uintmax_t kMaxBytes = 1u << 20;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        errors.push_back(path + ": cannot open the build configuration");
        return nullptr;
    }
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxBytes) {
        errors.push_back(fmt::format("{}: the file has {} bytes; a configuration is at most {}",
                                     path, ec ? 0 : size, kMaxBytes));
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
        errors.push_back(path + ": cannot read the file");
        return nullptr;
    }
    auto doc = AssetDatabase::ParseJson(text, path, errors);
    if (doc && !doc->is_object()) {
        errors.push_back(path + ": /: the build configuration is an object");
        return nullptr;
    }
    return doc;
}

bool ReadHttpSettings(const nlohmann::json& analytics, const std::string& label, HttpSettings& out,
                      std::vector<std::string>& errors) {
    HttpSettings s = out;
    bool ok = true;
    auto number = [&](const char* key, float lo, float hi, auto& target) {
        if (!analytics.contains(key)) return;
        const nlohmann::json& v = analytics[key];
        if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi) {
            errors.push_back(fmt::format("{}: /analytics/{}: expected a number from {} to {}",
                                         label, key, lo, hi));
            ok = false;
            return;
        }
        target = v.get<std::remove_reference_t<decltype(target)>>();
    };
    number("timeoutSeconds", 0.05f, 300, s.timeoutSeconds);
    number("connectTimeoutSeconds", 0.05f, 300, s.connectTimeoutSeconds);
    number("maxInFlight", 1, 64, s.maxInFlight);
    if (ok) out = s;
    return ok;
}

// What a headless run ends with: the mission state, for people reading the log and for tests.
void PrintSummary(World& world) {
    Log::Info("Run ended after {} frames ({:.2f} s of game time)", world.clock().frameCount,
              world.clock().time);
    if (ActivityManager* m = ActivityManager::Instance()) {
        std::string active;
        for (auto& row : m->Activity)
            if (Activity* a = row.m_Activity.get(); a && a->gameObject().activeInHierarchy())
                active += (active.empty() ? "" : ", ") + a->gameObject().name;
        Log::Info("Active activities: {}", active.empty() ? "none" : active);
    }
    if (UIManager* ui = UIManager::Instance()) {
        auto shown = [](const Ref<SceneObject>& panel) {
            return panel && panel->activeInHierarchy() ? "shown" : "hidden";
        };
        Log::Info("Mission complete panel: {}; mission failed panel: {}",
                  shown(ui->MissionCompletePanel), shown(ui->MissionFailedPanel));
    }
    Log::Info("UnlockLevel: {}", GetPref(PrefKeys::kUnlockLevel));
    if (GameManager* g = GameManager::Instance())
        if (Animator* p = g->Player.get()) {
            const vec3 pos = p->transform().position();
            Log::Info("Player '{}' at ({:.2f}, {:.2f}, {:.2f})", p->gameObject().name, pos.x, pos.y,
                      pos.z);
        }
}

}  // namespace

bool LoadBuildConfig(const std::string& path, const std::string& adsPath, GameSystems& systems,
                     std::vector<std::string>& errors) {
    const size_t before = errors.size();
    auto config = ReadConfigFile(path, errors);
    if (!config) return false;
    AdIds::Load(*config, path, errors);
    if (config->contains("analytics") && (*config)["analytics"].is_object())
        ReadHttpSettings((*config)["analytics"], path, systems.http, errors);
    ads::Simulation sim = ads::Simulation::Default();
    if (config->contains("adSimulation"))
        ads::Simulation::Parse((*config)["adSimulation"], path, sim, errors);
    if (!adsPath.empty()) {
        if (auto own = ReadConfigFile(adsPath, errors)) {
            const nlohmann::json& j = own->contains("adSimulation") ? (*own)["adSimulation"] : *own;
            ads::Simulation fromFile = ads::Simulation::Default();
            if (ads::Simulation::Parse(j, adsPath, fromFile, errors)) sim = std::move(fromFile);
        }
    }
    if (errors.size() != before) return false;
    systems.ads = std::move(sim);
    return true;
}

void AddDeveloperShortcuts(DebugOverlay& overlay) {
    overlay.actions.push_back({"Complete mission", [] {
                                   if (ActivityManager* m = ActivityManager::Instance())
                                       m->CurrentActivityComplete();
                               }});
    overlay.actions.push_back({"Fail mission", [] {
                                   if (ActivityManager* m = ActivityManager::Instance())
                                       m->CurrentActivityFailed();
                               }});
    overlay.actions.push_back({"Unlock every level", [] {
                                   const int total = GetPref(PrefKeys::kTotalLevels);
                                   SetPref(PrefKeys::kUnlockLevel, total > 0 ? total - 1 : 0);
                               }});
    Log::Info("Developer shortcuts are in the debug overlay (F1)");
}

int RunValidate(const std::string& contentDir) {
    RegisterAllTypes();
    SetContentRoots(contentDir);
    std::vector<std::string> messages;
    int errors = ValidateContent(contentDir, messages);
    // Assets no scene has to mention yet are read too: animator controllers (with the clips they
    // name), and materials, so a broken one does not wait for the scene that draws it.
    auto readEach = [&](const std::string& folder, std::string_view suffix, auto load) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(contentDir + "/" + folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (!name.ends_with(suffix)) continue;
            std::string error;
            if (!load(folder + "/" + name, error)) {
                messages.push_back(error);
                ++errors;
            }
        }
    };
    readEach("animation", ".controller.json", AnimationAssets::LoadController);
    readEach("materials", ".material.json", Materials::Load);
    readEach("timelines", ".timeline.json", TimelineAssets::Load);
    for (auto& m : messages) std::cout << m << "\n";
    if (errors > 0) {
        std::cout << "validate: " << errors << " error(s) in " << contentDir << "\n";
        return 1;
    }
    std::cout << "validate: " << contentDir << " is sound\n";
    return 0;
}

void SetContentRoots(const std::string& contentDir) {
    // Each asset kind keeps its own cache, read from the one content folder.
    AudioClips::SetContentRoot(contentDir);
    AnimationAssets::SetContentRoot(contentDir);
    DataAssets::SetContentRoot(contentDir);
    Materials::SetContentRoot(contentDir);
    TimelineAssets::SetContentRoot(contentDir);
}

SceneManager& AddGameSystems(World& world, GameSystems s) {
    SetContentRoots(s.contentDir);
    const Application& app = world.application();
    world.AddSystem<PreferenceSystem>(app.persistentDataPath + "/" + PreferenceStore::kFileName);
    SceneManager& scenes = world.AddSystem<SceneManager>(s.contentDir);
    if (s.realTimeLoads) scenes.SetPacing(LoadPacing::RealTime);
    world.AddSystem<AudioSystem>(s.quietAudio, s.contentDir);
    // Scripted input and the bot play first in the input phase, so the layers they write into
    // (touch controls, then the UI pointer) see their actions in the same frame.
    if (s.script) world.AddSystem<InputScriptPlayer>(std::move(*s.script));
    if (s.autoplay) world.AddSystem<AutoplayBot>(world);
    world.AddSystem<GamepadInput>(!s.gamepads);  // pads write before the layer samples
    if (s.beforeTouchControls) s.beforeTouchControls(world);
    world.AddSystem<TouchControls>();
    world.AddSystem<UiInput>();
    world.AddSystem<ScenePointer>();  // touches that no UI takes reach the 3D scene
    world.AddSystem<TweenSystem>();
    if (s.withAds) world.AddSystem<ads::AdSystem>(world, s.ads);
    world.AddSystem<HttpClient>(s.http);
    PhysicsWorld& physics = world.AddSystem<PhysicsWorld>();
    for (auto [a, b] : scenes.buildList().ignoredCollisions) physics.IgnoreLayerCollision(a, b);
    world.AddSystem<NavMesh>().SetBackgroundBakes(s.realTimeLoads);
    world.AddSystem<AnimatorSystem>(&world);
    return scenes;
}

int RunGame(const RunOptions& given) {
    const RunOptions& early = given;
    LogLevel level = LogLevel::Info;
    Log::ParseLevel(early.logLevel, level);
    Log::SetLevel(level);
    RegisterAllTypes();

    const std::string contentDir =
        early.contentDir.empty() ? DefaultContentDir() : early.contentDir;
    const std::string configPath =
        early.configPath.empty() ? contentDir + "/config/build.json" : early.configPath;
    // A recording lists every content file the run reads, from the configuration on.
    std::optional<ContentReads> contentRead;
    if (!early.recordPath.empty() && early.replayPath.empty()) contentRead.emplace(contentDir);
    GameSystems systems;
    {
        std::vector<std::string> errors;
        if (!LoadBuildConfig(configPath, early.adsPath, systems, errors)) {
            for (auto& e : errors) Log::Error("{}", e);
            return 2;
        }
    }
    // A replay starts from what the recording started from: its seed, scene and level, its
    // preference store and game data in a folder of its own, and no input but its own.
    RunOptions replayed;
    std::optional<InputRecording> recording;
    std::string replayDir;
    if (!early.replayPath.empty()) {
        std::string error;
        recording = InputRecording::Load(early.replayPath, error);
        if (!recording) {
            Log::Error("{}", error);
            return 2;
        }
        const std::vector<std::string> changed = ChangedContent(contentDir, recording->files);
        if (recording->build != RecordingBuild() || !changed.empty()) {
            if (recording->build != RecordingBuild())
                Log::Error("{}: recorded by build {}; this is build {}", early.replayPath,
                           recording->build, RecordingBuild());
            if (!changed.empty()) {
                const size_t shown = std::min<size_t>(changed.size(), 8);
                Log::Error("{}: {} of the {} content file(s) the run read changed since: {}{}",
                           early.replayPath, changed.size(), recording->files.size(),
                           fmt::join(changed.begin(), changed.begin() + shown, ", "),
                           changed.size() > shown ? ", ..." : "");
            }
            if (!early.forceReplay) {
                Log::Error(
                    "{}: the recording is stale: re-record it (it was made by: brakka {}), "
                    "or pass --force to play it anyway",
                    early.replayPath, fmt::join(recording->args, " "));
                return 8;
            }
        }
        replayed = early;
        replayed.seed = recording->seed;
        replayed.scene = recording->scene;
        replayed.level = recording->level;
        replayed.scriptPath.clear();
        replayed.autoplay = false;
        replayed.frames = static_cast<int>(recording->frameTimes.size());
        replayed.seconds.reset();
        char dir[] = "/tmp/brakka-replay-XXXXXX";
        if (!::mkdtemp(dir)) {
            Log::Error("Cannot make a data folder for the replay");
            return 2;
        }
        replayDir = dir;
        replayed.dataDir = replayDir;
        {
            PreferenceStore prefs(replayDir + "/" + PreferenceStore::kFileName);
            for (auto& [k, v] : recording->prefs)
                v.isText ? prefs.SetString(k, v.text) : prefs.SetInt(k, v.number);
            prefs.Commit();
        }
        std::string why;
        if (recording->gameData &&
            !WriteFileAtomically(replayDir + "/Quillmoor.Data", *recording->gameData, &why)) {
            Log::Error("Cannot prepare the replay's game data: {}", why);
            return 2;
        }
    }
    struct RemoveDir {
        std::string path;
        ~RemoveDir() {
            std::error_code e;
            if (!path.empty()) fs::remove_all(path, e);
        }
    } removeReplayDir{replayDir};
    const RunOptions& o = recording ? replayed : given;

    std::optional<InputScript> script;
    if (!o.scriptPath.empty()) {
        std::vector<std::string> errors;
        script = InputScript::Load(o.scriptPath, errors);
        for (auto& e : errors) Log::Error("{}", e);
        if (!script) return 2;
    }

    stop_signals::Install();
    World world;
    Application& app = world.application();
    app.headless = o.headless;
    app.persistentDataPath = o.dataDir.empty() ? Application::DefaultDataPath() : o.dataDir;
    std::error_code ec;
    fs::create_directories(app.persistentDataPath, ec);
    if (ec) {
        Log::Error("{}: cannot create the data folder: {}", app.persistentDataPath, ec.message());
        return 2;
    }
    // Held until the run ends: a second run on the same folder would race this one's saves.
    std::string lockError;
    std::optional<FolderLock> dataLock = FolderLock::Acquire(app.persistentDataPath, lockError);
    if (!dataLock) {
        Log::Error("{}", lockError);
        return 6;
    }
    world.random().Seed(o.seed);
    if (systems.ads.seed == 0) systems.ads.seed = o.seed;  // the ads replay with the run
    systems.contentDir = contentDir;
    systems.quietAudio = o.headless;               // a desktop run tries the sound device
    systems.gamepads = !o.headless && !recording;  // a replay's pads are in its recording
    // Recorded and replayed runs load scenes by frames, not by milliseconds of the machine they
    // run on, so a recording made headless plays the same in a window and back.
    const bool recorded = recording || !o.recordPath.empty();
    systems.realTimeLoads = !o.headless && !recorded;
    if (script) systems.script = std::move(*script);
    systems.autoplay = o.autoplay;
    InputRecorder* recorder = nullptr;
    InputReplayer* replayer = nullptr;
    InputRecording header;  // lives until AddGameSystems has handed it to the recorder
    if (recording) {
        // The window opens at the size the recording started with.
        if (auto first = recording->input.find(1); first != recording->input.end())
            for (const InputEvent& e : first->second)
                if (e.kind == InputEvent::Kind::Resize) {
                    app.screenWidth = static_cast<int>(e.point.x);
                    app.screenHeight = static_cast<int>(e.point.y);
                }
        systems.beforeTouchControls = [&](World& w) {
            replayer = &w.AddSystem<InputReplayer>(w, std::move(*recording));
        };
    } else if (!o.recordPath.empty()) {
        // Said now, not after an hour of play: the file is written where the run ends.
        std::error_code ec;
        const fs::path folder = fs::path(o.recordPath).parent_path();
        if (!fs::is_directory(folder.empty() ? fs::path(".") : folder, ec) ||
            fs::is_directory(o.recordPath, ec)) {
            Log::Error("--record {}: expected a file in an existing folder", o.recordPath);
            return 2;
        }
        header.build = RecordingBuild();
        header.seed = o.seed;
        header.scene = o.scene;
        header.level = o.level;
        header.args = o.args;
        // What the run starts from: the stores as they are before the first scene.
        {
            PreferenceStore prefs(app.persistentDataPath + "/" + PreferenceStore::kFileName);
            prefs.ForEachValue([&](const std::string& k, bool isText, int n, const std::string& t) {
                header.prefs[k] = InputRecording::Pref{isText, n, t};
            });
        }
        std::string why;
        if (auto bytes =
                ReadFileLimited(app.persistentDataPath + "/Quillmoor.Data", 1u << 20, &why))
            header.gameData = std::move(*bytes);
        systems.beforeTouchControls = [&](World& w) {
            recorder = &w.AddSystem<InputRecorder>(w, std::move(header), o.recordPath,
                                                   contentRead ? &*contentRead : nullptr);
        };
    }
    SceneManager& scenes = AddGameSystems(world, std::move(systems));

    // Pictures: a desktop window, an offscreen surface for headless screenshots, or none at all.
    Window* window = nullptr;
    RenderSystem* render = nullptr;
    if (o.wantsPictures()) {
        std::string error;
        if (o.headless) {
            render = AddOffscreenRenderer(world, app.screenWidth, app.screenHeight, error);
            if (!render) {
                Log::Error("Cannot render screenshots: {}", error);
                return 4;
            }
            // Nobody watches a headless run: only the frames that become pictures are drawn.
            render->drawOnlyCaptures = true;
        } else {
            WindowOptions wo;
            wo.width = app.screenWidth;
            wo.height = app.screenHeight;
            std::unique_ptr<Window> w = Window::Open(wo, error);
            std::unique_ptr<RenderBackend> backend = w ? CreateGlBackend(error) : nullptr;
            if (backend) {
                window = w.get();
                if (replayer) window->SetDeviceInput(false);  // the recording is the input
                if (window->offscreen() || window->driver() == "offscreen")
                    Log::Warn("No display: the game plays in an offscreen window");
                render = &world.AddSystem<RenderSystem>(std::move(backend), std::move(w));
            } else {
                Log::Error("Cannot open the game window: {}", error);
                return 4;
            }
        }
    } else {
        world.AddSystem<RenderSystem>(CreateNullBackend(), nullptr);
    }
    // The UI canvases are drawn over every frame that has pixels, the debug overlay (F1) on top.
    if (render) {
        UiOverlay& ui = AddUiOverlay(world, *render, o.fontPath, o.debugOverlay);
        if (o.dev) AddDeveloperShortcuts(ui.debug());
    }

    std::string first = o.scene;
    if (o.level && first.empty()) first = "Gameplay";
    // Without a named scene the game starts at the first scene of the build list (the splash);
    // the scene manager has read that list already and reports a missing or broken one.
    const Scene* started = first.empty() ? scenes.LoadScene(0, LoadSceneMode::Single)
                                         : scenes.LoadScene(first, LoadSceneMode::Single);
    if (!started) return 3;
    if (o.level) {
        // The level is stored only when the loaded scene has it; nothing reads the key before
        // the first frame.
        if (ActivityManager* m = ActivityManager::Instance()) {
            std::vector<int> levels;
            for (auto& row : m->Activity) levels.push_back(row.LevelIndex);
            std::sort(levels.begin(), levels.end());
            if (!std::binary_search(levels.begin(), levels.end(), *o.level)) {
                Log::Error("--level {}: the scene '{}' has no such level (its levels: {})",
                           *o.level, started->name, fmt::join(levels, ", "));
                return 2;
            }
        }
        SetPref(PrefKeys::kActivity, *o.level);
    }

    const float fixedDt = 1.0f / 60.0f;
    const int64_t maxFrames =
        o.frames ? *o.frames : (o.seconds ? static_cast<int64_t>(*o.seconds / fixedDt + 0.5) : -1);
    const bool paced = !o.headless;
    // Screenshots are taken by the run's unscaled time, so a paused game still gets its pictures.
    bool shotPending = render && !o.screenshot.empty();
    double nextSeries = o.screenshotEvery > 0 ? o.screenshotEvery : -1;
    int seriesIndex = 0;
    using steady = std::chrono::steady_clock;
    auto next = steady::now();
    auto last = next;
    // A single screenshot with no length given: the run ends once the picture is written.
    const bool endAfterShot = shotPending && maxFrames < 0 && o.screenshotEvery <= 0;
    while (!app.quitRequested && !stop_signals::Received() &&
           (maxFrames < 0 || world.clock().frameCount < maxFrames)) {
        float dt = replayer ? replayer->FrameTime() : fixedDt;
        if (paced && !replayer) {
            const auto now = steady::now();
            // The real step, limited so a stall (a dragged window) does not leap the game ahead.
            dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.1f);
            last = now;
        }
        if (window) window->PumpEvents(world);
        if (app.quitRequested) break;
        if (render) {
            const double after = world.clock().unscaledTime + dt;
            if (shotPending && after + 1e-6 >= o.screenshotAt) {
                render->CaptureNextFrame(o.screenshot);
                shotPending = false;
            } else if (nextSeries > 0 && after + 1e-6 >= nextSeries) {
                render->CaptureNextFrame(fmt::format(
                    "{}/shot-{:04d}.png", o.screenshotDir.empty() ? "screenshots" : o.screenshotDir,
                    seriesIndex++));
                nextSeries += o.screenshotEvery;
            }
        }
        world.Frame(dt);
        if (endAfterShot && !shotPending) break;
        if (paced) {
            // Hold the target frame rate the game set (60 when it set none).
            const int fps = world.clock().targetFrameRate > 0 ? world.clock().targetFrameRate : 60;
            next += std::chrono::microseconds(1000000 / fps);
            const auto now = steady::now();
            if (next < now - std::chrono::milliseconds(100)) next = now;  // fell behind: catch up
            std::this_thread::sleep_until(next);
        }
    }
    int code = 0;
    if (const int signal = stop_signals::Received()) {
        Log::Info("Stopped by signal {}", signal);
        code = stop_signals::ExitCodeFor(signal);
    }
    if (shotPending && !stop_signals::Received()) {
        Log::Error("{}: the run ended before {:.2f} s, so no screenshot was taken", o.screenshot,
                   o.screenshotAt);
        code = 5;
    }
    if (render && render->failedCaptures() > 0) {
        Log::Error("{} screenshot(s) could not be written", render->failedCaptures());
        code = 5;
    }
    PrintSummary(world);
    // The systems go with the world: what the replay found is read first.
    const bool diverged = replayer && replayer->diverged();
    if (replayer && !diverged)
        Log::Info("Replay: {} state check(s) equal over {} frames", replayer->checksPassed(),
                  replayer->frames());
    if (recorder) {
        std::string error;
        if (recorder->Write(error)) {
            Log::Info("Recording written to {} ({} frames)", o.recordPath,
                      world.clock().frameCount);
        } else {
            Log::Error("{}: the recording was not written: {}", o.recordPath, error);
            code = 5;
        }
    }
    world.Shutdown();
    return diverged ? 7 : code;
}
