// The playable ape in the shipped city: walking, running, jumping, walls, water, the road of one
// punch, the sparring partner's bar, keyboard steering, combos, deaths and the bot's run of the
// city level. Input goes through the touch-controls layer as a thumb's would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "app/autoplay.h"
#include "game/camera/camera_manager.h"
#include "game/character/character_controller.h"
#include "game/character/controller_input_manager.h"
#include "game/combat/character_health.h"
#include "game/combat/hit_box.h"
#include "game/persistence/pref_keys.h"
#include "game/ui/ui_manager.h"
#include "game/weapons/ai_controller.h"
#include "platform/animation/animator.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/time.h"
#include "platform/input/touch_controls.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "play_fixture.h"
#include "run_binary.h"

namespace {

vec3 Flat(vec3 v) {
    return {v.x, 0, v.z};
}

bool InState(const Animator& a, std::string_view state) {
    return a.IsName(state) || a.GetNextStateName() == state;
}

class Ape : public PlayWorld {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartLevel(0));
        ASSERT_TRUE(SkipToControl());  // the city's intro and its focus shot on the first tower
    }

    CharacterController& locomotion() { return *player().GetComponent<CharacterController>(); }
    ControllerInputManager& controls() { return *player().GetComponent<ControllerInputManager>(); }
    Animator& animator() { return *player().GetComponent<Animator>(); }

    // Pushes the stick so that the camera-relative move points along `dir` (flat, world).
    void Stick(vec3 dir, float amount = 1) {
        vec3 f{0, 0, 1}, r{1, 0, 0};
        if (const Transform* cam = controls().m_Cam.get()) {
            f = glm::normalize(Flat(cam->forward()));
            r = glm::normalize(Flat(cam->right()));
        }
        dir = glm::normalize(Flat(dir));
        input().SetAxis("Vertical", glm::dot(dir, f) * amount);
        input().SetAxis("Horizontal", glm::dot(dir, r) * amount);
    }
    void Centre() {
        input().SetAxis("Vertical", 0);
        input().SetAxis("Horizontal", 0);
    }
    SceneObject& enemy() {
        SceneObject* e = world.Find("Arena/SparringEnemy");
        if (!e) throw std::runtime_error("no sparring enemy");
        return *e;
    }
    CharacterHealth& enemyHealth() { return *enemy().GetComponent<CharacterHealth>(); }
    // Puts the player `distance` south of the sparring enemy, turned `heading` degrees.
    void NearEnemy(float distance, float heading) {
        const vec3 e = enemy().transform().position();
        PlacePlayer({e.x, 0, e.z - distance}, heading);
    }
    // Plays frames until `done` holds (true) or `seconds` pass (false).
    template <class F>
    bool PlayUntil(float seconds, F done) {
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            Step();
            if (done()) return true;
        }
        return false;
    }
};

TEST_F(Ape, WalkingForThreeSecondsCoversTheWalkSpeedsDistance) {
    // Face the camera's heading so the walk needs no turn.
    const vec3 cam = controls().m_Cam ? Flat(controls().m_Cam->forward()) : vec3{0, 0, 1};
    PlacePlayer({0, 0, -20}, glm::degrees(std::atan2(cam.x, cam.z)));
    const vec3 start = player().transform().position();
    Stick(player().transform().forward());
    StepSeconds(3);
    const float travelled = glm::length(Flat(player().transform().position() - start));
    // The walking stick reaches half way, so the walk speed applies at half.
    const float expected = 3 * locomotion().m_WalkMovementSpeed * 0.5f;
    EXPECT_NEAR(travelled, expected, expected * 0.1f);
    EXPECT_FALSE(controls().m_Run);
}

TEST_F(Ape, TheRunToggleRunsAtTheTopOfTheRunRangeAndTogglesBack) {
    PlacePlayer({0, 0, -20}, 0);
    Tap("Run");
    Step();
    ASSERT_TRUE(controls().m_Run);
    Stick(player().transform().forward());
    StepSeconds(1.5f);
    const vec3 before = player().transform().position();
    StepSeconds(1);
    const float speed = glm::length(Flat(player().transform().position() - before));
    const float top = locomotion().m_RunMovementSpeed.max;
    EXPECT_NEAR(speed, top, top * 0.1f);
    EXPECT_GT(animator().GetFloat("Run"), 50.0f);
    Tap("Run");
    Step();
    EXPECT_FALSE(controls().m_Run);
}

