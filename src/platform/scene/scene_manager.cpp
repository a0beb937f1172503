// Scene loads: the queue, its stages and the moment a scene goes in.
#include "platform/scene/scene_manager.h"

#include <chrono>
#include <filesystem>
#include <unordered_set>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/core/log.h"

namespace {
constexpr float kParsedProgress = 0.45f;
constexpr float kBuiltProgress = 0.9f;
// Prefab files the worker reads ahead for one scene; the build reads any beyond them itself.
constexpr size_t kMaxPrefetched = 256;

// A loading thread yields to the frame: on a core it shares with the main thread it runs while
// the frame waits for the display, not in the middle of the frame's work.
void LowerThisThreadsPriority() {
#if defined(__linux__)
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

// Collects the prefab paths a document names ("prefab": "prefabs/tank.json"), as the loader
// spells them.
void PrefabsNamed(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        if (auto p = j.find("prefab"); p != j.end() && p->is_string()) {
            const std::string& written = p->get_ref<const std::string&>();
            if (AssetDatabase::CheckPath(written).empty())
                out.push_back(std::filesystem::path(written).lexically_normal().generic_string());
        }
        for (auto& [key, value] : j.items()) PrefabsNamed(value, out);
    } else if (j.is_array()) {
        for (auto& value : j) PrefabsNamed(value, out);
    }
}

const char* ModeName(LoadSceneMode m) {
    return m == LoadSceneMode::Single ? "single" : "additive";
}
}  // namespace

SceneManager::SceneManager(std::string contentRoot)
    : SceneManager(World::Current(), std::move(contentRoot)) {}

SceneManager::SceneManager(World& world, std::string contentRoot)
    : world_(world), assets_(std::move(contentRoot)) {
    // A broken build list is reported once; loads by name then fail with their own line.
    for (auto& e : assets_.buildListErrors()) Log::Error("{}", e);
}

SceneManager::~SceneManager() = default;

SceneManager* SceneManager::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<SceneManager>() : nullptr;
}

std::shared_ptr<AsyncOperation> SceneManager::Request(int index, std::string requested,
                                                      LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    op->mode = mode;
    const BuildList& list = assets_.buildList();
    if (index < 0 || index >= static_cast<int>(list.scenes.size())) {
        op->sceneName = requested;
        op->error = "Scene " + requested +
                    " couldn't be loaded because it is not in the build list (" +
                    assets_.Label(BuildList::kPath) + ")";
        op->failed = true;
        op->done_ = true;
        Log::Error("{}", op->error);
        return op;
    }
    op->sceneName = list.scenes[static_cast<size_t>(index)].name;
    op->path_ = list.scenes[static_cast<size_t>(index)].path;
    op->buildIndex_ = index;
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
    auto op = Request(assets_.buildList().IndexOf(name), "'" + std::string(name) + "'", mode);
    if (!op->done_) {
        StartReading(*op);
        queue_.push_back(op);
    }
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    auto op = Request(buildIndex, "with build index " + std::to_string(buildIndex), mode);
    if (!op->done_) {
        StartReading(*op);
        queue_.push_back(op);
    }
    return op;
}

void SceneManager::StartReading(AsyncOperation& op) {
    // Frame for frame the parse is waited for at the end of this frame anyway: it is done there,
    // on the main thread, as it always was (and a headless run starts no thread for it).
    if (pacing_ == LoadPacing::FrameExact) return;
    // The worker has a database of its own over the same folder (reading touches nothing else), so
    // it may outlive this manager: whoever holds the operation holds the read.
    op.reading_ = std::async(std::launch::async, [root = assets_.root(), path = op.path_] {
        LowerThisThreadsPriority();
        AsyncOperation::Parsed out;
        AssetDatabase files(root);
        out.doc = files.ReadJson(path, out.errors);
        if (!out.doc) return out;
        std::vector<std::string> pending;
        PrefabsNamed(*out.doc, pending);
        std::unordered_set<std::string> seen;
        while (!pending.empty() && out.prefabs.size() < kMaxPrefetched) {
            std::string prefab = std::move(pending.back());
            pending.pop_back();
            if (!seen.insert(prefab).second || !files.Exists(prefab)) continue;
            std::vector<std::string> ignored;  // the build reports a broken prefab itself
            if (auto doc = files.ReadJson(prefab, ignored)) {
                PrefabsNamed(*doc, pending);
                out.prefabs.emplace_back(std::move(prefab), std::move(doc));
            }
        }
        return out;
    });
}

