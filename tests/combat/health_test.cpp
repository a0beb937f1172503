// Character health against a scene wired as the gameplay scene is: the accepted hit and its
// effects, immunity while recovering, the player's and the AI's deaths, the bars and the flash.
#include <gtest/gtest.h>

#include <string>

#include "game/combat/character_health.h"
#include "game/combat/shader_effect.h"
#include "game/core/activity.h"
#include "game/core/activity_manager.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/reflect/registry.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/widgets.h"
#include "support/test_world.h"

namespace {

// It counts how often the scene's OnDead and OnDamage lists reach it. The ape wires both lists and
// the soldier only OnDead, so damaged counts hits on the ape alone, while dead is shared by both
// characters.
struct HealthProbe : Component {
    int dead = 0, damaged = 0;
    void Dead() { ++dead; }
    void Damaged() { ++damaged; }
};

// The controller lists no transitions between its states, and the names must match what the tests
// use: Punch asks for "Hit", and the bools are read back as DamageReceiving and isdead.
constexpr const char* kController = R"({
  "parameters": [{"name": "DamageReceiving", "type": "bool"}, {"name": "isdead", "type": "bool"}],
  "layers": [{"defaultState": "Idle", "states": [
    {"name": "Idle", "loop": true}, {"name": "Hit"}, {"name": "Dead"}]}]})";

// The ape (player) and a soldier (AI) 5 m apart, the HUD objects health switches off, the
// activity the player's death fails, and the shipped hit sparks as the template.
constexpr const char* kScene = R"({ "name": "Test", "objects": [
  { "id": "Probe", "components": [ { "type": "HealthTestProbe" } ] },
  { "id": "ApeBar", "components": [ { "type": "Image" } ] },
  { "id": "Managers", "components": [ { "type": "ActivityManager", "BrakkaHealthImg": "#ApeBar" } ] },
  { "id": "Level1", "components": [ { "type": "Activity" } ] },
  { "id": "AxeButton" }, { "id": "HealthPanel" },
  { "id": "HUD", "components": [ { "type": "UIManager", "AxeButton": "#AxeButton",
                                   "BrakkaHealth": "#HealthPanel" } ] },
  { "id": "Spark", "prefab": "prefabs/hit_sparks.json", "active": false },
  { "id": "Ape", "components": [
      { "type": "AudioSource", "playOnAwake": false },
      { "type": "CharacterHealth", "IsPlayer": true, "HitParticles": "#Spark",
        "HitSound": "audio/hit.wav", "VorgathCry": "audio/punch.wav", "DamageBar": "#ApeTrail",
        "OnDead": [ { "target": "#Probe:HealthTestProbe", "call": "Dead" } ],
        "OnDamage": [ { "target": "#Probe:HealthTestProbe", "call": "Damaged" } ] } ],
    "children": [
      { "name": "Model", "components": [ { "type": "Animator" }, { "type": "ShaderEffect" },
          { "type": "MeshRenderer", "mesh": "Capsule",
            "materials": [ "materials/white.material.json", "materials/fur.material.json" ] } ] } ] },
  { "id": "ApeTrail", "components": [ { "type": "Slider", "value": 1 } ] },
  { "id": "Soldier", "position": [5, 0, 0], "components": [
      { "type": "Animator" },
      { "type": "CharacterHealth", "HitParticles": "#Spark",
        "OnDead": [ { "target": "#Probe:HealthTestProbe", "call": "Dead" } ] } ] },
  { "id": "SoldierBar", "components": [ { "type": "Image" } ] }
] })";

