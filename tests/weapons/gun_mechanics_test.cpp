// The stream mini-game on a small range: a hit or a miss in every pouring step, the supply and the
// damage gauge, winning and losing (and both in one step), the sounds' gap and the once-a-press
// voice; the plain stream following its button.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "game/weapons/gun_mechanics.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/input/touch_controls.h"
#include "platform/render/particle_system.h"
#include "platform/ui/widgets.h"
#include "support/test_world.h"

namespace {

// The stream at the origin, a rival (a box on the target layer) 10 m ahead, two pairs of aim
// points (on the rival, and off to its side), the marker, the two gauges, the cross-hair, and
// probes that the loss and win events switch off ("Last" tells which ran last).
constexpr const char* kRange = R"({ "name": "Range", "objects": [
  { "id": "Stream", "name": "Stream", "position": [0, 2, 0],
    "components": [ { "type": "ParticleSystem", "playOnAwake": false, "loop": true,
      "startSpeed": 20, "gravityModifier": 0 } ] },
  { "id": "Splash", "name": "Splash",
    "components": [ { "type": "ParticleSystem", "playOnAwake": false, "loop": true } ] },
  { "id": "Rival", "name": "Rival", "layer": "Enemy", "position": [0, 0, 10],
    "components": [ { "type": "BoxCollider", "size": [2, 4, 1], "center": [0, 2, 0] },
      { "type": "Animator", "controller": "animation/stream_target.controller.json" },
      { "type": "AudioSource", "playOnAwake": false } ] },
  { "id": "On", "name": "On", "children": [
    { "id": "On.A", "name": "A", "position": [0, 2, 10] },
    { "id": "On.B", "name": "B", "position": [0.3, 2.4, 10] } ] },
  { "id": "Off", "name": "Off", "children": [
    { "id": "Off.A", "name": "A", "position": [8, 2, 10] },
    { "id": "Off.B", "name": "B", "position": [8.3, 2.4, 10] } ] },
  { "id": "Supply", "name": "Supply", "components": [ { "type": "Slider" } ] },
  { "id": "Soaked", "name": "Soaked", "components": [ { "type": "Slider" } ] },
  { "id": "Cross", "name": "Cross", "components": [ { "type": "Image" } ] },
  { "id": "Failed", "name": "Failed" },
  { "id": "Won", "name": "Won" },
  { "id": "Last", "name": "Last" },
  { "id": "Marker", "name": "Marker", "position": [0, 2, 10],
    "components": [ { "type": "AudioSource", "playOnAwake": false },
      { "type": "GunMechanics",
        "PeeParticle": "#Stream:ParticleSystem", "Impact": "#Splash:ParticleSystem",
        "AttackGuage": "#Supply:Slider", "EnemyDamageGuage": "#Soaked:Slider",
        "CrossHair": "#Cross:Image", "onTarget": "#00ff00ff", "offTarget": "#ff0000ff",
        "Target": "#Rival:Animator", "layerMask": ["Enemy"],
        "movementDuration": 0.1, "waitBeforeMoving": 1000,
        "_audioSource": "#Marker:AudioSource", "BabyAudioSource": "#Rival:AudioSource",
        "HitSfx": ["audio/click.wav"], "DodgeSfx": ["audio/click.wav"],
        "BabySfx": ["audio/click.wav"],
        "OnFailedEvents": [
          { "target": "#Failed", "call": "SceneObject.SetActive", "arg": false },
          { "target": "#Last", "call": "SceneObject.SetActive", "arg": false } ],
        "OnCompleteEvents": [
          { "target": "#Won", "call": "SceneObject.SetActive", "arg": false },
          { "target": "#Last", "call": "SceneObject.SetActive", "arg": true } ] } ] }
] })";

constexpr float kStep = 0.02f;  // one physics step per frame

class StreamRange : public TestWorld {
  protected:
    StreamRange() {
        GameSystems systems;
        systems.contentDir = DefaultContentDir();
        systems.withAds = false;
        AddGameSystems(world, std::move(systems));
        auto r = LoadSceneString(kRange);
        EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        for (const char* name : {"Marker", "Failed", "Won", "Last"})
            objects[name] = world.Find(name);
        gun = objects["Marker"]->GetComponent<GunMechanics>();
    }
    // Points the marker at one pair of aim points and lets it arrive: it then rests there for
    // the rest of the test, so every step pours at the same place.
    void Settle(const char* points) {
        SceneObject* parent = world.Find(points);
        gun->AimPoints = Ref<Transform>(&parent->transform(), parent);
        for (int i = 0; i < 200 && !gun->hasArrived; ++i) Step(1, kStep);
        ASSERT_TRUE(gun->hasArrived) << "the marker never drew a point";
        Step(10, kStep);  // the move is over
    }
    TouchControls& input() { return *world.GetSystem<TouchControls>(); }
    // The button goes down or up; the layer samples it after this frame's physics step, so the
    // next step is the first to see it.
    void Hold(bool held) {
        held ? input().PressButton("Pee") : input().ReleaseButton("Pee");
        Step(1, kStep);
    }
    ParticleSystem& stream() { return *world.Find("Stream")->GetComponent<ParticleSystem>(); }
    ParticleSystem& splash() { return *world.Find("Splash")->GetComponent<ParticleSystem>(); }
    const Color& cross() { return world.Find("Cross")->GetComponent<Image>()->color; }
    const Animator& rival() { return *world.Find("Rival")->GetComponent<Animator>(); }
    float Slider(const char* name) { return world.Find(name)->GetComponent<::Slider>()->value; }
    bool Active(const char* name) { return objects.at(name)->activeSelf(); }

