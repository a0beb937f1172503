// Animation-event cues (sounds, effects placed on the ground, the cue's own scene event) and the
// set-dressing components of animated characters.
#include "game/scripting/animation_sounds.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_system.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "scripting_fixture.h"

namespace {

class Cues : public Scripting {
  protected:
    Cues() { world.AddSystem<AudioSystem>(true); }

    AnimationEventSound& Sounds(const char* path = "Ape") { return Get<AnimationEventSound>(path); }
    AudioSource& Source(const char* path = "Ape") { return Get<AudioSource>(path); }
};

constexpr const char* kApe = R"(
    { "id": "Ape", "components": [
        { "type": "AudioSource", "playOnAwake": false },
        { "type": "AnimationEventSound", "Sounds": [
            { "SoundName": "Smash", "AnyEvent": [{ "target": "#Say:Say", "call": "Line", "arg": "first" }] },
            { "SoundName": "Whoosh", "Sound": "audio/whoosh.wav" },
            { "SoundName": "Smash", "Sounds": ["audio/punch.wav"],
              "AnyEvent": [{ "target": "#Say:Say", "call": "Line", "arg": "second" }] },
            { "SoundName": "Maybe", "RandomSounds": ["audio/hit.wav", "audio/punch.wav"] } ] } ] })";

}  // namespace

// Every record of the name fires, in list order; other names and unknown names stay quiet.
TEST_F(Cues, EveryRecordOfTheNameFiresInOrder) {
    Load(kApe);
    Step();
    Sounds().PlaySound("Smash");
    EXPECT_EQ(Said(), (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(Source().isPlaying());

    Source().Stop();
    Said().clear();
    Sounds().PlaySound("smash");
    Sounds().PlaySound("Nothing");
    EXPECT_TRUE(Said().empty());
    EXPECT_FALSE(Source().isPlaying());
    Sounds().PlaySound("Whoosh");
    EXPECT_TRUE(Source().isPlaying());
}

// A record with only random sounds is heard on about 5 events in 9.
TEST_F(Cues, RandomSoundsAreHeardOnAboutFiveEventsInNine) {
    Load(kApe);
    Step();
    Random::Global().Seed(7);
    int heard = 0;
    constexpr int kEvents = 1800;
    for (int i = 0; i < kEvents; ++i) {
        Sounds().PlaySound("Maybe");
        heard += Source().isPlaying();
        Source().Stop();
    }
    EXPECT_NEAR(heard / static_cast<double>(kEvents), 5.0 / 9.0, 0.04);
}

// The effect plays at its place, leaves its parent, and with StayGrounded sits on what the
// "Default" layer has below it (the offset turned with the place); over nothing it stays put.
TEST_F(Cues, GroundedEffectSitsOnTheDefaultLayerOrStaysAtItsPlace) {
    struct Case {
        const char* floorLayer;
        float expectedY;
    } cases[] = {{"Default", -2.0f + 0.5f}, {"Ground", 3.0f}, {nullptr, 3.0f}};
    // The cases side by side in one scene, 100 m apart.
    std::string objects;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i), x = std::to_string(i * 100);
        if (cases[i].floorLayer)
            objects +=
                R"({ "id": "Floor)" + n + R"(", "layer": ")" + cases[i].floorLayer +
                R"(", "position": [)" + x +
                R"(, -3, 0], "components": [{ "type": "BoxCollider", "size": [20, 2, 20] }] },)";
        objects += R"({ "id": "Ape)" + n + R"(", "position": [)" + x + R"(, 0, 0], "components": [
              { "type": "AnimationEventSound", "Sounds": [{ "SoundName": "Land",
                "ParticleToPlay": "#Ape)" +
                   n + R"(/Dust:ParticleSystem",
                "ParticlePosition": "#Ape)" +
                   n + R"(/Feet", "StayGrounded": true,
                "GroundedOffset": [0, 0, 0.5] }] } ],
            "children": [
              { "name": "Feet", "position": [0, 3, 0], "rotation": [-90, 0, 0] },
              { "name": "Dust", "components": [{ "type": "ParticleSystem", "playOnAwake": false }] } ] })";
        if (i + 1 < std::size(cases)) objects += ",";
    }
    Load(objects);
    Step();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.floorLayer ? c.floorLayer : "no floor");
        const std::string n = std::to_string(i);
        ParticleSystem& dust = Get<ParticleSystem>("Ape" + n + "/Dust");
        Get<AnimationEventSound>("Ape" + n).PlaySound("Land");
        EXPECT_TRUE(dust.isPlaying());
        EXPECT_EQ(dust.transform().parent(), nullptr);
        EXPECT_NEAR(dust.transform().position().y, c.expectedY, 1e-3f);
        EXPECT_NEAR(dust.transform().position().x, static_cast<float>(i * 100), 1e-3f);
    }
}

// A pose number from 1 to 12 stays; anything else becomes one of 1..11; the animator is told.
TEST_F(Cues, PosesKeepAMeaningfulNumberAndPickOneOtherwise) {
    const int given[] = {12, 1, 0, 13, -4};
    std::string objects;
    for (int g : given)
        objects += R"({ "id": "P)" + std::to_string(g) +
                   R"(", "components": [{ "type": "Animator" }, { "type": "poses", "pose": )" +
                   std::to_string(g) + "}] },";
    objects.pop_back();
    Load(objects);
    Step();
    for (int g : given) {
        SCOPED_TRACE(g);
        const int pose = Get<poses>("P" + std::to_string(g)).pose;
        if (g >= 1 && g <= 12)
            EXPECT_EQ(pose, g);
        else
            EXPECT_TRUE(pose >= 1 && pose <= 11) << pose;
        EXPECT_EQ(Get<Animator>("P" + std::to_string(g)).GetInteger("pose"), pose);
    }
}