// Every test gets a fresh scene with both characters at 100 health and one step already run. The
// tests call Damage directly with a Punch, so no collider or hit box takes part, and then read
// health, animators, bars, probe and log.
class HealthTest : public TestWorld {
  protected:
    HealthTest() {
        // The registration has to come before the load, because the scene names HealthTestProbe as
        // a component type and Dead and Damaged as the calls of its event lists.
        Registry::Global()
            .Component<HealthProbe>("HealthTestProbe")
            .Operation("Dead", &HealthProbe::Dead)
            .Operation("Damaged", &HealthProbe::Damaged);
        // EXPECT is used because a fatal ASSERT returns from its function with a value, which a
        // constructor does not allow. The check on empty keeps errors[0] from being read when
        // there are no errors.
        const LoadResult r = LoadSceneString(kScene);
        EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        std::string error;
        AnimatorControllerRef c = AnimationAssets::ParseController(
            kController, "content/animation/test.controller.json", error);
        EXPECT_TRUE(c) << error;
        for (const char* who : {"Ape/Model", "Soldier"})
            world.Find(who)->GetComponent<Animator>()->SetController(c);
        // Activities switch themselves off when created; this one is the level being played.
        world.ForEachObject([](SceneObject& o) {
            // The current activity is the one a player's death fails, and Failed() looks for this
            // object's name in the log.
            if (o.name == "Level1")
                ActivityManager::Instance()->currentActivity =
                    Ref<Activity>(o.GetComponent<Activity>());
        });
        Step(1);
        probe = world.Find("Probe")->GetComponent<HealthProbe>();
    }

    // The lookup is dereferenced unchecked, so the name must be one of the scene's objects that
    // carries a CharacterHealth.
    CharacterHealth& Health(const char* who) {
        return *world.Find(who)->GetComponent<CharacterHealth>();
    }
    // The search goes through the children because the ape's animator sits on its Model child,
    // while the soldier's sits on the soldier itself.
    Animator& AnimatorOf(const char* who) {
        return *world.Find(who)->GetComponentInChildren<Animator>();
    }
    // A punch of the soldier landing on the ape at (0, 1, -0.5), or the other way round.
    HitData Punch(float damage, const char* attacker = "Soldier", float recover = 0.4f) {
        // The attacker's animator travels in the hit as Enemy, which is how a hit can slow the
        // attacker as well as the victim. For a hit on the soldier pass "Ape" as attacker, since
        // the default is a hit on the ape.
        HitData h;
        h.Damage = damage;
        h.DamageAnimation = "Hit";
        h.RecoverTime = recover;
        h.Enemy = Ref<Animator>(&AnimatorOf(attacker));
        h.HitPoint = {0, 1, -0.5f};
        return h;
    }
    // The first object of that name, active or not (the spark template is kept off).
    SceneObject* Named(const std::string& name) const {
        // The walk cannot stop early, so the test on found keeps the first match. This matters for
        // "Spark", a name that the playing copies share with the template.
        SceneObject* found = nullptr;
        world.ForEachObject([&](SceneObject& o) {
            if (!found && o.name == name) found = &o;
        });
        return found;
    }
    // Failure is read from the log line and not from the activity's own state.
    bool Failed() const { return log.Has("Level1 Activity Failed"); }
    // It counts the copies in play: the template has the same name but is inactive, so it adds 0.
    size_t HitSparks() const {
        size_t n = 0;
        world.ForEachObject([&](SceneObject& o) { n += o.name == "Spark" && o.activeSelf(); });
        return n;
    }

    HealthProbe* probe = nullptr;
};

