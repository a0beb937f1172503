// Scene loading by name or build index, single or additive, synchronous or spread over frames.
//
//   auto op = SceneManager::Current()->LoadSceneAsync("Gameplay", LoadSceneMode::Single);
//   co_await Until(op);   // in a TimedSequence of a DontDestroyOnLoad component
//
// An asynchronous load reads and parses its file (and the prefabs it names) on a worker thread
// from the moment it is asked for; the main thread picks the parsed document up at the end of a
// frame (progress 0.45), builds the objects at the ends of frames in slices (progress climbing to
// 0.9), and puts the scene in at the end of the frame its last slice ran, when
// allowSceneActivation is true: a single load first destroys every loaded scene but the
// DontDestroyOnLoad one and makes the new scene active; then every Awake, every OnEnable, and
// Start on the next frame. Loads run one at a time in the order they were asked for.
//
// Two pacings. Frame-exact (the default; headless runs and tests): the file is read and parsed on
// the main thread at the end of the frame the load was asked in, and a slice is a fixed amount of
// work, so a run takes
// the same frames on any machine. Real time (a window): a frame never waits for the worker, and a
// slice is a few milliseconds of building, so the frame rate holds while a level comes in.
#pragma once

#include <deque>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/scene_loader.h"
#include "platform/sequence/sequence.h"

enum class LoadSceneMode { Single, Additive };

// The handle of one asynchronous load. Callers read it; only allowSceneActivation is theirs to set.
class AsyncOperation : public Awaitable {
  public:
    bool isDone() const override { return done_; }

    float progress = 0;  // 0..0.9 while loading, 1 once the scene is in
    bool failed = false;
    std::string error;  // the first message of a failed load
    // False holds a built scene back at progress 0.9 (the queue behind it waits too).
    bool allowSceneActivation = true;
    std::string sceneName;
    LoadSceneMode mode = LoadSceneMode::Single;
    Scene* scene = nullptr;  // once the scene is in

  private:
    friend class SceneManager;
    // What the worker hands back: the scene's document (or the reasons there is none) and the
    // prefabs it names, parsed too.
    struct Parsed {
        std::shared_ptr<const nlohmann::json> doc;
        std::vector<std::string> errors;
        std::vector<std::pair<std::string, std::shared_ptr<const nlohmann::json>>> prefabs;
    };
    enum class Stage { Queued, Parsed, Building, Built, Placing };
    Stage stage_ = Stage::Queued;
    bool done_ = false;
    std::string path_;
    int buildIndex_ = -1;
    std::future<Parsed> reading_;
    std::shared_ptr<const nlohmann::json> doc_;
    std::unique_ptr<SceneBuild> build_;
    LoadResult built_;
    std::unique_ptr<World::Placement> placement_;
};

// How loads share frames with the game (see the top of this file).
enum class LoadPacing { FrameExact, RealTime };

class SceneManager : public EngineSystem {
  public:
    // Works on the current world (the one AddSystem is called on):
    // world.AddSystem<SceneManager>(root).
    explicit SceneManager(std::string contentRoot = {});
    SceneManager(World& world, std::string contentRoot);
    ~SceneManager() override;

    // The current world's scene manager; null when it has none.
    static SceneManager* Current();

    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at once (start-up, tests). Null when the scene is not listed or its data is broken;
    // the reasons are logged.
    Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);

    // A loaded scene by name (not one still loading); null when none.
    Scene* GetSceneByName(std::string_view name) const;
    // Loaded scenes, not counting the DontDestroyOnLoad one.
    int sceneCount() const;
    Scene* GetActiveScene() const { return world_.activeScene(); }
    bool SetActiveScene(Scene* scene);

    AssetDatabase& assets() { return assets_; }
    const BuildList& buildList() { return assets_.buildList(); }
    // Loads waiting or in progress.
    size_t pendingLoads() const { return queue_.size(); }

    void SetPacing(LoadPacing pacing) { pacing_ = pacing; }
    LoadPacing pacing() const { return pacing_; }
    // Milliseconds of building per frame under real-time pacing.
    double sliceMilliseconds = 4;
    // Work items per frame under frame-exact pacing: the shipped scenes fit in one.
    size_t sliceUnits = 20000;

    void EndOfFrame() override;
    void Shutdown() override;

  private:
    std::shared_ptr<AsyncOperation> Request(int index, std::string requested, LoadSceneMode mode);
    Scene* LoadNow(const std::shared_ptr<AsyncOperation>& op);
    void StartReading(AsyncOperation& op);
    // True once the parse is in hand (or failed); waits for it only when `wait`.
    bool TakeParsed(AsyncOperation& op, bool wait);
    void Parse(AsyncOperation& op);
    void BeginBuild(AsyncOperation& op);
    void BuildSlice(AsyncOperation& op, SliceBudget budget);
    void Build(AsyncOperation& op);
    // Puts a built scene in: at once when `whole`, else over frames from the next slice on.
    void Activate(const std::shared_ptr<AsyncOperation>& op, bool whole);
    // Wakes more of the scene going in over frames; true once it is in.
    bool ContinuePlacing(SliceBudget::Clock::time_point deadline);
    // Lets a finished build go on a worker (real time) or here.
    void Release(std::unique_ptr<SceneBuild> build);
    void Fail(AsyncOperation& op, const std::vector<std::string>& errors);

    World& world_;
    AssetDatabase assets_;
    std::deque<std::shared_ptr<AsyncOperation>> queue_;
    LoadPacing pacing_ = LoadPacing::FrameExact;
    std::shared_ptr<AsyncOperation> placing_;  // a scene going in over frames
    std::future<void> releasing_;              // the last build, being freed on a worker
};
