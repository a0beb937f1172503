// The navigation mesh: the shipped city walked street to street, a collapsed building's
// footprint opening up, the cache (reused, refused when damaged), agents walking the mesh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/game_app.h"
#include "platform/core/transform.h"
#include "platform/nav/nav.h"
#include "platform/scene/scene_manager.h"
#include "support/test_world.h"

namespace fs = std::filesystem;

namespace {

// The fixture runs the game's own systems on the shipped content, so the city tests bake the real
// city. Bakes run inside the frame unless a test asks for background ones.
class NavWorld : public TestWorld {
  protected:
    NavWorld() {
        GameSystems systems;
        systems.contentDir = DefaultContentDir();
        AddGameSystems(world, std::move(systems));
    }
    NavMesh& nav() { return *world.GetSystem<NavMesh>(); }
    // The shipped city on its own; its surface bakes when it starts.
    void LoadCity() {
        ASSERT_TRUE(SceneManager::Current()->LoadScene("City", LoadSceneMode::Single));
        // The surface bakes as it starts, so a single step is enough for the mesh to be ready.
        Step();
        ASSERT_TRUE(nav().ready());
    }
    std::string CacheFile() const {
        // The first match is returned, which relies on a bake clearing away older cache files. The
        // result is empty when there is none.
        for (const auto& e : fs::directory_iterator(dataDir.path()))
            if (e.path().filename().string().starts_with("navmesh-")) return e.path().string();
        return {};
    }
};

// A flat floor of 60 x 60 m and one wall, baked without a cache.
constexpr const char* kFloor = R"({ "name": "Floor", "objects": [
  { "id": "Floor", "layer": "Ground", "scale": [60, 1, 60],
    "components": [ { "type": "BoxCollider", "center": [0, -0.5, 0] } ] },
  { "id": "Island", "layer": "Ground", "position": [0, 0, 40], "scale": [10, 1, 10],
    "components": [ { "type": "BoxCollider", "center": [0, -0.5, 0] } ] },
  { "id": "Wall", "layer": "Default", "position": [0, 2, 10], "scale": [30, 4, 1],
    "components": [ { "type": "BoxCollider" } ] },
  { "id": "Surface", "components": [ { "type": "NavMeshSurface", "agentRadius": 0.5,
    "tileSize": 32, "useCache": false } ] },
  { "id": "Walker", "position": [0, 0, 0], "components": [ { "type": "NavMeshAgent",
    "speed": 4, "acceleration": 40, "stoppingDistance": 1 } ] }
] })";

TEST_F(NavWorld, EveryStreetOfTheCityReachesEveryOther) {
    LoadCity();
    // The main street, the cross street, the harbour road and the lanes between the towers.
    std::vector<vec3> points;
    // (The main street runs into a tower at each end of the centre: z -88..-72 and 72..88.)
    for (float z : {-180.f, -140.f, -105.f, -50.f, -20.f, 20.f, 50.f, 105.f})
        points.push_back({0, 0, z});
    // The lists give 8 + 9 + 5 + 6 = 28 different points, so 28 * 27 = 756 ordered pairs are
    // tried, each pair in both directions.
    for (float x = -180; x <= 180; x += 45) points.push_back({x, 0, 0});
    for (float x = -170; x <= 170; x += 85) points.push_back({x, 0, 120});
    for (float x : {-60.f, 60.f})
        for (float z : {-60.f, 20.f, 60.f}) points.push_back({x, 0, z});
    NavMeshPath path;
    int checked = 0;
    for (const vec3& a : points)
        for (const vec3& b : points) {
            if (a == b) continue;
            ASSERT_TRUE(nav().CalculatePath(a, b, NavMesh::kAllAreas, path))
                << "no path from " << a.x << "," << a.z << " to " << b.x << "," << b.z;
            // CalculatePath also returns true for a path that stops short, so the status has to be
            // checked as well.
            ASSERT_EQ(path.status, NavMeshPathStatus::PathComplete)
                << "from " << a.x << "," << a.z << " to " << b.x << "," << b.z;
            ASSERT_GE(path.corners.size(), 2u);
            // Only the sideways miss is measured, because the mesh lies slightly off the floor's
            // height.
            const vec3 miss = path.corners.back() - b;
            EXPECT_LT(glm::length(vec2(miss.x, miss.z)), 1.0f) << "to " << b.x << "," << b.z;
            ++checked;
        }
    // This guards against the lists shrinking until the loops above prove little.
    EXPECT_GT(checked, 500);
}

