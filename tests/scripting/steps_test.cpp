// Footsteps: what a foot coming down leaves on ground and in water, and the one cool-down that
// all feet of a character share.
#include "game/scripting/steps_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/render/particle_system.h"
#include "scripting_fixture.h"

namespace {

// A giant with two feet (kinematic trigger spheres) above a patch of ground at x < 50 and a
// patch of water at x > 50 (a solid water-layer floor: nothing of the ground below it). The
// effects are templates, inactive until the first step places copies under the giant.
constexpr const char* kGiant = R"(
    { "id": "Land", "layer": "Ground", "position": [0, -1, 0],
      "components": [{ "type": "BoxCollider", "size": [60, 2, 60] }] },
    { "id": "Pond", "layer": "Water", "position": [100, -1, 0],
      "components": [{ "type": "BoxCollider", "size": [60, 2, 60] }] },
    { "id": "Wall", "layer": "Building", "position": [0, 3, -20],
      "components": [{ "type": "BoxCollider", "size": [4, 4, 1] }] },
    { "id": "Effects", "active": false, "children": [
        { "name": "Prints", "components": [{ "type": "ParticleSystem", "playOnAwake": false,
            "rateOverTime": 0, "startSpeed": 0, "startLifetime": 30, "renderAlignment": "World" }] },
        { "name": "Dust", "components": [{ "type": "ParticleSystem", "playOnAwake": false,
            "rateOverTime": 0 }] },
        { "name": "Splash", "components": [{ "type": "ParticleSystem", "playOnAwake": false,
            "rateOverTime": 0 }] } ] },
    { "id": "Giant", "position": [0, 0, 0], "components": [
        { "type": "CapsuleCollider", "center": [0, 3, 0], "radius": 1.5, "height": 6 },
        { "type": "Rigidbody", "isKinematic": true },
        { "type": "StepsManager", "Tracks": "#Effects/Prints:ParticleSystem",
          "Dust": "#Effects/Dust:ParticleSystem", "WaterSplash": "#Effects/Splash:ParticleSystem",
          "DustParticles": 12, "GroundLayer": ["Ground"], "WaterMask": ["Water"],
          "Scale": [2, 2, 2], "clips": ["audio/footstep.wav"], "WaterClips": ["audio/splash.wav"],
          "StepEvent": [{ "target": "#Say:Say", "call": "Line", "arg": "step" }] } ],
      "children": [
        { "name": "Left", "layer": "Ignore Raycast", "position": [-0.6, 3, 0], "components": [
            { "type": "SphereCollider", "radius": 0.2, "isTrigger": true },
            { "type": "Rigidbody", "isKinematic": true, "useGravity": false },
            { "type": "StepTrigger", "Wait": 0.2 } ] },
        { "name": "Right", "layer": "Ignore Raycast", "position": [0.6, 3, 0], "components": [
            { "type": "SphereCollider", "radius": 0.2, "isTrigger": true },
            { "type": "Rigidbody", "isKinematic": true, "useGravity": false },
            { "type": "StepTrigger", "Wait": 0.2 } ] } ] })";

class Steps : public Scripting {
  protected:
    Steps() {
        world.AddSystem<AudioSystem>(true);
        Load(kGiant);
        Step();
        manager = &Get<StepsManager>("Giant");
    }

    // The effect the manager uses now (the template's copy once a step has placed it).
    ParticleSystem& Effect(Ref<ParticleSystem> StepsManager::*which) {
        return *(manager->*which).get();
    }
    // Puts the giant's foot down at `x` on the ground's level and lets physics see it.
    void Down(const char* foot, float x) { MoveTo(std::string("Giant/") + foot, vec3(x, 0.1f, 0)); }
    void Up(const char* foot) { MoveTo(std::string("Giant/") + foot, vec3(0, 3, 0)); }

    StepsManager* manager = nullptr;
};

}  // namespace