TEST_F(Ape, AJumpLeavesTheGroundAndLands) {
    PlacePlayer({0, 0, -20}, 0);
    const float ground = player().transform().position().y;
    Tap("Jump");
    bool jumpUp = false, airborne = false, landing = false;
    float top = ground;
    PlayUntil(5, [&] {
        jumpUp |= InState(animator(), "JumpUp");
        top = std::max(top, player().transform().position().y);
        airborne |= !animator().GetBool("OnGround");
        landing |= airborne && (InState(animator(), "Land") || InState(animator(), "RunLand"));
        return landing;
    });
    EXPECT_TRUE(jumpUp);
    EXPECT_TRUE(airborne);
    EXPECT_GT(top, ground + 1);
    EXPECT_TRUE(landing);
    StepSeconds(1.5f);
    EXPECT_TRUE(animator().GetBool("OnGround"));
    EXPECT_NEAR(player().transform().position().y, ground, 0.15f);
}

TEST_F(Ape, AWallStopsTheWalkButNotTheTurn) {
    // Tower6 stands at (0, 0, -80), 16 m wide: its north wall is at z = -72.
    PlacePlayer({0, 0, -70.3f}, 180);
    const float z = player().transform().position().z;
    Stick({0, 0, -1});
    StepSeconds(1);
    EXPECT_FALSE(animator().GetBool("CanMove"));
    EXPECT_NEAR(player().transform().position().z, z, 0.3f);
    Stick({1, 0, 0});
    StepSeconds(1.5f);
    EXPECT_GT(player().transform().forward().x, 0.7f) << "the ape turned toward the stick";
}

// The fault a player met: past the harbour the ground ended and the ape fell for ever.
TEST_F(Ape, TheCityIsWalledAllRoundAndAFallBringsTheApeBackToTheStart) {
    PlacePlayer({0, 0, 194}, 0);  // on the sea front, facing the open sea
    Stick({0, 0, 1});
    StepSeconds(4);
    Centre();
    EXPECT_LT(player().transform().position().z, 200.0f) << "walked through the sea wall";
    EXPECT_GT(player().transform().position().y, -1.0f);

    const SceneObject* start = world.Find("SpawnPoints/Level0Start");
    ASSERT_NE(start, nullptr);
    player().transform().SetPosition({300, -30, 300});  // somewhere under the world
    Step(2);
    EXPECT_LT(glm::length(player().transform().position() - start->transform().position()), 0.5f);
    EXPECT_TRUE(log.Contains("fell out of the world; back at the start of Level0"));
}

TEST_F(Ape, WaterForcesWalkingAndHidesTheRunButtonUntilTheApeLeaves) {
    UIManager* ui = UIManager::Instance();
    ASSERT_TRUE(ui && !ui->Controls.empty() && ui->Controls[0]);
    // The HUD lists the run button first: water hides it, and the stick stays so a thumb can walk
    // back out.
    SceneObject& runButton = *ui->Controls[0];
    ASSERT_EQ(runButton.name, "RunButton");
    SceneObject* stick = world.Find("HUD/Controls/Joystick");
    ASSERT_TRUE(stick);
    ASSERT_TRUE(controls().WaterParticles);
    SceneObject& splash = *controls().WaterParticles;
    PlacePlayer({0, 0, 118}, 0);
    Tap("Run");
    Stick({0, 0, 1});
    ASSERT_TRUE(PlayUntil(10, [&] { return splash.activeSelf(); })) << "the ape reached the water";
    EXPECT_FALSE(controls().m_Run);
    EXPECT_FALSE(runButton.activeSelf());
    EXPECT_TRUE(stick->activeSelf());
    Stick({0, 0, -1});
    ASSERT_TRUE(PlayUntil(20, [&] { return !splash.activeSelf(); })) << "the ape left the water";
    EXPECT_TRUE(runButton.activeSelf());
    EXPECT_FALSE(controls().m_Run) << "leaving the water does not restore running";
}

// The sparring partner's bar belongs to a fight nearby: it is on the HUD only while the ape is
// close to it.
TEST_F(Ape, TheSparringPartnersBarShowsOnlyWhileTheApeIsNearIt) {
    SceneObject* bar = world.Find("HUD/Indicators/EnemyHealth");
    ASSERT_NE(bar, nullptr);
    auto* group = bar->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    const vec3 start = player().transform().position();
    ASSERT_GT(glm::length(Flat(enemy().transform().position() - start)), 60.0f);
    EXPECT_EQ(group->alpha, 0) << "hidden at the start, the partner far off";
    NearEnemy(20, 0);
    StepSeconds(0.5f);
    EXPECT_EQ(group->alpha, 1);
    EXPECT_EQ(world.Find("HUD/Indicators/EnemyHealth/Label")->GetComponent<Text>()->text,
              "Sparring partner 100%");
    PlacePlayer(start, 0);
    StepSeconds(0.5f);
    EXPECT_EQ(group->alpha, 0);
}

