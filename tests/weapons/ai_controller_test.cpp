// The AI controller on a small floor: waiting for the game manager, the attack pulse and its
// reset, an unreachable target, the glue's warp, headings, the turn toward the player, bad data.
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "game/character/character_controller.h"
#include "game/combat/combat_mechanics.h"
#include "game/core/game_manager.h"
#include "game/weapons/ai_chase_range.h"
#include "game/weapons/ai_controller.h"
#include "platform/animation/animator.h"
#include "platform/core/transform.h"
#include "platform/nav/nav.h"
#include "support/test_world.h"

namespace {

// A floor, an island beyond a gap, the surface, a target standing in for the player, and the
// city's sparring enemy (an AI built like the ape).
constexpr const char* kArena = R"({ "name": "Arena", "objects": [
  { "id": "Floor", "layer": "Ground", "scale": [80, 1, 80],
    "components": [ { "type": "BoxCollider", "center": [0, -0.5, 0] } ] },
  { "id": "Island", "layer": "Ground", "position": [0, 0, 60], "scale": [16, 1, 16],
    "components": [ { "type": "BoxCollider", "center": [0, -0.5, 0] } ] },
  { "id": "Surface", "components": [ { "type": "NavMeshSurface", "agentRadius": 1.5,
    "agentHeight": 6, "agentClimb": 0.6, "cellSize": 0.5, "tileSize": 32, "useCache": false,
    "layers": ["Ground"] } ] },
  { "id": "Target", "layer": "Player", "position": [0, 0, 20],
    "components": [ { "type": "Animator" } ] },
  { "id": "Enemy", "prefab": "prefabs/sparring_enemy.json", "position": [0, 0, 0] }
] })";

class AIWorld : public TestWorld {
  protected:
    AIWorld() {
        GameSystems systems;
        systems.contentDir = DefaultContentDir();
        AddGameSystems(world, std::move(systems));
    }
    // The arena, with or without the game manager, the chase range off (the AI goes for the
    // player wherever it is) and, unless kept, no combat (an attack would carry it off its spot).
    void Load(bool manager = true, bool keepCombat = false) {
        auto r = LoadSceneString(kArena);
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        enemy = world.Find("Enemy");
        target = world.Find("Target");
        enemy->GetComponent<AIChaseRange>()->SetEnabled(false);
        if (!keepCombat) world.DestroyNow(*enemy->GetComponent<CombatMechanics>());
        if (manager) AddManager();
        Step();
        ASSERT_TRUE(world.GetSystem<NavMesh>()->ready());
        ai = enemy->GetComponent<AIController>();
        ai->WaitTime = 0.5f;
    }
    void AddManager() {
        SceneObject& o = world.CreateObject("GameManager");
        o.AddComponent<GameManager>()->Player =
            Ref<Animator>(world.Find("Target")->GetComponent<Animator>());
    }
    // Plays frames; returns the frames on which the attack input pulsed.
    std::vector<int> PlayCountingPulses(float seconds) {
        std::vector<int> pulses;
        const int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) {
            Step();
            if (ai->CanAttack) pulses.push_back(i);
        }
        return pulses;
    }
    // Walks the AI to the target, then lets it stand until the pulse count starts afresh.
    void Arrive() {
        for (int i = 0; i < 60 * 10 && !ai->ReachDestination(); ++i) Step();
        ASSERT_TRUE(ai->ReachDestination()) << "never arrived";
    }
    SceneObject* enemy = nullptr;
    SceneObject* target = nullptr;
    AIController* ai = nullptr;
};

TEST_F(AIWorld, BeforeTheGameManagerExistsNothingMovesAndThenTargetAndPlayerComeTogether) {
    Load(/*manager=*/false, /*keepCombat=*/true);
    const vec3 start = enemy->transform().position();
    Step(60);
    EXPECT_FALSE(ai->Init);
    EXPECT_FALSE(ai->CanAttack);
    EXPECT_FALSE(enemy->GetComponent<CombatMechanics>()->AttackInput);
    EXPECT_FALSE(ai->target);
    EXPECT_LT(glm::length(enemy->transform().position() - start), 0.05f);
    AddManager();
    Step();
    EXPECT_TRUE(ai->Init);
    ASSERT_TRUE(ai->Player);
    EXPECT_EQ(ai->target.get(), &target->transform());
    EXPECT_EQ(ai->Player.get(), &target->transform());
    EXPECT_TRUE(ai->TargetisPlayer());
}

TEST_F(AIWorld, TheAIWalksToThePlayerAndPulsesOnceEachIntervalItStandsThere) {
    Load();
    Arrive();
    EXPECT_LT(glm::length(enemy->transform().position() - target->transform().position()), 4.5f);
    const std::vector<int> pulses = PlayCountingPulses(3);
    // The frames whose steps add up to more than 0.5 s (in the game's float sum of 1/60 s steps
    // that is 30, the thirtieth step passing 0.5 by a rounding).
    int interval = 0;
    for (float t = 0; !(t > 0.5f); t += 1.0f / 60) ++interval;
    ASSERT_GE(pulses.size(), 5u);
    EXPECT_LE(pulses.size(), 6u);
    for (size_t i = 1; i < pulses.size(); ++i) {
        EXPECT_EQ(pulses[i] - pulses[i - 1], interval) << "pulse " << i;
    }
}