// One hit of 20 is followed through time. Everything up to the first StepSeconds is checked with
// no step in between, so those effects must happen inside Damage itself.
TEST_F(HealthTest, AnAcceptedHitAnimatesTakesHealthTurnsPausesSparksAndTellsTheScene) {
    CharacterHealth& ape = Health("Ape");
    Animator& apeAnim = AnimatorOf("Ape");
    Animator& soldierAnim = AnimatorOf("Soldier");
    ape.Damage(Punch(20));

    EXPECT_FLOAT_EQ(ape.currentHealth, 80);
    EXPECT_TRUE(apeAnim.GetBool("DamageReceiving"));
    EXPECT_TRUE(ape.Recovering);
    // The dot product of two unit vectors is 1 only when they point the same way. The soldier
    // stands at (5, 0, 0) and the ape at the origin, so facing him means facing +x.
    EXPECT_NEAR(glm::dot(ape.transform().forward(), vec3(1, 0, 0)), 1, 1e-4f)
        << "faces the soldier";
    EXPECT_FLOAT_EQ(apeAnim.speed, 0.5f);
    EXPECT_FLOAT_EQ(soldierAnim.speed, 0.5f);
    // The ape has no HealthBar of its own here; its health shows on the image given to the
    // ActivityManager, and 80 of 100 fills 0.8.
    EXPECT_FLOAT_EQ(world.Find("ApeBar")->GetComponent<Image>()->fillAmount, 0.8f);
    EXPECT_EQ(probe->damaged, 1);
    EXPECT_EQ(probe->dead, 0);
    // A copy of the template under the ape, at the hit point, playing; the template stays off.
    SceneObject* spark = ape.lastHitParticles();
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->transform().parent(), &ape.transform());
    EXPECT_NEAR(glm::length(spark->transform().position() - vec3(0, 1, -0.5f)), 0, 1e-4f);
    EXPECT_TRUE(spark->GetComponent<ParticleSystem>()->isPlaying());
    EXPECT_EQ(spark->GetComponent<ParticleSystem>()->particleCount(), 12) << "the burst";
    EXPECT_FALSE(Named("Spark")->activeSelf());

    // The waits add up to 0.12, 0.32 and 0.52 s: past the 0.1 s pause, still inside the 0.4 s of
    // recovery, and then past it.
    StepSeconds(0.12f);
    EXPECT_FLOAT_EQ(apeAnim.speed, 1) << "the hit pause lasts 0.1 s";
    EXPECT_FLOAT_EQ(soldierAnim.speed, 1);
    StepSeconds(0.2f);
    EXPECT_TRUE(apeAnim.IsName("Hit"));
    StepSeconds(0.2f);
    EXPECT_FALSE(ape.Recovering);
    EXPECT_EQ(HitSparks(), 0u) << "the spark removed itself once its particles died";
}

TEST_F(HealthTest, RecoveryIgnoresASecondHitInTheSameStepAndHitsForItsWholeTime) {
    CharacterHealth& ape = Health("Ape");
    // Two colliders of the ape inside one hit box: two calls in the same physics step.
    ape.Damage(Punch(10));
    ape.Damage(Punch(10));
    EXPECT_FLOAT_EQ(ape.currentHealth, 90);
    EXPECT_EQ(probe->damaged, 1);
    EXPECT_EQ(HitSparks(), 1u);

    StepSeconds(0.35f);
    // This refused hit must not restart the recovery. The next one comes 0.45 s after the accepted
    // hit but only 0.1 s after this one, and it has to count.
    ape.Damage(Punch(10));
    EXPECT_FLOAT_EQ(ape.currentHealth, 90) << "still within the 0.4 s of recovery";
    StepSeconds(0.1f);
    ape.Damage(Punch(10));
    EXPECT_FLOAT_EQ(ape.currentHealth, 80);
    EXPECT_EQ(probe->damaged, 2);

    // Switched off mid-recovery (an activity change): back on, it is neither immune nor slowed.
    ape.gameObject().SetActive(false);
    // No step runs between switching off and on, so the recovery and the pause must be ended by
    // the switch itself and not by time passing. The soldier's animator, slowed by the same hit,
    // has to get its speed back too.
    ape.gameObject().SetActive(true);
    EXPECT_FALSE(ape.Recovering);
    EXPECT_FLOAT_EQ(AnimatorOf("Ape").speed, 1);
    EXPECT_FLOAT_EQ(AnimatorOf("Soldier").speed, 1);
    ape.Damage(Punch(10));
    EXPECT_FLOAT_EQ(ape.currentHealth, 70);
}

TEST_F(HealthTest, ThePlayerAtNoHealthFailsAtOnceAndShowsAFullBar) {
    CharacterHealth& ape = Health("Ape");
    // 5 less 10 falls below zero. The player then fails in the same call, and the health is filled
    // up to 100 again, so the bar reads 1 and not 0.
    ape.currentHealth = 5;
    ape.Damage(Punch(10));
    EXPECT_TRUE(Failed());
    EXPECT_TRUE(log.Has("dead"));
    EXPECT_FLOAT_EQ(ape.currentHealth, 100);
    EXPECT_FLOAT_EQ(world.Find("ApeBar")->GetComponent<Image>()->fillAmount, 1);
    EXPECT_FALSE(ape.IsDead) << "without a HealthBar there is no death step";
    EXPECT_EQ(probe->dead, 0);
    EXPECT_TRUE(Named("AxeButton")->activeSelf()) << "the HUD stays for the player";
}