bool SceneManager::TakeParsed(AsyncOperation& op, bool wait) {
    if (!op.reading_.valid()) {
        Parse(op);  // a load that never went to the worker
        return true;
    }
    if (!wait && op.reading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    AsyncOperation::Parsed parsed = op.reading_.get();
    if (!parsed.doc) {
        Fail(op, parsed.errors);
        return true;
    }
    for (auto& [path, doc] : parsed.prefabs) assets_.Keep(path, std::move(doc));
    op.doc_ = std::move(parsed.doc);
    op.stage_ = AsyncOperation::Stage::Parsed;
    op.progress = kParsedProgress;
    return true;
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    return LoadNow(Request(assets_.buildList().IndexOf(name), "'" + std::string(name) + "'", mode));
}

Scene* SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    return LoadNow(Request(buildIndex, "with build index " + std::to_string(buildIndex), mode));
}

Scene* SceneManager::LoadNow(const std::shared_ptr<AsyncOperation>& op) {
    if (!op->done_) Parse(*op);
    if (!op->done_) Build(*op);
    if (!op->done_) Activate(op, true);
    return op->failed ? nullptr : op->scene;
}

void SceneManager::Fail(AsyncOperation& op, const std::vector<std::string>& errors) {
    for (auto& e : errors) Log::Error("{}", e);
    op.failed = true;
    op.done_ = true;
    op.error = errors.empty() ? "the load failed" : errors.front();
    Log::Error("Scene '{}' couldn't be loaded: {} error(s) in {}", op.sceneName, errors.size(),
               assets_.Label(op.path_));
}

void SceneManager::Parse(AsyncOperation& op) {
    std::vector<std::string> errors;
    op.doc_ = assets_.ReadJson(op.path_, errors);
    if (!op.doc_) return Fail(op, errors);
    op.stage_ = AsyncOperation::Stage::Parsed;
    op.progress = kParsedProgress;
}

void SceneManager::BeginBuild(AsyncOperation& op) {
    // The scene exists from now on but counts as loaded only once it is in.
    Scene& scene = world_.CreateScene(op.sceneName, op.buildIndex_, op.path_);
    scene.isLoaded = false;
    SceneLoadOptions options;
    options.place = false;
    op.build_ = std::make_unique<SceneBuild>(world_, assets_, op.doc_, op.path_, &scene, options);
    op.built_.scene = &scene;
    op.doc_.reset();
    op.stage_ = AsyncOperation::Stage::Building;
}

void SceneManager::BuildSlice(AsyncOperation& op, SliceBudget budget) {
    if (!op.build_->Step(budget)) {
        // Below the built mark until the last slice is through.
        op.progress =
            kParsedProgress + (kBuiltProgress - kParsedProgress) * 0.99f * op.build_->progress();
        return;
    }
    Scene* scene = op.built_.scene;
    op.built_ = op.build_->Finish();
    Release(std::move(op.build_));
    if (!op.built_.ok) {
        world_.UnloadScene(*scene);
        return Fail(op, op.built_.errors);
    }
    op.scene = scene;
    op.stage_ = AsyncOperation::Stage::Built;
    op.progress = kBuiltProgress;
}

void SceneManager::Build(AsyncOperation& op) {
    BeginBuild(op);
    BuildSlice(op, SliceBudget{});
}

void SceneManager::Release(std::unique_ptr<SceneBuild> build) {
    if (pacing_ == LoadPacing::FrameExact) return;
    // The previous release finished long ago; waiting for it only collects it.
    releasing_ = std::async(std::launch::async,
                            [b = std::shared_ptr<SceneBuild>(std::move(build))]() mutable {
                                LowerThisThreadsPriority();
                                b.reset();
                            });
}

