// A world with physics and animators, flat ground on the "Ground" layer and a character built like
// the ape: body, capsule, an animator with the locomotion states, and the locomotion component
// steered by a driver that calls Move every frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/character/character_controller.h"
#include "game/character/grounder.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/animation/animator_system.h"
#include "platform/physics/physics.h"
#include "support/test_world.h"

inline constexpr int kGroundLayer = 3;
inline constexpr int kBuildingLayer = 8;

// Calls Move with what the test put in it, every frame, as the input manager or the AI would.
struct MoveDriver : Component {
    Ref<CharacterController> character;
    vec3 move{0};
    bool jump = false;
    void Update() override {
        if (CharacterController* c = character.get()) c->Move(move, jump);
        jump = false;
    }
};

class CharacterTest : public TestWorld {
  protected:
    CharacterTest() : physics(world.AddSystem<PhysicsWorld>()) {
        world.AddSystem<AnimatorSystem>(&world);
    }

    static DataAsset<Grounder> MakeGrounder(std::vector<vec3> offsets, float positionSpeed = 15) {
        auto g = std::make_shared<Grounder>();
        g->GroundCheckOffset = std::move(offsets);
        g->PositionSpeed = positionSpeed;
        return DataAsset<Grounder>(std::move(g), "test.grounder.json");
    }

    BoxCollider& Box(const std::string& name, vec3 center, vec3 size, int layer = kGroundLayer) {
        SceneObject& o = world.CreateObject(name);
        o.layer = layer;
        o.transform().SetPosition(center);
        auto* b = o.AddComponent<BoxCollider>();
        b->size = size;
        Rebuild(*b);
        return *b;
    }
    // Shapes are read when a collider is enabled: settings made after AddComponent need a new one.
    static void Rebuild(Collider& c) {
        c.SetEnabled(false);
        c.SetEnabled(true);
    }
    void Ground() { Box("Ground", {0, -0.5f, 0}, {60, 1, 60}); }

    // The character standing at `at`, facing +z, with a ground check of four rays round the feet.
    CharacterController& Character(vec3 at = vec3(0)) {
        SceneObject& o = world.CreateObject("Ape");
        o.layer = 6;
        o.transform().SetPosition(at);
        auto* capsule = o.AddComponent<CapsuleCollider>();
        capsule->center = {0, 1, 0};
        capsule->height = 2;
        capsule->radius = 0.5f;
        Rebuild(*capsule);
        o.AddComponent<Rigidbody>();
        animator = o.AddComponent<Animator>();
        std::string error;
        animator->SetController(AnimationAssets::ParseController(kController, "test", error));
        EXPECT_TRUE(error.empty()) << error;
        cc = o.AddComponent<CharacterController>();
        cc->GroundMask = LayerMask(1 << kGroundLayer);
        cc->m_Grounder =
            MakeGrounder({{0.3f, 0, 0.3f}, {-0.3f, 0, 0.3f}, {0.3f, 0, -0.3f}, {-0.3f, 0, -0.3f}});
        driver = o.AddComponent<MoveDriver>();
        driver->character = Ref<CharacterController>(cc);
        body = o.GetComponent<Rigidbody>();
        return *cc;
    }

    float Yaw() const { return cc->transform().eulerAngles().y; }

    static constexpr const char* kController = R"({
      "parameters": [{ "name": "Jumping", "type": "bool" }],
      "layers": [{ "name": "Base", "defaultState": "Idle",
        "states": [{ "name": "Idle" }, { "name": "JumpUp" }, { "name": "Land" },
                   { "name": "RunLand" }] }] })";

    PhysicsWorld& physics;
    Animator* animator = nullptr;
    CharacterController* cc = nullptr;
    MoveDriver* driver = nullptr;
    Rigidbody* body = nullptr;
};