TEST_F(HealthTest, ThePlayerBelowMinHealthDiesAndFailsThreeSecondsLater) {
    CharacterHealth& ape = Health("Ape");
    // Any image will do as the HealthBar. Having one is what brings in the death step, which the
    // test above runs without.
    ape.HealthBar = Ref<Image>(world.Find("SoldierBar")->GetComponent<Image>());
    ape.MinHealth = 10;
    // 15 less 10 leaves 5, which is below MinHealth but above zero, so the player dies without the
    // immediate failure of a player with no health left.
    ape.currentHealth = 15;
    ape.Damage(Punch(10));
    EXPECT_TRUE(ape.IsDead);
    EXPECT_TRUE(AnimatorOf("Ape").GetBool("isdead"));
    EXPECT_EQ(probe->dead, 1);
    EXPECT_FALSE(Failed());
    EXPECT_FLOAT_EQ(ape.currentHealth, 100);
    StepSeconds(0.5f);
    EXPECT_TRUE(AnimatorOf("Ape").IsName("Dead"));

    ape.Damage(Punch(50));  // the dead take no hits, recovering or not
    // The 0.5 s wait has outlasted the 0.4 s recovery, so it is death and not immunity that
    // refuses this hit. The count stays at the one hit that killed.
    EXPECT_EQ(probe->damaged, 1);
    // Together with the 0.5 s above this makes 2.9 s, just short of the failure; the next 0.2 s
    // brings it to 3.1 s.
    StepSeconds(2.4f);
    EXPECT_FALSE(Failed());
    StepSeconds(0.2f);
    EXPECT_TRUE(Failed());
}

TEST_F(HealthTest, AnAiOutOfHealthSwitchesTheHudOffAndDiesOnceOrTwiceWithABar) {
    // Both cases run on the same soldier in the same scene, so each pass must undo what the last
    // one left: the HUD objects, the probe's count, IsDead, the health and the bar.
    struct Case {
        bool bar;
        int deadCalls;
        bool isDead;
    };
    for (Case c : {Case{false, 1, false}, Case{true, 2, true}}) {
        SCOPED_TRACE(c.bar ? "with a HealthBar" : "without a HealthBar");
        StepSeconds(0.5f);  // out of the last case's recovery
        Named("AxeButton")->SetActive(true);
        Named("HealthPanel")->SetActive(true);
        probe->dead = 0;
        CharacterHealth& soldier = Health("Soldier");
        soldier.IsDead = false;
        soldier.currentHealth = 5;
        // An empty Ref stands for no bar. Without one OnDead is called once and IsDead stays
        // false; with one it is called twice and IsDead is set.
        soldier.HealthBar =
            c.bar ? Ref<Image>(world.Find("SoldierBar")->GetComponent<Image>()) : Ref<Image>();
        soldier.Damage(Punch(10, "Ape"));
        EXPECT_FALSE(Named("AxeButton")->activeSelf());
        EXPECT_FALSE(Named("HealthPanel")->activeSelf());
        EXPECT_EQ(probe->dead, c.deadCalls);
        EXPECT_EQ(soldier.IsDead, c.isDead);
        EXPECT_FALSE(Failed());
        // Beaten again once recovered: a body that is already down does not die again.
        StepSeconds(0.5f);
        // The 0.5 s before this has ended the recovery, so immunity does not explain the unchanged
        // count. Without a bar IsDead is still false, yet the count must hold at 1.
        soldier.Damage(Punch(10, "Ape"));
        EXPECT_EQ(probe->dead, c.deadCalls);
    }
}

TEST_F(HealthTest, AiHealthChangesHealthAndBarOnly) {
    CharacterHealth& soldier = Health("Soldier");
    soldier.HealthBar = Ref<Image>(world.Find("SoldierBar")->GetComponent<Image>());
    // The second call follows at once and still counts, so AiHealth does not wait for recovery.
    // 100 less 10 less 95 is -5: the health may go below zero, while the bar stops at 0.
    soldier.AiHealth(-10);
    soldier.AiHealth(-95);
    EXPECT_FLOAT_EQ(soldier.currentHealth, -5);
    EXPECT_FLOAT_EQ(world.Find("SoldierBar")->GetComponent<Image>()->fillAmount, 0);
    EXPECT_FALSE(soldier.IsDead);
    EXPECT_FALSE(soldier.Recovering);
    EXPECT_EQ(probe->dead, 0);
    EXPECT_EQ(HitSparks(), 0u);
}

