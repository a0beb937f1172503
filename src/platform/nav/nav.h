// All the game sees of navigation: the tiled navigation mesh baked from the static colliders of
// the loaded scenes, agents that walk it together (avoiding each other), path queries with
// corners, and box obstacles whose tiles are rebuilt when they come and go. Recast and Detour stay
// behind this folder's .cpp files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/debug_draw.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/layer_mask.h"

// How a mesh is baked: the walking agent and the voxel grid.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;  // metres kept clear of walls [> 0]
    float agentHeight = 2;     // metres of headroom [> 0]
    float agentClimb = 0.4f;   // metres of step that can be walked up [>= 0]
    float agentSlope = 45;     // degrees of the steepest walkable slope [0..89]
    float cellSize = 0;        // metres of one voxel across; 0: a third of the radius
    float cellHeight = 0.2f;   // metres of one voxel up [> 0]
    int tileSize = 64;         // voxels along a tile's side [16..256]
    LayerMask layers = -1;     // static colliders on these layers are walked on
};

// Scene data: the environment that carries one bakes the navigation mesh of the loaded scenes
// when it starts, from the cache in the data folder when the geometry is unchanged.
class NavMeshSurface : public Component {
  public:
    float agentRadius = 0.5f;
    float agentHeight = 2;
    float agentClimb = 0.4f;
    float agentSlope = 45;
    float cellSize = 0;
    float cellHeight = 0.2f;
    int tileSize = 64;
    LayerMask layers = -1;
    bool useCache = true;  // read and write the baked tiles in the data folder

    NavMeshBuildSettings settings() const;
    void Start() override;
    // The mesh goes with the scene that baked it (the next environment bakes its own).
    void OnDestroy() override;

  private:
    bool baked_ = false;
};

// A box cut out of the mesh while enabled (a building's footprint). Enabling, disabling or
// destroying it rebuilds the tiles under it over the next frames. The colliders of its own object
// are not baked: the obstacle stands for them.
class NavMeshObstacle : public Component {
  public:
    vec3 center{0};  // metres, local
    vec3 size{1};    // metres, local edge lengths [each >= 0]

    void OnEnable() override;
    void OnDisable() override;
    // World-space bounds of the box (axis-aligned around its rotated corners).
    void Bounds(vec3& min, vec3& max) const;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// A route: its corners from start to end, and whether it reaches the end.
struct NavMeshPath {
    std::vector<vec3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

class NavMesh;

// A walker on the mesh. It plans a path to its destination and proposes a velocity each frame
// (through the crowd, which keeps agents apart); with `updatePosition` it moves its transform
// there. Something else may move the transform: small moves are followed along the surface,
// `Warp` jumps.
class NavMeshAgent : public Component, public IDebugDrawable {
  public:
    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent& o);
    ~NavMeshAgent() override;

    float speed = 3.5f;          // metres per second, at most [>= 0]
    float acceleration = 8;      // metres per second per second [>= 0]
    float stoppingDistance = 0;  // metres short of the destination where it stops [>= 0]
    float radius = 0.5f;         // metres, for keeping apart from other agents [> 0]
    float height = 2;            // metres [> 0]
    bool updatePosition = true;  // the agent moves its transform
    bool updateRotation = true;  // the agent turns its transform along its velocity
    bool isStopped = false;      // stands, keeping its path

    // Plans a path to `target` (the nearest point of the mesh to it). False when the agent is not
    // on the mesh.
    bool SetDestination(vec3 target);
    vec3 destination() const { return destination_; }
    void ResetPath();
    // The velocity the crowd proposes this frame (zero when stopped or arrived).
    vec3 velocity() const { return velocity_; }
    bool pathPending() const;
    bool hasPath() const;
    // Metres along the path to its end; infinity while there is no path.
    float remainingDistance() const;
    NavMeshPathStatus pathStatus() const { return status_; }
    // Puts the agent at the nearest point of the mesh to `position`; false when there is none.
    bool Warp(vec3 position);
    bool isOnNavMesh() const;
    // The corners of the current path from the agent on (empty without a path).
    void PathCorners(std::vector<vec3>& out) const;

    void OnEnable() override;
    void OnDisable() override;
    void DrawDebug(unsigned layers, DebugLines& out) const override;