TEST_F(NavWorld, ACollapsedBuildingsFootprintBecomesWalkable) {
    LoadCity();
    SceneObject* tower = world.Find("Buildings/Tower0");
    ASSERT_TRUE(tower);
    const vec3 centre = tower->transform().position();
    vec3 hit;
    EXPECT_FALSE(nav().SamplePosition(centre, 1, hit)) << "the standing tower is not walkable";
    // Switching the obstacle off opens the footprint without running a collapse. The tiles are
    // queued within this call, so they can be counted before the next step.
    tower->GetComponent<NavMeshObstacle>()->SetEnabled(false);
    EXPECT_GT(nav().pendingTiles(), 0u);
    // Spread over frames: a tile at a time, built off the main thread.
    for (int i = 0; i < 600 && nav().pendingTiles() > 0; ++i) Step();
    EXPECT_EQ(nav().pendingTiles(), 0u);
    ASSERT_TRUE(nav().SamplePosition(centre, 1, hit));
    NavMeshPath path;
    ASSERT_TRUE(nav().CalculatePath({0, 0, -20}, centre, NavMesh::kAllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_LT(glm::length(path.corners.back() - centre), 1.0f);
}

TEST_F(NavWorld, TheSecondStartReadsTheCacheAndADamagedCacheIsBakedAgain) {
    LoadCity();
    const std::string file = CacheFile();
    ASSERT_FALSE(file.empty()) << "the first bake writes its cache";
    // The surface's own settings are used, so that the bake below asks for the same mesh LoadCity
    // has just cached.
    const NavMeshBuildSettings settings = world.FindFirstActive<NavMeshSurface>()->settings();
    NavMeshBakeReport report;
    ASSERT_TRUE(nav().Bake(world, settings, dataDir.path(), &report));
    EXPECT_TRUE(report.fromCache);
    EXPECT_EQ(report.cachePath, file);
    // The tile count of the sound mesh is kept, to compare with each bake that follows a damaged
    // cache.
    const int tiles = report.tiles;

    // Each case pairs a way to spoil the file with a part of the message the refusal must log. The
    // lambdas capture nothing, so they convert to plain function pointers.
    struct Damage {
        const char* what;
        void (*apply)(const std::string&);
        const char* logged;
    };
    const Damage damages[] = {
        {"a flipped byte",
         [](const std::string& f) {
             // Opening for both reading and writing keeps the contents, so one byte is changed in
             // place; opening for writing alone would empty the file.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(200);
             io.put('\x5a');
         },
         "checksum"},
        {"cut short", [](const std::string& f) { fs::resize_file(f, fs::file_size(f) / 2); },
         "checksum"},
        {"empty", [](const std::string& f) { fs::resize_file(f, 0); }, "shorter than its header"},
        {"a folder in its place",
         [](const std::string& f) {
             // The file has to go first, as a folder cannot be created where a file stands.
             fs::remove(f);
             fs::create_directory(f);
         },
         "not a regular file"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // A sound cache first (the folder case leaves none behind).
        fs::remove_all(file);
        // With nothing at that path this bakes afresh and writes a sound file, so each kind of
        // damage is tried on its own.
        ASSERT_TRUE(nav().Bake(world, settings, dataDir.path(), &report));
        d.apply(file);
        // The log is cleared after the sound bake, so the message looked for below can only come
        // from reading the damaged file.
        log.Clear();
        ASSERT_TRUE(nav().Bake(world, settings, dataDir.path(), &report));
        // A refused cache does not fail the bake: it still succeeds and gives the same number of
        // tiles, built from the geometry.
        EXPECT_FALSE(report.fromCache);
        EXPECT_EQ(report.tiles, tiles);
        EXPECT_TRUE(log.Contains(d.logged)) << "nothing said about it";
        // remove_all also deletes the folder left by the last case, and does not mind a missing
        // path.
        fs::remove_all(file);
    }
}

TEST_F(NavWorld, ABackgroundBakeGoesLiveAFewFramesLaterWithTheSameMeshAndItsCache) {
    // This has to be set before the scene loads, because the surface bakes as it starts.
    nav().SetBackgroundBakes(true);
    ASSERT_TRUE(SceneManager::Current()->LoadScene("City", LoadSceneMode::Single));
    Step();
    ASSERT_TRUE(nav().baking()) << "the first start bakes: off the main thread";
    EXPECT_FALSE(nav().ready());
    // A tower that falls while the tiles build: its footprint opens once they are in.
    SceneObject* tower = world.Find("Buildings/Tower0");
    ASSERT_TRUE(tower);
    const vec3 centre = tower->transform().position();
    // The obstacle changes while the first tiles are still building, so the change has to be
    // remembered and applied once the mesh is live.
    tower->GetComponent<NavMeshObstacle>()->SetEnabled(false);
    // The workers take what they take: wait for them (a minute at most), a frame each 5 ms.
    for (int i = 0; i < 12000 && nav().baking(); ++i) {
        Step();
        // Steps advance only the game's time. The sleep gives the workers real time: 12000 rounds
        // of 5 ms make the minute.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(nav().baking());
    ASSERT_TRUE(nav().ready());
    EXPECT_TRUE(log.Contains("tiles baked"));
    // The end of the bake is not the end of the work: the fallen tower's tiles are rebuilt after
    // it, so they are waited for separately.
    for (int i = 0; i < 600 && nav().pendingTiles() > 0; ++i) Step();
    vec3 hit;
    EXPECT_TRUE(nav().SamplePosition(centre, 1, hit)) << "the fallen tower's tiles were rebuilt";
    NavMeshPath path;
    ASSERT_TRUE(nav().CalculatePath({0, 0, -20}, {0, 0, 105}, NavMesh::kAllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);

    // Its cache is the one a fixed-step start reads, at once.
    ASSERT_FALSE(CacheFile().empty());
    // The tower is put back first, so that the world is again the one the background bake started
    // from and its cache still fits.
    tower->GetComponent<NavMeshObstacle>()->SetEnabled(true);
    // With background bakes off, Bake finishes before it returns and the mesh can be checked at
    // once.
    nav().SetBackgroundBakes(false);
    NavMeshBakeReport report;
    const NavMeshBuildSettings settings = world.FindFirstActive<NavMeshSurface>()->settings();
    ASSERT_TRUE(nav().Bake(world, settings, dataDir.path(), &report));
    EXPECT_TRUE(report.fromCache);
    EXPECT_TRUE(nav().ready());
}

TEST_F(NavWorld, AScenesEndWaitsForItsBackgroundBakeAndLeavesNoMesh) {
    nav().SetBackgroundBakes(true);
    ASSERT_TRUE(SceneManager::Current()->LoadScene("City", LoadSceneMode::Single));
    Step();
    // The bake must still be running here, or the scene change below would not test an interrupted
    // one.
    ASSERT_TRUE(nav().baking());
    ASSERT_TRUE(SceneManager::Current()->LoadScene("MainMenu", LoadSceneMode::Single));
    Step();
    EXPECT_FALSE(nav().baking());
    EXPECT_FALSE(nav().ready());
}

TEST_F(NavWorld, TheMeshGoesWithTheSceneThatBakedIt) {
    LoadCity();
    ASSERT_TRUE(SceneManager::Current()->LoadScene("MainMenu", LoadSceneMode::Single));
    Step();
    EXPECT_FALSE(nav().ready());
    NavMeshPath path;
    // Both points lie on the city's main street, so the path fails for want of a mesh and not
    // because of where they are.
    EXPECT_FALSE(nav().CalculatePath({0, 0, 0}, {0, 0, 20}, NavMesh::kAllAreas, path));
}

TEST_F(NavWorld, OtherGeometryIsNotReadFromTheCache) {
    LoadCity();
    const NavMeshBuildSettings settings = world.FindFirstActive<NavMeshSurface>()->settings();
    NavMeshBakeReport first, second;
    ASSERT_TRUE(nav().Bake(world, settings, dataDir.path(), &first));
    // Moving one wall by 5 m is enough to give the cache another file name, so the old mesh cannot
    // be taken for the new geometry.
    world.Find("Walls/NorthWall")->transform().Translate({0, 0, 5});
    ASSERT_TRUE(nav().Bake(world, settings, dataDir.path(), &second));
    EXPECT_FALSE(second.fromCache);
    EXPECT_NE(first.cachePath, second.cachePath);
    EXPECT_FALSE(fs::exists(first.cachePath)) << "the stale file is cleared away";
}

TEST_F(NavWorld, AnAgentWalksToItsDestinationAndStopsShortOfIt) {
    ASSERT_TRUE(LoadSceneString(kFloor).ok);
    Step();
    ASSERT_TRUE(nav().ready());
    SceneObject* walker = world.Find("Walker");
    auto* agent = walker->GetComponent<NavMeshAgent>();
    // The first step bakes the mesh, and this second one lets the agent find its place on it.
    Step();
    ASSERT_TRUE(agent->isOnNavMesh());
    // Behind the wall: the path goes round it.
    agent->SetDestination({0, 0, 20});
    // Setting a destination only asks for a path; the next step works it out.
    EXPECT_TRUE(agent->pathPending());
    Step();
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    std::vector<vec3> corners;
    agent->PathCorners(corners);
    EXPECT_GE(corners.size(), 3u) << "round the wall's end";
    // The straight line is 20 m, so a longer distance shows that the detour round the wall is
    // counted.
    EXPECT_GT(agent->remainingDistance(), 20.0f);
    // The loop ends when the agent stands still. The first 10 frames always run, since the agent
    // has no speed yet when it begins, and 900 frames are the limit.
    for (int i = 0; i < 60 * 15 && (glm::length(agent->velocity()) > 0 || i < 10); ++i) Step();
    EXPECT_EQ(glm::length(agent->velocity()), 0.0f);
    EXPECT_LE(agent->remainingDistance(), 1.0f);
    // The agent may stop up to its stopping distance of 1 m short; the rest of the 1.6 allows for
    // the mesh's height and the last bit of braking.
    EXPECT_LT(glm::length(walker->transform().position() - vec3(0, 0, 20)), 1.6f);
}

TEST_F(NavWorld, AnUnreachableDestinationGivesAPartialPath) {
    ASSERT_TRUE(LoadSceneString(kFloor).ok);
    Step(2);
    auto* agent = world.Find("Walker")->GetComponent<NavMeshAgent>();
    // The floor ends at z 30 and the island starts at z 35, so a gap of 5 m parts them.
    agent->SetDestination({0, 0, 40});  // the island
    Step(3);
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
    NavMeshPath path;
    // A partial path counts as found and returns true. A goal far from any mesh returns false, and
    // the corners left here by the first call must then be gone.
    ASSERT_TRUE(nav().CalculatePath({0, 0, 0}, {0, 0, 40}, NavMesh::kAllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_FALSE(nav().CalculatePath({0, 0, 0}, {500, 0, 500}, NavMesh::kAllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
}

TEST_F(NavWorld, AWarpJumpsAndAFollowedTransformWalks) {
    ASSERT_TRUE(LoadSceneString(kFloor).ok);
    Step(2);
    SceneObject* walker = world.Find("Walker");
    auto* agent = walker->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->Warp({-20, 0, -20}));
    // On the mesh, which lies within a voxel of the floor.
    EXPECT_LT(glm::length(walker->transform().position() - vec3(-20, 0, -20)), 0.25f);
    // A warp that finds no mesh near its target reports failure, so callers have to check the
    // result.
    EXPECT_FALSE(agent->Warp({500, 0, 500})) << "nowhere near the mesh";
    // The transform is moved directly, past the agent. The agent must take up the new place, 0.3 m
    // away, and not pull the walker back.
    walker->transform().SetPosition({-19.7f, 0, -20});
    Step();
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_LT(glm::length(walker->transform().position() - vec3(-19.7f, 0, -20)), 0.25f);
}

TEST_F(NavWorld, TheOverlayDrawsTheMeshAndEachAgentsPathAndCorners) {
    ASSERT_TRUE(LoadSceneString(kFloor).ok);
    Step(2);
    auto* agent = world.Find("Walker")->GetComponent<NavMeshAgent>();
    agent->SetDestination({0, 0, 20});
    Step(2);
    // Each list collects one source, so the mesh's edges do not mix into the count of the agent's
    // lines.
    DebugLines mesh, path, hidden;
    nav().DrawDebug(kDebugNavPaths, mesh);
    EXPECT_GT(mesh.segments().size(), 8u) << "the polygons' edges";
    agent->DrawDebug(kDebugNavPaths, path);
    std::vector<vec3> corners;
    agent->PathCorners(corners);
    ASSERT_GE(corners.size(), 3u);
    // One line a leg, one upright mark a corner.
    EXPECT_EQ(path.segments().size(), corners.size() - 1 + corners.size());
    // Both draw calls share one list, so a line from either of them under another toggle fails the
    // check.
    nav().DrawDebug(kDebugColliders, hidden);
    agent->DrawDebug(kDebugColliders, hidden);
    EXPECT_TRUE(hidden.segments().empty()) << "only with the navigation toggle on";
}

}  // namespace
