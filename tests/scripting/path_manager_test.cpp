// Guidance ribbons on a small floor with a wall: the route drawn and raised, the fade's timing, a
// second call during the fade ignored, the follower running the corners, and the routes that
// cannot be drawn (no target, no player, nowhere to go) leaving nothing on the ground.
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "game/core/game_manager.h"
#include "game/scripting/path_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/transform.h"
#include "platform/nav/nav.h"
#include "platform/render/particle_system.h"
#include "support/test_world.h"

namespace {

// The floor's top lies at y = 0 and the wall covers x from -20 to 10 at z = 10, so the straight
// way from Ape (z = 0) to Goal (z = 20) is blocked. The nearer way round is the end at x = 10,
// which gives the route its bends. Follower starts inactive with a silent particle system, so a
// test can tell that drawing a path switched both on.
constexpr const char* kStreet = R"({ "name": "Street", "objects": [
  { "id": "Floor", "layer": "Ground", "scale": [60, 1, 60],
    "components": [ { "type": "BoxCollider", "center": [0, -0.5, 0] } ] },
  { "id": "Wall", "layer": "Default", "position": [-5, 2, 10], "scale": [30, 4, 1],
    "components": [ { "type": "BoxCollider" } ] },
  { "id": "Surface", "components": [ { "type": "NavMeshSurface", "agentRadius": 0.5,
    "tileSize": 32, "useCache": false } ] },
  { "id": "Ape", "position": [0, 0, 0], "components": [ { "type": "Animator" } ] },
  { "id": "Goal", "position": [0, 0, 20], "components": [ { "type": "PathTarget" } ] },
  { "id": "Guide", "components": [ { "type": "PathManager", "pathOffset": 0.2, "pathWidth": 1.5,
      "pathMaterial": "materials/guidance.material.json", "followSpeed": 20,
      "followObject": "#Guide/Follower" } ],
    "children": [ { "id": "Follower", "active": false, "components": [
      { "type": "ParticleSystem", "playOnAwake": false, "loop": true } ] } ] }
] })";

class Guidance : public TestWorld {
  protected:
    // The player is handed to GameManager in code because the scene text has no entry for it. The
    // manager is fetched only after a step has run with the scene and the player in place. The
    // load check is an EXPECT because gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    Guidance() {
        GameSystems systems;
        systems.contentDir = DefaultContentDir();
        AddGameSystems(world, std::move(systems));
        auto r = LoadSceneString(kStreet);
        EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        SceneObject& o = world.CreateObject("GameManager");
        o.AddComponent<GameManager>()->Player =
            Ref<Animator>(world.Find("Ape")->GetComponent<Animator>());
        Step();
        manager = PathManager::Instance();
    }
    float alpha() const { return manager->ribbonMaterial()->GetFloat("_Alpha"); }
    // Null when no ribbon exists, so tests check it before reading points.
    LineRenderer* ribbon() const { return manager->pathLine.get(); }
    PathManager* manager = nullptr;
};

TEST_F(Guidance, TheRibbonFollowsTheRouteRaisedAboveTheMesh) {
    ASSERT_TRUE(manager);
    manager->FindPath();
    ASSERT_TRUE(ribbon());
    NavMeshPath route;
    // The expected corners are computed separately, from the positions of Ape and Goal, rather
    // than read back from the manager.
    ASSERT_TRUE(Navigation::CalculatePath({0, 0, 0}, {0, 0, 20}, NavMesh::kAllAreas, route));
    ASSERT_GE(route.corners.size(), 3u) << "round the wall";
    ASSERT_EQ(ribbon()->positionCount(), static_cast<int>(route.corners.size()));
    for (int i = 0; i < ribbon()->positionCount(); ++i) {
        // Only the height may differ from the route: a corner at y = 0 must be drawn at 0.2, the
        // scene's pathOffset.
        const vec3 p = ribbon()->GetPosition(i), c = route.corners[static_cast<size_t>(i)];
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_NEAR(p.y, c.y + 0.2f, 1e-5f);
        EXPECT_FLOAT_EQ(p.z, c.z);
    }
    EXPECT_EQ(ribbon()->startWidth, 1.5f);
    EXPECT_EQ(ribbon()->gameObject().name, "PathLine");
    // Flat on the ground: the ribbon faces its object's z, turned to point up.
    EXPECT_EQ(ribbon()->alignment, LineAlignment::TransformZ);
    // The absolute value accepts a ribbon facing straight up or straight down; 0.99 allows a tilt
    // of about 8 degrees.
    EXPECT_GT(std::abs(glm::dot(ribbon()->transform().forward(), vec3(0, 1, 0))), 0.99f);
}

