// The Recast/Detour side of the navigation system, shared by this folder's .cpp files only.
#pragma once

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/nav/nav.h"

// The input triangles of a bake, in world space, with the triangles of each tile listed (a
// triangle that spans several tiles is in each of their lists).
struct NavGeometry {
    std::vector<float> verts;  // x, y, z per vertex
    std::vector<int> tris;     // three vertex indices per triangle
    vec3 min{0}, max{0};
    int tilesX = 0, tilesZ = 0;
    float tileWorld = 0;  // metres along a tile's side
    std::vector<std::vector<int>> tileTris;
    std::vector<int>& TrisOf(int tx, int tz) {
        return tileTris[static_cast<size_t>(tz * tilesX + tx)];
    }
    const std::vector<int>& TrisOf(int tx, int tz) const {
        return tileTris[static_cast<size_t>(tz * tilesX + tx)];
    }
};

struct NavBox {
    vec3 min, max;
};

// One built tile: Detour's data (dtAlloc'ed; null when the tile has nothing walkable).
struct NavTileData {
    int tx = 0, tz = 0;
    unsigned char* data = nullptr;
    int size = 0;
    double milliseconds = 0;
};

// Lists a tile build fills, kept by whoever builds tiles over and over so that a rebuild
// allocates nothing of its own once they have grown.
struct NavTileScratch {
    std::vector<int> local;  // the tile's triangles' vertex indices
    std::vector<unsigned char> areas;
};

// Builds one tile from the geometry and the obstacle boxes; safe on any thread (reads only).
NavTileData BuildNavTile(const NavGeometry& g, const std::vector<NavBox>& obstacles,
                         const NavMeshBuildSettings& s, int tx, int tz,
                         NavTileScratch* scratch = nullptr);

// Threads that rebuild tiles off the main thread, one tile each at a time. They start once (with
// the first mesh) and wait for work: a rebuild hands a free worker its tile, the obstacle boxes
// (copied into the worker's own list) and the settings, and takes the tile back when its time
// has come, so nothing is allocated per rebuild once the workers' lists have grown.
class NavTileWorkers {
  public:
    static constexpr int kCount = 4;
    NavTileWorkers() = default;
    NavTileWorkers(const NavTileWorkers&) = delete;
    NavTileWorkers& operator=(const NavTileWorkers&) = delete;
    ~NavTileWorkers();

    void StartThreads();
    // Room in every worker's lists for tiles of up to `triangles` triangles among `obstacles`
    // obstacle boxes.
    void Prepare(size_t triangles, size_t obstacles);
    // A free worker (or -1 when all are busy); its obstacle list, to be filled before Run.
    int Free() const;
    std::vector<NavBox>& Boxes(int worker) { return workers_[worker]->boxes; }
    void Run(int worker, std::shared_ptr<const NavGeometry> geometry, const NavMeshBuildSettings& s,
             int tx, int tz);
    // Waits for the worker's tile and frees the worker.
    NavTileData Take(int worker);

  private:
    struct Worker {
        enum class State { Free, Building, Built };
        std::thread thread;
        std::mutex mutex;
        std::condition_variable changed;
        State state = State::Free;
        bool quit = false;
        bool busy = false;  // the main thread's own view: handed a tile and not taken back
        std::shared_ptr<const NavGeometry> geometry;
        std::vector<NavBox> boxes;
        NavMeshBuildSettings settings;
        int tx = 0, tz = 0;
        NavTileData result;
        NavTileScratch scratch;
    };
    static void Loop(Worker& w);
    std::unique_ptr<Worker> workers_[kCount];
    bool started_ = false;
};
// The cell size a bake uses (a third of the radius when the settings leave it 0).
float EffectiveCellSize(const NavMeshBuildSettings& s);

struct NavMesh::Impl {
    std::shared_ptr<const NavGeometry> geometry;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    std::vector<NavMeshAgent*> agents;
    std::vector<Ref<NavMeshObstacle>> obstacles;  // enabled ones
    std::vector<std::pair<int, int>> pending;     // tiles to rebuild, oldest first
    // Tiles building on workers, oldest first. A tile goes in this many frames after its build
    // started, whether it finished early or not: a run plays the same for a seed however fast the
    // workers are (a build takes a few ms, four frames are 67 ms, so the main thread waits only
    // when the machine is starved).
    struct Job {
        int worker = -1;
        int frames = 0;
    };
    std::vector<Job> jobs;  // room for kMaxJobs kept
    // A whole bake building off the main thread; its mesh goes live when the tiles are in.
    struct Bake {
        std::future<std::vector<NavTileData>> tiles;
        dtNavMesh* mesh = nullptr;
        std::shared_ptr<const NavGeometry> geometry;
        std::vector<NavBox> obstacles;  // as they stood when it started
        std::chrono::steady_clock::time_point start;
    };
    std::optional<Bake> bake;
    static constexpr int kJobFrames = 4;
    static constexpr size_t kMaxJobs = NavTileWorkers::kCount;
    NavTileWorkers workers;  // declared after the geometry: they stop before it goes

    Impl() { jobs.reserve(kMaxJobs); }
    ~Impl() { Release(); }
    void Release();
    // Sets up the queries and the crowd over `mesh`; false (and everything released) when
    // nothing walkable came of the bake.
    bool Open(const NavMeshBuildSettings& s, bool fromCache,
              std::chrono::steady_clock::time_point start, NavMeshBakeReport& report);
    // Puts a finished background bake in place; returns the boxes of obstacles that came or went
    // while it was building (their tiles want building again).
    std::vector<NavBox> FinishBake(const NavMeshBuildSettings& s);
    void Swap(NavTileData& t);
    void ObstacleBoxes(std::vector<NavBox>& out) const;
    void StartJobs(const NavMeshBuildSettings& s);
    // Swaps in the tiles whose time has come (all of them with `all`).
    void FinishJobs(bool all);
    dtPolyRef Nearest(vec3 p, const float* halfExtents, vec3* out) const;
};
