// A world with physics and a fighting character built in code: a body with a capsule, a rigid
// body, CombatMechanics and a receiver of its own; a model child with the animator; a hand child
// with the hit box. Dummies are boxes on the enemy layer that record the hits they take.
#pragma once

#include <string>
#include <vector>

#include "game/combat/combat_mechanics.h"
#include "game/combat/hit_box.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/physics/physics.h"
#include "support/test_world.h"

namespace combat_test {

constexpr int kPlayerLayer = 6;
constexpr int kEnemyLayer = 7;
constexpr int kVehicleLayer = 10;
constexpr float kDt = 1.0f / 60.0f;

struct HitProbe : Component, IDamageAble {
    std::vector<HitData> hits;
    void Damage(const HitData& d) override { hits.push_back(d); }
};

class CombatTest : public TestWorld {
  protected:
    CombatTest() : physics(world.AddSystem<PhysicsWorld>()) { physics.SetGravity(vec3(0)); }

    // The character at the origin facing +z; `controller` may be empty (no animator states).
    void MakeApe(const std::string& controller = {}) {
        SceneObject& body = world.CreateObject("Ape");
        body.layer = kPlayerLayer;
        body.AddComponent<CapsuleCollider>();
        rb = body.AddComponent<Rigidbody>();
        rb->useGravity = false;
        own = body.AddComponent<HitProbe>();
        SceneObject& model = world.CreateObject("Model", nullptr, &body.transform());
        animator = model.AddComponent<Animator>();
        if (!controller.empty()) {
            std::string error;
            AnimatorControllerRef c = AnimationAssets::ParseController(
                controller, "animation/test.controller.json", error);
            ASSERT_TRUE(c) << error;
            animator->SetController(c);
        }
        SceneObject& hand = world.CreateObject("Hand", nullptr, &body.transform());
        hand.transform().SetLocalPosition({0, 0, 0.5f});
        box = hand.AddComponent<HitBox>();
        box->BoxSize = vec3(0.5f);
        box->mask = 1 << kEnemyLayer;
        combat = body.AddComponent<CombatMechanics>();
        combat->m_HitBox = Ref<HitBox>(box);
        combat->layerMask = 1 << kEnemyLayer;
        combat->TanklayerMask = 1 << kVehicleLayer;
    }

    // A 1 m box that records hits; `parent` makes it a part of another dummy.
    HitProbe* Dummy(const std::string& name, vec3 position, Transform* parent = nullptr,
                    int layer = kEnemyLayer) {
        SceneObject& o = world.CreateObject(name, nullptr, parent);
        o.layer = layer;
        o.transform().SetPosition(position);
        o.AddComponent<BoxCollider>();
        return parent ? nullptr : o.AddComponent<HitProbe>();
    }

    // Frames of one fixed step each, so every frame runs exactly one physics step.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Frame(world.clock().fixedDeltaTime);
    }
    void Frames(int n) { Step(n, kDt); }

    PhysicsWorld& physics;
    Rigidbody* rb = nullptr;
    HitProbe* own = nullptr;
    Animator* animator = nullptr;
    HitBox* box = nullptr;
    CombatMechanics* combat = nullptr;
};

}  // namespace combat_test
