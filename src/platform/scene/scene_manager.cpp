// Scene loads: the queue, its stages and the moment a scene goes in.
#include "platform/scene/scene_manager.h"

#include "platform/core/log.h"

namespace {
constexpr float kParsedProgress = 0.45f;
constexpr float kBuiltProgress = 0.9f;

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
    if (!op->done_) queue_.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    auto op = Request(buildIndex, "with build index " + std::to_string(buildIndex), mode);
    if (!op->done_) queue_.push_back(op);
    return op;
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
    if (!op->done_) Activate(*op);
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

void SceneManager::Build(AsyncOperation& op) {
    // The scene exists from now on but counts as loaded only once it is in.
    Scene& scene = world_.CreateScene(op.sceneName, op.buildIndex_, op.path_);
    scene.isLoaded = false;
    SceneLoadOptions options;
    options.place = false;
    op.built_ = LoadSceneJson(world_, assets_, *op.doc_, op.path_, &scene, options);
    op.doc_.reset();
    if (!op.built_.ok) {
        world_.UnloadScene(scene);
        return Fail(op, op.built_.errors);
    }
    op.scene = &scene;
    op.stage_ = AsyncOperation::Stage::Built;
    op.progress = kBuiltProgress;
}

void SceneManager::Activate(AsyncOperation& op) {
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
    op.progress = 1;
    op.done_ = true;
    Log::Info("Loaded scene '{}' ({})", op.sceneName, ModeName(op.mode));
    // Awake of everything, then OnEnable; Start comes with the next frame.
    world_.Place(roots);
}

void SceneManager::EndOfFrame() {
    if (queue_.empty()) return;
    std::shared_ptr<AsyncOperation> op = queue_.front();
    switch (op->stage_) {
        case AsyncOperation::Stage::Queued:
            Parse(*op);
            break;
        case AsyncOperation::Stage::Parsed:
            Build(*op);
            break;
        case AsyncOperation::Stage::Built:
            break;
    }
    // Off the queue before the scene goes in: its components may ask for the next load.
    if (op->done_) {
        queue_.pop_front();
        return;
    }
    if (op->stage_ == AsyncOperation::Stage::Built && op->allowSceneActivation) {
        queue_.pop_front();
        Activate(*op);
    }
}

void SceneManager::Shutdown() {
    queue_.clear();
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