  private:
    friend class NavMesh;
    int crowdIndex_ = -1;
    bool wantsPath_ = false;  // a destination was asked for and not reset
    bool requested_ = false;  // the crowd has the current destination
    vec3 destination_{0};
    vec3 requestedAt_{0};  // where the crowd was last sent
    vec3 velocity_{0};
    vec3 lastWritten_{0};  // where the agent last put its transform
    NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
    uint64_t destinationPoly_ = 0;  // the polygon nearest the destination
};

struct NavMeshBakeReport {
    bool fromCache = false;
    int tiles = 0;
    int triangles = 0;  // of the input geometry
    double milliseconds = 0;
    std::string cachePath;  // the file read or written; empty without a cache
};

// The navigation system: `world.AddSystem<NavMesh>()`. It owns the mesh, the crowd of agents and
// the tile rebuilds. The crowd moves in the frame's system update, after the components' Update.
class NavMesh : public EngineSystem, public IDebugDrawable {
  public:
    static constexpr int kAllAreas = -1;
    static constexpr size_t kMaxCacheBytes = 64u << 20;  // a cache file larger than this is refused
    static constexpr int kMaxAgents = 256;

    NavMesh();
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // The navigation system of the current world, nullptr when it has none.
    static NavMesh* Current();

    // Bakes the mesh of the static colliders of the loaded scenes (every tile), or reads it from
    // `cacheFolder` when a file there holds exactly this geometry; a missing, damaged or stale
    // file is baked again and rewritten. Empty `cacheFolder`: no cache. False when nothing
    // walkable was found.
    // With background bakes on, tiles that must be baked (not read from the cache) are built off
    // the main thread and the mesh is ready a few frames later: true then means "under way".
    bool Bake(World& world, const NavMeshBuildSettings& settings, const std::string& cacheFolder,
              NavMeshBakeReport* report = nullptr);
    // Real-time play bakes in the background (a first start's bake would freeze a frame for a
    // tenth of a second or more); fixed-step runs bake at once, so a run plays the same each time.
    void SetBackgroundBakes(bool on) { backgroundBakes_ = on; }
    // A bake under way in the background.
    bool baking() const;
    bool ready() const;
    void Clear();
    const NavMeshBuildSettings& settings() const { return settings_; }

    // The route between two points over the mesh (each snapped to the nearest mesh point within a
    // few metres). False, with status PathInvalid and no corners, when either end is off the mesh.
    bool CalculatePath(vec3 from, vec3 to, int areaMask, NavMeshPath& path) const;
    // The nearest point of the mesh within `maxDistance`; false when there is none.
    bool SamplePosition(vec3 position, float maxDistance, vec3& hit) const;

    // Tiles waiting to be rebuilt (obstacles that changed); a few at a time are built off the main
    // thread, each swapped in a fixed number of frames after it started.
    void RebuildArea(vec3 min, vec3 max);
    size_t pendingTiles() const;
    // Builds every pending tile now (tests, benchmarks).
    void FinishRebuilds();
    // Builds one tile of the current geometry on the calling thread and returns the milliseconds
    // it took (the benchmark of a rebuild); the tile is swapped in.
    double RebuildTileNow(int tx, int tz);
    void TileAt(vec3 p, int& tx, int& tz) const;

    int agentCount() const;

    void Update() override;
    void Shutdown() override;
    void DrawDebug(unsigned layers, DebugLines& out) const override;

    // Bookkeeping of agents and obstacles (called by the components).
    void AddAgent(NavMeshAgent& a);
    void RemoveAgent(NavMeshAgent& a);
    void ObstacleChanged(const NavMeshObstacle& o, bool enabled);

    struct Impl;  // the Recast and Detour side

  private:
    friend class NavMeshAgent;
    std::unique_ptr<Impl> impl_;
    NavMeshBuildSettings settings_;
    bool backgroundBakes_ = false;
};

namespace Navigation {
// The route on the current world's mesh; false and an invalid, empty path without one.
bool CalculatePath(vec3 from, vec3 to, int areaMask, NavMeshPath& path);
}  // namespace Navigation

class Registry;
void RegisterNavTypes(Registry& r);
