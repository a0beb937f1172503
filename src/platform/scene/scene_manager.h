// Scene loading by name or build index, single or additive, synchronous or spread over frames.
//
//   auto op = SceneManager::Current()->LoadSceneAsync("Gameplay", LoadSceneMode::Single);
//   co_await Until(op);   // in a TimedSequence of a DontDestroyOnLoad component
//
// An asynchronous load reads and parses the file at the end of one frame, builds its objects at
// the end of the next (progress 0 -> 0.45 -> 0.9), and puts the scene in at the end of that frame
// when allowSceneActivation is true: a single load first destroys every loaded scene but the
// DontDestroyOnLoad one and makes the new scene active; then every Awake, every OnEnable, and
// Start on the next frame. Loads run one at a time in the order they were asked for.
#pragma once

#include <deque>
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
    enum class Stage { Queued, Parsed, Built };
    Stage stage_ = Stage::Queued;
    bool done_ = false;
    std::string path_;
    int buildIndex_ = -1;
    std::shared_ptr<const nlohmann::json> doc_;
    LoadResult built_;
};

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

    void EndOfFrame() override;
    void Shutdown() override;

  private:
    std::shared_ptr<AsyncOperation> Request(int index, std::string requested, LoadSceneMode mode);
    Scene* LoadNow(const std::shared_ptr<AsyncOperation>& op);
    void Parse(AsyncOperation& op);
    void Build(AsyncOperation& op);
    void Activate(AsyncOperation& op);
    void Fail(AsyncOperation& op, const std::vector<std::string>& errors);

    World& world_;
    AssetDatabase assets_;
    std::deque<std::shared_ptr<AsyncOperation>> queue_;
};