TEST_F(Guidance, TheFadeHoldsThenStepsDownAndASecondCallMeanwhileIsIgnored) {
    manager->FindPath();
    // Held as a Ref because it turns false once the ribbon is destroyed, which the end of this
    // test relies on; a raw pointer could not show that.
    const Ref<LineRenderer> first = manager->pathLine;
    EXPECT_FALSE(manager->canFindPath);
    float lowest = 1;
    bool heldUntilTwo = true;
    float readyAt = -1;
    for (int i = 1; i <= 60 * 3; ++i) {
        Step();
        const float t = i / 60.0f;
        // The small margin leaves out the frame at exactly 2 s, so the last one checked is frame
        // 119.
        if (t < 2.0f - 1e-3f) heldUntilTwo &= alpha() == 0.5f;
        // Calls on frames 61 to 65. Had one restarted the timing, canFindPath would return only
        // after about 3.5 s, beyond this 3 s loop, and readyAt would stay at -1.
        if (t > 1 && t < 1.1f) manager->FindPath();  // during the fade: ignored
        lowest = std::min(lowest, alpha());
        if (readyAt < 0 && manager->canFindPath) readyAt = t;
    }
    EXPECT_TRUE(heldUntilTwo) << "full opacity for the path time";
    EXPECT_TRUE(first && first.get() == ribbon()) << "the second call drew nothing";
    EXPECT_EQ(lowest, 0) << "down to 0, never below";
    EXPECT_EQ(alpha(), 0) << "stays out until the next drawing";
    EXPECT_NEAR(readyAt, 2.55f, 0.05f);
    manager->FindPath();
    Step();
    EXPECT_FALSE(first) << "a fresh ribbon for the next drawing";
    EXPECT_TRUE(ribbon());
    EXPECT_EQ(alpha(), 0.5f);
}

TEST_F(Guidance, TheFollowerRunsEveryCornerInTurnAndStopsItsTrail) {
    manager->hasFollowTrail = true;
    manager->FindPath();
    SceneObject& follower = *world.Find("Guide/Follower");
    // A copy, so the expected order stays fixed whatever the manager does with its own list during
    // the run.
    const std::vector<vec3> corners = manager->corners;
    ASSERT_GE(corners.size(), 3u);
    EXPECT_TRUE(follower.activeSelf());
    EXPECT_LT(glm::length(follower.transform().position() - corners[0]), 1.0f);
    ParticleSystem& trail = *follower.GetComponent<ParticleSystem>();
    EXPECT_TRUE(trail.isPlaying());
    size_t next = 1;
    for (int i = 0; i < 60 * 5 && next < corners.size(); ++i) {
        Step();
        // At most one corner is ticked off per frame, and only the one due next, so a skipped
        // corner stalls the count. At speed 20 the follower moves a third of a unit per frame and
        // cannot jump over the 1 unit radius.
        if (glm::length(follower.transform().position() - corners[next]) < 1.0f) ++next;
    }
    EXPECT_EQ(next, corners.size()) << "every corner, in order";
    // The last corner counts from up to 1 unit away, which at a third of a unit per frame takes up
    // to three more frames to cover.
    Step(3);
    EXPECT_FALSE(trail.isPlaying()) << "the run ended";
    EXPECT_LT(glm::length(follower.transform().position() - corners.back()), 1.0f);
}

TEST_F(Guidance, ARouteThatCannotBeDrawnLeavesNothingOnTheGround) {
    manager->FindPath();
    ASSERT_GT(ribbon()->positionCount(), 0);
    // Outlasts the fade of about 2.55 s; before that the next FindPath would be ignored and log
    // nothing.
    StepSeconds(3);
    SceneObject* goal = world.Find("Goal");
    struct Case {
        const char* what;
        void (*spoil)(SceneObject&);
        const char* logged;
    };
    // The spoils add up: the goal is still off the mesh when the second case deactivates it.
    const Case cases[] = {
        {"a target off the mesh",
         [](SceneObject& g) {
             g.transform().SetPosition({500, 0, 500});
         },
         "No Path Found"},
        {"no active target", [](SceneObject& g) { g.SetActive(false); }, "No Path Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil(*goal);
        log.Clear();
        manager->FindPath();
        EXPECT_EQ(log.Count(c.logged), 1u);
        EXPECT_TRUE(!ribbon() || ribbon()->positionCount() == 0) << "no stale ribbon";
        EXPECT_TRUE(manager->corners.empty());
        StepSeconds(3);
    }
    // The goal is made reachable again so that the missing player is the only reason left for
    // failure.
    goal->SetActive(true);
    goal->transform().SetPosition({0, 0, 20});
    world.DestroyNow(*world.Find("Ape"));
    log.Clear();
    manager->FindPath();
    EXPECT_TRUE(log.Has("No Player TAG Found"));
}

}  // namespace