    std::map<std::string, SceneObject*> objects;  // found while active
    GunMechanics* gun = nullptr;
};

struct PourCase {
    const char* points;
    bool hits;
};

class PouringStep : public StreamRange, public ::testing::WithParamInterface<PourCase> {};

// Every pouring step uses supply; only the steps whose line meets the rival soak it. The rival,
// the cross-hair, the splash and both gauges say which it was.
TEST_P(PouringStep, UsesSupplyEveryStepAndSoaksOnlyOnTheLine) {
    const PourCase c = GetParam();
    Settle(c.points);
    const Color aimed = c.hits ? gun->onTarget : gun->offTarget;
    EXPECT_EQ(cross(), aimed) << "the cross-hair follows the line before any pour";
    EXPECT_FALSE(stream().isPlaying());
    EXPECT_FLOAT_EQ(gun->TotalAmount, 100);

    constexpr int kSteps = 50;
    Hold(true);
    EXPECT_FLOAT_EQ(gun->TotalAmount, 100);
    Step(kSteps, kStep);
    EXPECT_TRUE(stream().isPlaying());
    EXPECT_NEAR(gun->TotalAmount, 100 - kSteps * 0.01f, 1e-3f);
    EXPECT_NEAR(gun->currentDamageStatus, c.hits ? kSteps * 0.9f : 0, 1e-3f);
    EXPECT_NEAR(Slider("Supply"), gun->TotalAmount / 100, 1e-5f);
    EXPECT_NEAR(Slider("Soaked"), gun->currentDamageStatus / 100, 1e-5f);
    EXPECT_EQ(gun->Hit, c.hits);
    EXPECT_EQ(gun->Dodge, !c.hits);
    EXPECT_EQ(rival().GetBool("Hit"), c.hits);
    EXPECT_EQ(rival().GetBool("Dodge"), !c.hits);
    EXPECT_EQ(splash().isPlaying(), c.hits);
    if (c.hits) {
        EXPECT_NEAR(gun->hitpoint.z, 9.5f, 1e-3f) << "the near face of the rival";
    }

    // Let go: nothing more is spent, and the rival stands easy.
    Hold(false);
    const float left = gun->TotalAmount;
    Step(10, kStep);
    EXPECT_FALSE(stream().isPlaying());
    EXPECT_FLOAT_EQ(gun->TotalAmount, left);
    EXPECT_FALSE(rival().GetBool("Hit"));
    EXPECT_FALSE(rival().GetBool("Dodge"));
    EXPECT_EQ(cross(), aimed);
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, PouringStep,
                         ::testing::Values(PourCase{"On", true}, PourCase{"Off", false}),
                         [](const auto& info) { return std::string(info.param.points); });

struct EndCase {
    const char* name;
    const char* points;
    float supply, soaked;
    bool failed, won;
};

class GameEnd : public StreamRange, public ::testing::WithParamInterface<EndCase> {};