// The desktop keyboard: A and D walk the ape to the side of the view and back, and the camera
// holds its heading while they do, so steering stays where the keys point instead of circling
// after a swinging camera.
TEST_F(Ape, KeysADAndDStrafeAlongTheViewWithoutTurningTheCamera) {
    StepSeconds(3);  // the camera settles behind the ape
    OrbitCamera& rig = *CameraManager::Instance()->MainCamera.get();
    const float heading = rig.m_XAxis.Value;
    const vec3 right = Flat(Camera::main()->transform().right());
    const vec3 start = player().transform().position();
    auto gap = [](float a, float b) {
        return std::abs(std::fmod(a - b + 540.0f, 360.0f) - 180.0f);
    };
    struct Leg {
        const char* key;
        float side;  // which way along the view's right the ape must go
    };
    for (const Leg leg : {Leg{"D", 1}, Leg{"A", -1}}) {
        SCOPED_TRACE(leg.key);
        const vec3 from = player().transform().position();
        ASSERT_TRUE(input().KeyDown(leg.key));
        float widest = 0;
        for (int i = 0; i < 3 * 60; ++i) {
            Step();
            widest = std::max(widest, gap(rig.m_XAxis.Value, heading));
        }
        input().KeyUp(leg.key);
        Step();
        EXPECT_LT(widest, 2.0f) << "degrees the camera turned while the key was held";
        const vec3 moved = Flat(player().transform().position() - from);
        ASSERT_GT(glm::length(moved), 4.0f) << "the ape walks";
        EXPECT_GT(glm::dot(glm::normalize(moved), glm::normalize(right) * leg.side), 0.95f)
            << "straight to the side of the view, not on a curve";
    }
    EXPECT_LT(glm::length(Flat(player().transform().position() - start)), 3.0f) << "A undoes D";
}

TEST_F(Ape, OnePunchOnTheSparringEnemyRunsTheWholeRoad) {
    // A standing target: a fighting one steers its own locomotion every frame, which sets its
    // playback speed and so hides the hit pause this checks.
    enemy().GetComponent<AIController>()->SetEnabled(false);
    StepSeconds(2);       // it may have come over during the intro: a swing under way plays out
    NearEnemy(3.5f, 70);  // turned well away: the attack turns the ape first
    CharacterHealth& victim = enemyHealth();
    Animator& victimAnimator = *enemy().GetComponent<Animator>();
    HitBox& box = *player().GetComponentInChildren<HitBox>();
    CameraBrain* brain =
        CameraManager::Instance() ? CameraManager::Instance()->CameraBrain.get() : nullptr;
    const float before = victim.currentHealth;
    std::vector<ParticleSystem*> particlesBefore;
    enemy().GetComponentsInChildren<ParticleSystem>(particlesBefore);

    Tap("Attack");
    bool attack1 = false, opened = false, recovering = false, paused = false, flashed = false,
         shaken = false;
    float facing = -1;
    float hitAt = -1;
    size_t particles = 0;
    PlayUntil(1.5f, [&] {
        std::vector<ParticleSystem*> now;
        enemy().GetComponentsInChildren<ParticleSystem>(now);
        particles = std::max(particles, now.size());
        attack1 |= InState(animator(), "Attack1");
        opened |= box._state != ColliderState::Closed;
        recovering |= victim.Recovering;
        paused |= victimAnimator.speed < 0.75f;
        if (hitAt < 0 && victim.currentHealth < before) hitAt = Time::time();
        if (brain) shaken |= glm::length(brain->ImpulseOffset()) > 1e-4f;
        std::vector<Renderer*> renderers;
        enemy().GetComponentsInChildren<Renderer>(renderers);
        for (Renderer* r : renderers)
            for (auto& m : r->materials()) flashed |= m->GetColor("_EmissionColor").r > 0.2f;
        const vec3 toEnemy =
            glm::normalize(Flat(enemy().transform().position() - player().transform().position()));
        facing = std::max(facing, glm::dot(Flat(player().transform().forward()), toEnemy));
        return false;
    });
    EXPECT_TRUE(attack1);
    EXPECT_GT(facing, 0.95f) << "the ape turned toward the enemy";
    EXPECT_TRUE(opened) << "the hit box opened in its window";
    EXPECT_LT(victim.currentHealth, before) << "Damage reached the enemy";
    EXPECT_TRUE(recovering);
    EXPECT_TRUE(paused) << "the hit pause slowed the victim";
    EXPECT_TRUE(shaken) << "the camera took an impulse";
    EXPECT_TRUE(flashed) << "the enemy glowed with the hit colour";
    EXPECT_GT(particles, particlesBefore.size()) << "hit particles were spawned";
    ASSERT_TRUE(victim.HealthBar);
    EXPECT_FLOAT_EQ(victim.HealthBar->fillAmount, victim.currentHealth / 100);
    EXPECT_GT(hitAt, 0);
}

