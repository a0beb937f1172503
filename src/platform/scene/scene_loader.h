// The scene-data loader: a scene file (a tree of object entries with components, prefab instances
// and "#id" references) becomes scene objects of a World. A load builds every object unplaced, sets
// every field, resolves every reference and only then, with no error at all, places the roots
// (every Awake before any OnEnable). With any error it destroys what it built: all or nothing.
//
//   { "name": "Gameplay", "objects": [
//       { "id": "Door", "layer": "Building", "position": [0, 0, 4],
//         "components": [ { "type": "Activity", "Cash": 150,
//                           "OnComplete": [ { "target": "#HUD:UIManager", "call": "PressButton" } ]
//                           } ],
//         "children": [ { "id": "Hinge", "active": false } ] },
//       { "id": "Tank", "prefab": "prefabs/tank.json",
//         "overrides": [ { "path": "Turret", "type": "tank", "fields": { "Speed": 3 } } ] } ] }
//
// Errors name the file (as "content/<path>"), the JSON pointer and what is wrong:
//   content/scenes/city.json: /objects/12/components/0/LevelCompleteEvent/0/call: 'Activity' has no
//   operation 'ActivityComplet'
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class World;
class SceneObject;
class AssetDatabase;
struct Scene;

struct LoadResult {
    bool ok = false;
    std::vector<std::string> errors;  // every located message of the load, in file order
    Scene* scene = nullptr;
    std::vector<SceneObject*> roots;  // the top-level objects; empty when the load failed
};

struct SceneLoadOptions {
    // Place the roots (Awake, OnEnable) after a clean build. Off for asynchronous loads, which
    // place at the end of a later frame, and for validation, which never runs the lifecycle.
    bool place = true;
    // References to ids found nowhere are left unbound instead of failing: a prefab checked on its
    // own may point at objects of the scenes that use it.
    bool allowOpenReferences = false;
};

// How much of a load one frame may do: until a moment passes, or a count of work items (objects
// built, fields read, references resolved, components woken) is reached, whichever comes first.
// At least one item always goes through, so a load always moves on.
struct SliceBudget {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::time_point::max();
    size_t maxUnits = SIZE_MAX;
    size_t units = 0;  // done so far in this slice

    static SliceBudget Milliseconds(double ms) {
        SliceBudget b;
        b.deadline = Clock::now() + std::chrono::microseconds(static_cast<int64_t>(ms * 1000));
        return b;
    }
    static SliceBudget Units(size_t n) {
        SliceBudget b;
        b.maxUnits = n;
        return b;
    }
    bool Spent() const {
        return units >= maxUnits ||
               (deadline != Clock::time_point::max() && Clock::now() >= deadline);
    }
};

class SceneBuilder;

// A scene load spread over frames: each Step builds a share (objects, then their fields, then
// their references) within the budget; Finish gives what LoadSceneJson would have, unplaced
// unless the options say otherwise, with the same located messages. Until then the objects exist
// unplaced (inactive, unwoken). `doc` is kept alive until the build goes: a large document takes
// a while to free, and the build's owner may let it go on another thread (it touches no object).
class SceneBuild {
  public:
    SceneBuild(World& world, AssetDatabase& assets, std::shared_ptr<const nlohmann::json> doc,
               std::string_view path, Scene* scene, const SceneLoadOptions& options);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    // True once everything is built (or the build failed).
    bool Step(SliceBudget& budget);
    // How far the build is, 0..1.
    float progress() const;
    LoadResult Finish();

  private:
    std::shared_ptr<const nlohmann::json> doc_;
    std::unique_ptr<SceneBuilder> builder_;
    bool done_ = false;
};

// Reads `path` ("scenes/city.json", content-relative) and loads it into `scene` (null: the
// active scene).
LoadResult LoadSceneFile(World& world, AssetDatabase& assets, std::string_view path,
                         Scene* scene = nullptr, const SceneLoadOptions& options = {});
// Loads a parsed scene document; `path` names it in messages.
LoadResult LoadSceneJson(World& world, AssetDatabase& assets, const nlohmann::json& doc,
                         std::string_view path, Scene* scene = nullptr,
                         const SceneLoadOptions& options = {});
// Loads a scene document given as text (tests, tools); syntax errors carry line and column.
LoadResult LoadSceneText(World& world, AssetDatabase& assets, std::string_view text,
                         std::string_view path, Scene* scene = nullptr,
                         const SceneLoadOptions& options = {});
// Builds the one object tree of a prefab file as a root of `scene`.
LoadResult LoadPrefabFile(World& world, AssetDatabase& assets, std::string_view path,
                          Scene* scene = nullptr, const SceneLoadOptions& options = {});