void SceneManager::Activate(const std::shared_ptr<AsyncOperation>& shared, bool whole) {
    AsyncOperation& op = *shared;
    Scene* scene = op.scene;
    if (op.mode == LoadSceneMode::Single) {
        std::vector<Scene*> old;
        for (auto& s : world_.scenes())
            if (s.get() != scene && s.get() != &world_.dontDestroyOnLoadScene() && s->isLoaded)
                old.push_back(s.get());
        for (Scene* s : old) world_.UnloadScene(*s);
        world_.SetActiveScene(scene);
    } else if (!world_.activeScene()) {
        world_.SetActiveScene(scene);
    }
    scene->isLoaded = true;
    std::vector<SceneObject*> roots = std::move(op.built_.roots);
    op.built_ = {};
    if (whole) {
        op.progress = 1;
        op.done_ = true;
        Log::Info("Loaded scene '{}' ({})", op.sceneName, ModeName(op.mode));
        // Awake of everything, then OnEnable; Start comes with the next frame.
        world_.Place(roots);
        return;
    }
    // The same order over frames: every Awake of the scene, then every OnEnable; the load is done
    // (and Start comes with the frame after) once the last one ran.
    Log::Info("Loaded scene '{}' ({})", op.sceneName, ModeName(op.mode));
    op.stage_ = AsyncOperation::Stage::Placing;
    op.placement_ = world_.BeginPlace(roots);
    placing_ = shared;
}

void SceneManager::EndOfFrame() {
    const bool exact = pacing_ == LoadPacing::FrameExact;
    const SliceBudget budget =
        exact ? SliceBudget::Units(sliceUnits) : SliceBudget::Milliseconds(sliceMilliseconds);
    if (placing_) {
        ContinuePlacing(budget.deadline);  // a scene going in holds the queue behind it
        return;
    }
    if (queue_.empty()) return;
    std::shared_ptr<AsyncOperation> op = queue_.front();
    bool built = false;  // a slice of building ran this frame
    switch (op->stage_) {
        case AsyncOperation::Stage::Queued:
            if (!TakeParsed(*op, exact)) return;  // still on the worker: ask again next frame
            break;
        case AsyncOperation::Stage::Parsed:
            BeginBuild(*op);
            BuildSlice(*op, budget);
            built = true;
            break;
        case AsyncOperation::Stage::Building:
            BuildSlice(*op, budget);
            built = true;
            break;
        case AsyncOperation::Stage::Built:
        case AsyncOperation::Stage::Placing:
            break;
    }
    // Off the queue before the scene goes in: its components may ask for the next load.
    if (op->done_) {
        queue_.pop_front();
        return;
    }
    if (op->stage_ != AsyncOperation::Stage::Built || !op->allowSceneActivation) return;
    // In real time a scene goes in on a frame of its own, not on top of a slice of building.
    if (!exact && built) return;
    queue_.pop_front();
    Activate(op, exact);
    if (placing_) ContinuePlacing(budget.deadline);  // the first share now, the rest after
}

bool SceneManager::ContinuePlacing(SliceBudget::Clock::time_point deadline) {
    std::shared_ptr<AsyncOperation> op = placing_;
    if (!world_.ContinuePlace(*op->placement_, deadline)) return false;
    placing_.reset();
    op->placement_.reset();
    op->progress = 1;
    op->done_ = true;
    return true;
}

void SceneManager::Shutdown() {
    queue_.clear();
    placing_.reset();
    if (releasing_.valid()) releasing_.wait();
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (auto& s : world_.scenes())
        if (s.get() != &world_.dontDestroyOnLoadScene() && s->isLoaded && s->name == name)
            return s.get();
    return nullptr;
}

int SceneManager::sceneCount() const {
    int n = 0;
    for (auto& s : world_.scenes())
        if (s.get() != &world_.dontDestroyOnLoadScene() && s->isLoaded) ++n;
    return n;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || !scene->isLoaded || scene == &world_.dontDestroyOnLoadScene()) return false;
    for (auto& s : world_.scenes())
        if (s.get() == scene) {
            world_.SetActiveScene(scene);
            return true;
        }
    return false;
}