TEST_F(HealthTest, ABarReadsHealthAsAShareOfTheCharactersMost) {
    CharacterHealth& soldier = Health("Soldier");
    soldier.HealthBar = Ref<Image>(world.Find("SoldierBar")->GetComponent<Image>());
    Image& bar = *world.Find("SoldierBar")->GetComponent<Image>();
    // A 500-health monster a fifth down reads 80 %, not a full bar.
    soldier.MaxHealth = 500;
    soldier.currentHealth = 500;
    // 400 of 500 fills 0.8. Divided by a fixed 100 it would come to 4 and show as a full bar. The
    // 200 taken next leaves 200 of 500, or 0.4.
    soldier.Damage(Punch(100, "Ape"));
    EXPECT_FLOAT_EQ(soldier.currentHealth, 400);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.8f);
    soldier.AiHealth(-200);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.4f);
}

TEST_F(HealthTest, TheTrailingBarWaitsHalfASecondThenTakesOne) {
    Health("Ape").Damage(Punch(40));
    Slider& trail = *world.Find("ApeTrail")->GetComponent<Slider>();
    // The health falls to 60 of 100, so the trail heads for 0.6. At 0.45 s it is still waiting, at
    // 1.0 s it is on its way, and at 1.6 s it has arrived, the wait and the move ending at 1.5 s.
    StepSeconds(0.45f);
    EXPECT_FLOAT_EQ(trail.value, 1);
    StepSeconds(0.55f);
    EXPECT_GT(trail.value, 0.6f);
    EXPECT_LT(trail.value, 1);
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(trail.value, 0.6f);
}

// A pulse, not a coat of paint: the fault a player met was a whole tower turned flat red.
TEST_F(HealthTest, TheFlashPulsesTheRenderersOwnMaterialsThenGivesTheirColoursBack) {
    Renderer& model = *world.Find("Ape/Model")->GetComponent<Renderer>();
    ShaderEffect& fx = *Health("Ape").effect();
    // The effect must hold both of the model's materials, or the fur would be left out of the
    // flash.
    ASSERT_EQ(fx.mat.size(), 2u);
    // The colour is read from the shared asset before any flash, as the value the second material
    // must return to at the end.
    const Color fur = model.sharedMaterials[1]->GetColor("_Color");

    Health("Ape").Damage(Punch(10));
    Step();
    for (const auto& m : model.materials()) {
        const Color c = m->GetColor("_Color"), glow = m->GetColor("_EmissionColor");
        EXPECT_GT(c.r, c.g) << "tinted toward the hit colour";
        EXPECT_GT(c.g, 0.05f) << "but still its own colour underneath";
        EXPECT_GT(glow.r, 0.2f) << "and glowing";
    }
    // The flash shows in materials(), the renderer's own set, while sharedMaterials must keep the
    // asset's values, or everything else drawn with it would flash too.
    EXPECT_EQ(model.sharedMaterials[0]->GetColor("_Color"), Color::White())
        << "the asset every renderer shares is untouched";
    const float early = model.materials()[0]->GetColor("_EmissionColor").r;
    StepSeconds(0.1f);
    EXPECT_LT(model.materials()[0]->GetColor("_EmissionColor").r, early) << "the pulse fades";
    fx.DamageEffect();  // a second flash before the first ends pulses for its own time
    StepSeconds(0.1f);
    // More than 0.2 s have passed since the first flash and only 0.1 s since the second, so the
    // tint still seen here belongs to the second.
    EXPECT_LT(model.materials()[0]->GetColor("_Color").g, 1.0f);
    StepSeconds(0.1f);
    // The exact colours matter after an interrupted flash: had the second one taken the tinted
    // colours as the originals, the model would stay tinted.
    EXPECT_EQ(model.materials()[0]->GetColor("_Color"), Color::White());
    EXPECT_EQ(model.materials()[0]->GetColor("_BaseColor"), Color::White());
    EXPECT_EQ(model.materials()[0]->GetColor("_EmissionColor"), Color::Black());
    EXPECT_EQ(model.materials()[1]->GetColor("_Color"), fur) << "back to the fur, not to white";
}

}  // namespace