TEST_F(Ape, PressesDuringTheSwingChainTheCombo) {
    NearEnemy(3.5f, 0);
    std::set<std::string> visited;
    for (int press = 0; press < 16; ++press) {
        Tap("Attack");
        for (int i = 0; i < 8; ++i) {
            Step();
            visited.insert(std::string(animator().GetCurrentStateName()));
        }
    }
    EXPECT_TRUE(visited.count("Attack1"));
    EXPECT_TRUE(visited.count("Attack2")) << "the first press in the swing chained";
    EXPECT_TRUE(visited.count("Attack4")) << "the chain reached the finisher";
}

TEST_F(Ape, TheSparringEnemyDiesAndStaysDown) {
    NearEnemy(3.5f, 0);
    CharacterHealth& victim = enemyHealth();
    Animator& victimAnimator = *enemy().GetComponent<Animator>();
    ASSERT_TRUE(PlayUntil(40,
                          [&] {
                              if (Time::frameCount() % 8 == 0) Tap("Attack");
                              return victim.IsDead;
                          }))
        << "health left: " << victim.currentHealth;
    StepSeconds(0.5f);
    EXPECT_TRUE(InState(victimAnimator, "Dead"));
    EXPECT_TRUE(victimAnimator.GetBool("isdead"));
    EXPECT_TRUE(log.Contains("The sparring partner is down") ||
                UIManager::Instance()->HintTxt->text == "The sparring partner is down");
    const float health = victim.currentHealth;
    StepSeconds(1);
    Tap("Attack");
    StepSeconds(1);
    EXPECT_EQ(victim.currentHealth, health) << "the dead take no more hits";
}

TEST_F(Ape, ThePlayersDeathFailsTheActivity) {
    CharacterHealth& ape = *player().GetComponent<CharacterHealth>();
    HitData killing;
    killing.Damage = 150;
    killing.Enemy = Ref<Animator>(enemy().GetComponent<Animator>());
    killing.DamageAnimation = "HitBig";
    killing.RecoverTime = 0.5f;
    ape.Damage(killing);
    EXPECT_TRUE(log.Contains("Level0 Activity Failed"));
    EXPECT_FLOAT_EQ(ape.currentHealth, 100) << "the failed player is healed for the retry";
    StepSeconds(3);
    EXPECT_TRUE(UIManager::Instance()->MissionFailedPanel->activeInHierarchy());
}

// The bot plays the city level in process: every building falls, and the mission-complete panel
// opens eight seconds after the last one.
class Bot : public PlayWorld {
  protected:
    Bot() { world.AddSystem<AutoplayBot>(world); }
};

TEST_F(Bot, PlaysTheCityLevelToItsEnd) {
    ASSERT_TRUE(StartLevel(0));
    UIManager& ui = *UIManager::Instance();
    float lastFell = -1, panelAt = -1;
    for (int i = 0; i < 240 * 60 && panelAt < 0; ++i) {
        Step();
        if (lastFell < 0 && log.Contains("collapsed, 0 left")) lastFell = Time::time();
        if (ui.MissionCompletePanel->activeInHierarchy()) panelAt = Time::time();
    }
    ASSERT_GT(lastFell, 0) << "not every building fell";
    ASSERT_GT(panelAt, 0);
    EXPECT_NEAR(panelAt - lastFell, 8, 0.1f);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(log.Contains(std::to_string(9 - i) + " left")) << i;
    EXPECT_EQ(GetPref(PrefKeys::kUnlockLevel), 1);
}

// The same through the executable, as scripts/run plays it.
TEST(Autoplay, TheExecutableDestroysTheCityAndOpensTheMissionPanel) {
    TempDir data;
    RunResult r = RunBrakka({"--headless", "--level", "0", "--autoplay", "--seconds", "240",
                             "--data-dir", data.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* tower : {"Tower0", "Tower1", "Tower2", "Tower3", "Tower4", "Tower5", "Tower6",
                              "Tower7", "Tower8", "Tower9"})
        EXPECT_TRUE(r.Contains("Building '" + std::string(tower) + "' collapsed")) << tower;
    EXPECT_TRUE(r.Contains("Level0 Activity Completed")) << r.output;
    EXPECT_TRUE(r.Contains("Mission complete panel: shown")) << r.output;
    EXPECT_TRUE(r.Contains("UnlockLevel: 1")) << r.output;
}

}  // namespace
