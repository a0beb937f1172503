// Rubble: a collapse throws chunks off the tower's walls that land outside it, come to rest,
// sleep, shrink away and go back to one pool, so a city of collapses keeps a handful of bodies;
// the tower itself trembles, sinks and counts down as it always did.
#include <gtest/gtest.h>

#include <vector>

#include "game/levels/building.h"
#include "game/levels/rubble.h"
#include "platform/physics/physics.h"
#include "support/test_world.h"

namespace {

// The box is 1 high and centred at -0.5, so its top lies at y 0, where the towers stand. The
// trailing comma lets Load put this object in front of the city's, or leave it out.
constexpr const char* kGround = R"({"id": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},)";

// MAX is a placeholder that Load replaces with a number; until then the text is not valid JSON.
// The closing brackets end the object list that Load opens. Each tower is 16 wide, so its walls
// stand 8 from its centre.
constexpr const char* kCity =
    R"({"id": "Rubble", "components": [{"type": "RubbleThrower", "Chunk": "#Rubble/Chunk",
      "ChunksPerCollapse": 12, "MaxChunks": MAX, "PassThrough": ["Player"]}],
   "children": [{"id": "Chunk", "active": false, "layer": "Prop", "components": [
      {"type": "Rigidbody", "mass": 20}, {"type": "BoxCollider"},
      {"type": "RubbleChunk", "Lifetime": 10}]}]},
  {"id": "TowerA", "position": [0, 0, 0], "scale": [16, 40, 16], "layer": "Building",
   "components": [{"type": "building", "Rubble": "#Rubble:RubbleThrower"},
                  {"type": "BoxCollider", "center": [0, 0.5, 0]}]},
  {"id": "TowerB", "position": [80, 0, 0], "scale": [16, 30, 16], "layer": "Building",
   "components": [{"type": "building", "Rubble": "#Rubble:RubbleThrower"},
                  {"type": "BoxCollider", "center": [0, 0.5, 0]}]}]})";

HitData Fell() {
    HitData h;
    h.Damage = 100;
    h.RecoverTime = 0.1f;
    return h;
}

class RubbleTest : public TestWorld {
  protected:
    // The count is static and outlives a world, so it is set before each test and put back
    // afterwards; otherwise one test's collapses would show up in the next.
    RubbleTest() { building::BuildingsHealth = 10; }
    ~RubbleTest() override { building::BuildingsHealth = 10; }

    RubbleThrower& Load(int maxChunks, bool ground = true) {
        world.AddSystem<PhysicsWorld>();
        std::string text =
            std::string(R"({"name": "City", "objects": [)") + (ground ? kGround : "") + kCity;
        // The search is case-sensitive, so it passes over MaxChunks and finds the placeholder.
        text.replace(text.find("MAX"), 3, std::to_string(maxChunks));
        const LoadResult r = LoadSceneString(text);
        EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        Step(1);
        return *world.Find("Rubble")->GetComponent<RubbleThrower>();
    }
    // The template and the pooled chunks are inactive and not found, so this lists only the chunks
    // now thrown.
    std::vector<RubbleChunk*> Live() {
        std::vector<RubbleChunk*> out;
        world.FindAll(out);
        return out;
    }
};

TEST_F(RubbleTest, ACollapseThrowsChunksOutsideTheTowerThatRestSleepAndGoBackToThePool) {
    RubbleThrower& rubble = Load(48);
    SceneObject& tower = *world.Find("TowerA");
    tower.GetComponent<building>()->Damage(Fell());
    EXPECT_EQ(building::BuildingsHealth, 9) << "one count per tower, rubble or not";
    Step(1);
    ASSERT_EQ(Live().size(), 12u);
    for (RubbleChunk* c : Live()) {
        const vec3 p = c->transform().position();
        const vec3 v = c->GetComponent<Rigidbody>()->velocity();
        // The larger of the two offsets is compared because the tower is square: a chunk at (7, 7)
        // is still inside, although its straight distance is 9.9.
        EXPECT_GT(std::max(std::abs(p.x), std::abs(p.z)), 8.0f) << "starts outside the walls";
        // Height is left out of both vectors, so only sideways motion counts. A positive product
        // means the chunk moves away from the tower's centre.
        EXPECT_GT(glm::dot(vec3{p.x, 0, p.z}, vec3{v.x, 0, v.z}), 0) << "flies away from them";
    }
    StepSeconds(3.5f);
    int landed = 0;
    for (RubbleChunk* c : Live()) {
        const vec3 p = c->transform().position();
        EXPECT_GT(std::max(std::abs(p.x), std::abs(p.z)), 8.0f) << "lands outside the tower";
        landed += p.y < 2.5f;
    }
    EXPECT_EQ(landed, 12) << "all on the street";
    EXPECT_LT(tower.transform().position().y, -2.0f) << "the tower sinks as before";
    // Asleep on the street, they shrink away well before their lifetime runs out.
    StepSeconds(5);
    // About 8.5 s have passed since the collapse and the lifetime is 10 s, so the chunks can only
    // have gone by resting.
    EXPECT_TRUE(Live().empty());
    EXPECT_EQ(rubble.live(), 0u);
    // The next collapse uses the same bodies.
    world.Find("TowerB")->GetComponent<building>()->Damage(Fell());
    Step(1);
    EXPECT_EQ(Live().size(), 12u);
    // Copies counts the bodies ever made; 24 would mean the second collapse did not draw on the
    // pool.
    EXPECT_EQ(rubble.copies(), 12u);
    for (RubbleChunk* c : Live())
        EXPECT_GE(c->transform().localScale().x, 0.8f) << "back at full size, not shrunk";
}

TEST_F(RubbleTest, ChunksThatNeverRestGoAtTheirLifetimeAndTheLiveCountIsCapped) {
    // Without the ground the chunks fall for good and cannot sleep, which leaves the lifetime as
    // their only end. With a cap of 16 the first tower throws 12 and the second the remaining 4.
    RubbleThrower& rubble = Load(16, false);
    world.Find("TowerA")->GetComponent<building>()->Damage(Fell());
    world.Find("TowerB")->GetComponent<building>()->Damage(Fell());
    Step(1);
    EXPECT_EQ(rubble.live(), 16u) << "the second collapse throws what the cap leaves";
    // The waits fall on either side of the 10 s lifetime: all 16 are there at 9.5 s and none at 11
    // s.
    StepSeconds(9.5f);
    EXPECT_EQ(rubble.live(), 16u) << "falling past the street, never asleep";
    StepSeconds(1.5f);
    EXPECT_EQ(rubble.live(), 0u);
}

}  // namespace