// The animator goes off once, at the drawn time between 1 and 4 seconds, and stays off.
TEST_F(Cues, RagDollSwitchesTheAnimatorOffBetweenOneAndFourSeconds) {
    Load(R"({ "id": "Body", "components": [{ "type": "Animator" }, { "type": "RagDoll" }] })");
    Step();
    RagDoll& rag = Get<RagDoll>("Body");
    Animator& animator = Get<Animator>("Body");
    ASSERT_GE(rag.time, 1.0f);
    ASSERT_LE(rag.time, 4.0f);
    StepSeconds(rag.time - 0.1f);
    EXPECT_TRUE(animator.enabled());
    StepSeconds(0.2f);
    EXPECT_FALSE(animator.enabled());
    animator.SetEnabled(true);  // someone else's choice later is left alone
    StepSeconds(1);
    EXPECT_TRUE(animator.enabled());
}

// The renderer gets one of the listed assets themselves; the statue copies every visible part
// where it stands under one new object, and the posed body is left as it was.
TEST_F(Cues, RandomMaterialAndTheFrozenStatue) {
    Load(R"({ "id": "Man", "position": [5, 0, 0], "components": [
                { "type": "RandomMaterial", "targetRenderer": "#Man/Coat:MeshRenderer",
                  "materials": ["materials/coat.material.json", "materials/skin.material.json"] },
                { "type": "SkinMeshToMesh", "skinmesh": "#Man/Body" } ],
              "children": [
                { "name": "Coat", "components": [{ "type": "MeshRenderer", "mesh": "Box",
                    "materials": ["materials/white.material.json"] }] },
                { "name": "Body", "children": [
                    { "name": "Arm", "position": [0, 2, 0], "rotation": [0, 0, 30],
                      "components": [{ "type": "MeshRenderer", "mesh": "Capsule" }] },
                    { "name": "Leg", "position": [0, 1, 0],
                      "components": [{ "type": "MeshRenderer", "mesh": "Capsule" }] } ] } ] })");
    Step();
    const MaterialRef picked = Get<MeshRenderer>("Man/Coat").sharedMaterials.at(0);
    ASSERT_TRUE(picked);
    const RandomMaterial& rm = Get<RandomMaterial>("Man");
    EXPECT_TRUE(picked == rm.materials[0] || picked == rm.materials[1]);

    Get<SkinMeshToMesh>("Man").Convert();
    EXPECT_EQ(Named("Man").GetComponent<SkinMeshToMesh>(), nullptr);
    SceneObject& statue = Named("SkinMeshToMesh");
    EXPECT_NEAR(statue.transform().position().x, 5, 1e-4f);
    ASSERT_EQ(statue.transform().children().size(), 2u);
    const Transform& arm = Named("SkinMeshToMesh/Arm").transform();
    EXPECT_NEAR(arm.position().y, 2, 1e-4f);
    EXPECT_NEAR(glm::dot(arm.rotation(), Named("Man/Body/Arm").transform().rotation()), 1, 1e-4f);
    EXPECT_TRUE(Named("Man/Body/Arm").GetComponent<MeshRenderer>());
}

// The shipped ape answers its clips' events: the smash is heard and raises dust at its fists.
TEST_F(Cues, TheShippedApeAnswersItsClipsEvents) {
    world.AddSystem<AnimatorSystem>(&world);
    Load(R"({ "id": "Brakka", "prefab": "prefabs/brakka.json" })");
    Step();
    AudioSource& voice = Get<AudioSource>("Brakka/Cues");
    ParticleSystem& dust = Get<ParticleSystem>("Brakka/Cues/SmashDust");
    StepSeconds(2.6f);  // the roar at the start is over
    ASSERT_FALSE(voice.isPlaying());
    Get<Animator>("Brakka").Play("Attack3");
    bool heard = false;
    for (int i = 0; i < 90 && !heard; ++i) {
        Step();
        heard = voice.isPlaying();
    }
    EXPECT_TRUE(heard);
    EXPECT_GT(dust.particleCount(), 0);
}

// Every mesh without a collider gets one mesh collider, once; then the command goes away.
TEST_F(Cues, GenerateCollidersGivesEachBareMeshOneCollider) {
    Load(R"({ "id": "Set", "components": [
                { "type": "MeshRenderer", "mesh": "Box" }, { "type": "GenerateColliders" } ],
              "children": [
                { "name": "Bare", "components": [{ "type": "MeshRenderer", "mesh": "Box" }] },
                { "name": "Held", "components": [{ "type": "MeshRenderer", "mesh": "Box" },
                                                 { "type": "BoxCollider" }] } ] })");
    Step();
    Get<GenerateColliders>("Set").GanerateColliders();
    EXPECT_EQ(Named("Set").GetComponent<GenerateColliders>(), nullptr);
    std::vector<Collider*> colliders;
    Named("Set").GetComponentsInChildren<Collider>(colliders, true);
    EXPECT_EQ(colliders.size(), 3u);
    EXPECT_EQ(log.Count("Add MeshCollider To Object Named Bare"), 1u);
    EXPECT_EQ(log.Count("Add MeshCollider To Object Named Set"), 1u);
}