// The supply running out loses, a full gauge wins, and when one step does both the loss is told
// first; either way the marker's object goes out and the game stops.
TEST_P(GameEnd, EndsTheGameOnAnEmptySupplyOrAFullGauge) {
    const EndCase c = GetParam();
    Settle(c.points);
    gun->TotalAmount = c.supply;
    gun->currentDamageStatus = c.soaked;
    Hold(true);
    int steps = 0;
    while (Active("Marker") && steps < 100) {
        Step(1, kStep);
        ++steps;
    }
    ASSERT_FALSE(Active("Marker")) << "the game never ended";
    EXPECT_EQ(steps, 5) << "0.05 of supply lasts five steps, 4.5 of soaking five hits";
    EXPECT_EQ(Active("Failed"), !c.failed);
    EXPECT_EQ(Active("Won"), !c.won);
    if (c.failed && c.won) {
        EXPECT_TRUE(Active("Last")) << "the win's events run after the loss's";
    }
    EXPECT_FALSE(stream().isPlaying()) << "the stream stops with the game";
    const float left = gun->TotalAmount;
    Step(20, kStep);
    EXPECT_FLOAT_EQ(gun->TotalAmount, left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameEnd,
    ::testing::Values(EndCase{"SupplyRunsOutOffTarget", "Off", 0.05f, 0, true, false},
                      EndCase{"GaugeFills", "On", 100, 95.5f, false, true},
                      EndCase{"BothInOneStep", "On", 0.05f, 95.5f, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

class StreamSounds : public StreamRange {
  protected:
    StreamSounds() { gun->Damage = 0; }  // a long pour that never wins
    AudioSource& hits() { return *objects["Marker"]->GetComponent<AudioSource>(); }
    AudioSource& voice() { return *world.Find("Rival")->GetComponent<AudioSource>(); }
    // Steps `steps` physics steps; the steps on which each source started to sound.
    struct Starts {
        std::vector<int> hit, voice;
    };
    Starts Run(int steps) {
        Starts out;
        bool hitWas = hits().isPlaying(), voiceWas = voice().isPlaying();
        for (int i = 0; i < steps; ++i) {
            Step(1, kStep);
            if (hits().isPlaying() && !hitWas) out.hit.push_back(i);
            if (voice().isPlaying() && !voiceWas) out.voice.push_back(i);
            hitWas = hits().isPlaying();
            voiceWas = voice().isPlaying();
        }
        return out;
    }
};

// A held pour sounds its hits 1.5 s apart however short the clip, and the voice speaks once a
// press; letting go re-arms both, so the next press sounds at once.
TEST_F(StreamSounds, HitSoundsKeepTheirGapAndTheVoiceSpeaksOncePerPress) {
    Settle("On");
    Hold(true);
    const Starts held = Run(200);  // 4 s of a 0.035 s clip
    ASSERT_EQ(held.hit.size(), 3u) << "at 0, 1.5 and 3 s";
    EXPECT_EQ(held.hit[0], 0);
    for (size_t i = 1; i < held.hit.size(); ++i) {
        const float gap = (held.hit[i] - held.hit[i - 1]) * kStep;
        EXPECT_GE(gap, 1.5f - 1e-4f);
        EXPECT_LE(gap, 1.5f + kStep + 1e-4f);
    }
    EXPECT_EQ(held.voice, std::vector<int>{0}) << "one voice a press";

    // A tap soon after a sound: the release reset the gap, so it sounds again at once.
    Hold(false);
    Step(3, kStep);
    ASSERT_FALSE(hits().isPlaying());
    Hold(true);
    const Starts tapped = Run(1);
    EXPECT_EQ(tapped.hit, std::vector<int>{0}) << "a new press is not held to the old gap";
    EXPECT_EQ(tapped.voice, std::vector<int>{0});
}

// A clip longer than the gap is not cut into: the next sound waits for it to end.
TEST_F(StreamSounds, ASoundStillPlayingHoldsTheNextOne) {
    Settle("On");
    gun->HitSfx = {AudioClips::LoadOrLog("audio/roar.wav")};  // 2.4 s
    Hold(true);
    const Starts held = Run(200);
    ASSERT_EQ(held.hit.size(), 2u);
    EXPECT_NEAR((held.hit[1] - held.hit[0]) * kStep, 2.4f, 2 * kStep);
}

// The plain stream (the city's Pour): it flows while its button is held and aims at its mark.
TEST_F(StreamRange, PlainStreamFlowsWhileItsButtonIsHeld) {
    world.Find("Marker")->SetActive(false);
    SceneObject& control = world.CreateObject("Control");
    auto* pour = control.AddComponent<PeeGun>();
    pour->PeeParticle = Ref<ParticleSystem>(&stream());
    SceneObject* mark = world.Find("Off/A");
    pour->Aim = Ref<Transform>(&mark->transform(), mark);
    pour->Key = "";
    pour->Button = "Pee";
    Step(2);
    EXPECT_FALSE(stream().isPlaying());
    Hold(true);
    Step(2);
    EXPECT_TRUE(stream().isPlaying());
    const vec3 toward = glm::normalize(vec3(8, 0, 10));
    EXPECT_GT(glm::dot(stream().transform().up(), toward), 0.99f) << "it pours at its mark";
    Hold(false);
    Step(2);
    EXPECT_FALSE(stream().isPlaying());
}

// Amounts out of range are scene-data slips: the load names the file, the place and the field.
TEST_F(TestWorld, OutOfRangeStreamSettingsAreLocatedErrors) {
    for (const char* field :
         {R"("Damage": 500)", R"("AttackAmount": -1)", R"("waitBeforeMoving": 1e9)"}) {
        const std::string scene =
            std::string(R"({ "name": "Bad", "objects": [ { "id": "Marker", "components": [
              { "type": "GunMechanics", )") +
            field + " } ] } ] }";
        auto r = LoadSceneString(scene);
        EXPECT_FALSE(r.ok) << field;
        ASSERT_FALSE(r.errors.empty()) << field;
        const std::string name = std::string(field).substr(1, std::string(field).find('"', 1) - 1);
        EXPECT_NE(r.errors[0].find("scenes/test.json"), std::string::npos) << r.errors[0];
        EXPECT_NE(r.errors[0].find(name), std::string::npos) << r.errors[0];
    }
}

}  // namespace