TEST_F(AIWorld, LeavingTheDestinationResetsTheCountAndReArrivalWaitsAFullInterval) {
    Load();
    Arrive();
    Step(20);
    EXPECT_GT(ai->Timer, 0.2f);
    const vec3 home = target->transform().position();
    target->transform().SetPosition(home + vec3(0, 0, 15));
    Step(2);
    EXPECT_EQ(ai->Timer, 0);
    EXPECT_FALSE(ai->CanAttack);
    target->transform().SetPosition(enemy->transform().position() + vec3(0, 0, 3));
    Arrive();
    // Counting from the first frame at the destination again.
    const std::vector<int> pulses = PlayCountingPulses(1);
    ASSERT_FALSE(pulses.empty());
    EXPECT_GE(pulses[0], 29) << "the first pulse after a full WaitTime";
}

TEST_F(AIWorld, AnUnreachableTargetIsNeverArrivedAtSoNeverAttacked) {
    Load();
    target->transform().SetPosition({0, 0, 55});  // on the island, beyond the gap
    const std::vector<int> pulses = PlayCountingPulses(8);
    EXPECT_TRUE(pulses.empty());
    EXPECT_EQ(ai->agent->pathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_FALSE(ai->ReachDestination());
    EXPECT_GT(enemy->transform().position().z, 30) << "it walked to the edge nearest the target";
}

TEST_F(AIWorld, TheGlueWarpsTheAgentBeyondHalfAMetreAndMovesItWithin) {
    Load();
    Arrive();
    NavMeshAgent& agent = *ai->agent;
    struct Case {
        float push;
        bool warps;
    };
    for (const Case c : {Case{0.3f, false}, Case{0.8f, true}}) {
        SCOPED_TRACE(c.push);
        Step(5);
        ASSERT_FALSE(agent.pathPending());
        const vec3 body = enemy->transform().position();
        // Pushed by physics: the body moves, its agent child with it, then the agent is set back.
        agent.transform().SetPosition(agent.transform().position() - vec3(c.push, 0, 0));
        ai->FixedUpdate();
        const vec3 at = agent.transform().position();
        EXPECT_LT(glm::length(vec2(at.x - body.x, at.z - body.z)), 0.01f);
        // A warp puts a fresh agent down, which asks for its path again.
        EXPECT_EQ(agent.pathPending(), c.warps);
    }
}

TEST_F(AIWorld, DirFromAngelTurnsACompassAngleIntoAFlatDirection) {
    Load();
    enemy->transform().SetRotation(math::Euler({0, 90, 0}));
    struct Case {
        float angle;
        bool global;
        vec3 expected;
    };
    for (const Case c :
         {Case{0, true, {0, 0, 1}}, Case{90, true, {1, 0, 0}}, Case{0, false, {1, 0, 0}},
          Case{-90, false, {0, 0, 1}}, Case{90, false, {0, 0, -1}}}) {
        SCOPED_TRACE(testing::Message() << c.angle << (c.global ? " global" : " local"));
        const vec3 d = ai->DirFromAngel(c.angle, c.global);
        EXPECT_NEAR(d.x, c.expected.x, 1e-4f);
        EXPECT_EQ(d.y, 0);
        EXPECT_NEAR(d.z, c.expected.z, 1e-4f);
    }
}

TEST_F(AIWorld, AnAttackStateTurnsTheAITowardThePlayer) {
    Load();
    ai->SetTarget(nullptr);  // it stands, facing away
    enemy->transform().SetRotation(math::Euler({0, 180, 0}));
    Step();
    enemy->GetComponent<Animator>()->CrossFadeInFixedTime("Attack1", 0.05f);
    Step(30);
    const vec3 toPlayer =
        glm::normalize(target->transform().position() - enemy->transform().position());
    EXPECT_GT(glm::dot(enemy->transform().forward(), toPlayer), 0.9f);
}

TEST_F(AIWorld, AMissingTargetMakesTheAIStandAndItResumesWhenOneIsSet) {
    Load();
    ai->SetTarget(nullptr);
    const vec3 start = enemy->transform().position();
    Step(60);
    EXPECT_LT(glm::length(enemy->transform().position() - start), 0.2f);
    ai->SetTargetPlayer();
    Arrive();
}

TEST_F(AIWorld, AnAIWithoutAnAgentOrAControllerSaysSoOnceAndStands) {
    struct Case {
        const char* remove;
        const char* said;
    };
    for (const Case c : {Case{"agent", "needs a NavMeshAgent"},
                         Case{"controller", "needs a CharacterController"}}) {
        SCOPED_TRACE(c.remove);
        auto r = LoadSceneString(kArena);
        ASSERT_TRUE(r.ok);
        AddManager();
        SceneObject* e = world.Find("Enemy");
        if (std::string(c.remove) == "agent")
            world.DestroyNow(*world.Find("Enemy/Agent"));
        else
            world.DestroyNow(*e->GetComponent<CharacterController>());
        log.Clear();
        const vec3 start = e->transform().position();
        Step(120);
        size_t lines = 0;
        for (auto& l : log.lines()) lines += l.text.find(c.said) != std::string::npos;
        EXPECT_EQ(lines, 1u);
        EXPECT_LT(glm::length(e->transform().position() - start), 0.2f);
        for (SceneObject* root : r.roots) world.DestroyNow(*root);
        Step();
    }
}

}  // namespace