// On ground: one footprint flat on the ground under the foot, a puff, the ground sound and the
// step event; in water only the splash and its sound; over nothing, nothing (but the cool-down).
TEST_F(Steps, GroundLeavesAPrintAndDustWaterSplashes) {
    Down("Left", 10);
    ParticleSystem& prints = Effect(&StepsManager::Tracks);
    ParticleSystem& dust = Effect(&StepsManager::Dust);
    ParticleSystem& splash = Effect(&StepsManager::WaterSplash);
    // The templates were copied under the giant, the ground effects at its scale.
    EXPECT_EQ(prints.transform().parent(), &Named("Giant").transform());
    EXPECT_NEAR(prints.transform().localScale().x, 2, 1e-5f);
    EXPECT_NEAR(splash.transform().localScale().x, 1, 1e-5f);
    ASSERT_EQ(prints.particleCount(), 1);
    const Particle& print = prints.particles()[0];
    EXPECT_NEAR(print.position.x, 10, 1e-3f);
    EXPECT_NEAR(print.position.y, manager->trackOffset, 2e-3f);
    // The print lies flat: its quad's normal is the ground's.
    EXPECT_NEAR(std::abs((print.orientation * math::kForward).y), 1, 1e-3f);
    EXPECT_EQ(dust.particleCount(), 12);
    EXPECT_NEAR((dust.transform().rotation() * math::kUp).y, 1, 1e-3f);
    EXPECT_EQ(splash.particleCount(), 0);
    EXPECT_EQ(Said(), std::vector<std::string>{"step"});
    AudioSource& leftAudio = Get<AudioSource>("Giant/Left");
    EXPECT_TRUE(leftAudio.isPlaying());
    EXPECT_TRUE(leftAudio.clip->name().ends_with("audio/footstep.wav"));

    Up("Left");
    StepSeconds(0.3f);
    Said().clear();
    Down("Left", 100);
    EXPECT_EQ(splash.particleCount(), 12);
    EXPECT_NEAR(splash.transform().position().x, 100, 1e-3f);
    EXPECT_EQ(prints.particleCount(), 1);
    EXPECT_TRUE(Said().empty());
    EXPECT_TRUE(leftAudio.clip->name().ends_with("audio/splash.wav"));

    // A foot touching a wall in mid-air finds neither: nothing plays, but the cool-down runs.
    Up("Left");
    StepSeconds(0.3f);
    Said().clear();
    MoveTo("Giant/Left", vec3(0, 3, -20));
    EXPECT_TRUE(manager->waitrack);
    EXPECT_EQ(prints.particleCount(), 1);
    EXPECT_EQ(splash.particleCount(), 12);
    EXPECT_TRUE(Said().empty());
}

// Feet share one cool-down: a second foot 0.1 s after the first is ignored, and does not get a
// second chance while it stays down; the next step after the cool-down counts again.
TEST_F(Steps, FeetShareOneCoolDown) {
    Down("Left", 10);
    StepSeconds(0.1f);
    Down("Right", 12);
    ParticleSystem& prints = Effect(&StepsManager::Tracks);
    EXPECT_EQ(prints.particleCount(), 1);
    EXPECT_TRUE(manager->waitrack);
    StepSeconds(0.3f);
    EXPECT_FALSE(manager->waitrack);
    EXPECT_EQ(prints.particleCount(), 1);  // the right foot stayed down: no late print

    Up("Right");
    Down("Right", 12);
    EXPECT_EQ(prints.particleCount(), 2);
    EXPECT_NEAR(prints.particles()[1].position.x, 12, 1e-3f);
    EXPECT_EQ(Said(), (std::vector<std::string>{"step", "step"}));
}

// Switched off, accepted steps still start the cool-down but leave nothing.
TEST_F(Steps, SwitchedOffStepsOnlyStartTheCoolDown) {
    manager->EnableSteps(false);
    Down("Left", 10);
    EXPECT_TRUE(manager->waitrack);
    EXPECT_EQ(Effect(&StepsManager::Tracks).particleCount(), 0);
    EXPECT_TRUE(Said().empty());
}
