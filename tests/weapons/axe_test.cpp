// The thrown axe on a small floor: it sticks in the wall it hits and is called back out of it to
// the hand; a second press mid-recall flies on from where the axe is; an enemy on its path pays
// 10 health per pass, and the cut that empties it fells it.
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "game/combat/character_health.h"
#include "game/weapons/throw_controller.h"
#include "game/weapons/weapon_axe.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "support/test_world.h"

namespace {

// The thrower at the origin facing +z, its axe in the hand; a wall 12 m ahead; the HUD's axe
// displays; and, when asked for, an enemy halfway with the cut volume round its body.
std::string Arena(bool enemy) {
    std::string s = R"({ "name": "Axe", "objects": [
  { "id": "Floor", "layer": "Ground", "scale": [60, 1, 60],
    "components": [ { "type": "BoxCollider", "center": [0, -0.5, 0] } ] },
  { "id": "Wall", "position": [0, 3, 12.5], "scale": [20, 6, 1],
    "components": [ { "type": "BoxCollider" } ] },
  { "id": "HUD", "components": [ { "type": "UIManager", "AxeHand": "#AxeHand", "AxeBack": "#AxeBack" } ] },
  { "id": "AxeHand", "active": false },
  { "id": "AxeBack" },
  { "id": "Bar", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
  { "id": "Ape", "tag": "Player", "layer": "Player",
    "components": [ { "type": "Animator" },
      { "type": "ThrowController", "weapon": "#Axe", "hand": "#Hand", "curvePoint": "#Bend" } ],
    "children": [
      { "id": "Bend", "position": [0, 3, 6] },
      { "id": "Hand", "position": [1, 2.5, 1], "children": [
        { "id": "Axe", "layer": "Weapon", "position": [0, -0.3, 0], "rotation": [0, 90, 180],
          "components": [ { "type": "Rigidbody", "isKinematic": true },
            { "type": "BoxCollider", "isTrigger": true, "size": [0.8, 1.6, 0.2] },
            { "type": "WeaponAxe", "rotationSpeed": -900 } ] } ] } ] })";
    if (enemy)
        s += R"(,
  { "id": "Enemy", "tag": "AI", "layer": "Enemy", "position": [1, 0, 6],
    "components": [ { "type": "CapsuleCollider", "radius": 1, "height": 5, "center": [0, 2.5, 0] },
      { "type": "CharacterHealth", "HealthBar": "#Bar:Image",
        "OnDead": [ { "target": "#Dead", "call": "SceneObject.SetActive", "arg": true } ] } ],
    "children": [ { "id": "Cut", "tag": "AI", "layer": "Hittable",
      "components": [ { "type": "CapsuleCollider", "isTrigger": true, "radius": 1.5, "height": 6,
                        "center": [0, 3, 0] }, { "type": "AxeTarget" } ] } ] },
  { "id": "Dead", "active": false })";
    return s + "\n] }";
}

class AxeTest : public TestWorld {
  protected:
    AxeTest() {
        GameSystems systems;
        systems.contentDir = DefaultContentDir();
        AddGameSystems(world, std::move(systems));
    }
    void Load(bool enemy = false) {
        const LoadResult r = LoadSceneString(Arena(enemy));
        ASSERT_TRUE(r.ok) << r.errors.front();
        Step();
        thrower = world.Find("Ape")->GetComponent<ThrowController>();
        axe = &world.Find("Ape/Hand/Axe")->transform();
        hand = &world.Find("Ape/Hand")->transform();
        spin = axe->gameObject().GetComponent<WeaponAxe>();
        body = axe->gameObject().GetComponent<Rigidbody>();
    }
    // The release of the throw animation, as its event calls it; then frames until the axe lies
    // still (at most `seconds`).
    void ThrowAndLand(float seconds = 2) {
        thrower->WeaponThrow();
        for (float t = 0; t < seconds && spin->activated; t += 1.0f / 60) Step();
    }
    bool Shown(const char* id) {
        SceneObject* found = nullptr;
        world.ForEachObject([&](SceneObject& o) {
            if (o.name == id) found = &o;
        });
        return found && found->activeSelf();
    }
    bool InHand() const {
        return thrower->hasWeapon && axe->parent() == hand &&
               glm::length(axe->localPosition() - thrower->origLocPos) < 1e-4f;
    }

    ThrowController* thrower = nullptr;
    Transform* axe = nullptr;
    Transform* hand = nullptr;
    WeaponAxe* spin = nullptr;
    Rigidbody* body = nullptr;
};

TEST_F(AxeTest, StaysInTheHandUntilTheThrowAnimationLetsGo) {
    Load();
    thrower->AxeThrowButton();  // no throw clip here: nothing calls the release
    StepSeconds(1);
    EXPECT_TRUE(InHand());
    EXPECT_FALSE(spin->activated);
}

TEST_F(AxeTest, SticksInTheWallItHitsAndIsCalledBackOutOfItIntoTheHand) {
    Load();
    thrower->WeaponThrow();
    EXPECT_EQ(axe->parent(), nullptr);
    EXPECT_TRUE(Shown("AxeHand"));
    EXPECT_FALSE(Shown("AxeBack"));
    StepSeconds(0.1f);
    EXPECT_TRUE(spin->activated);  // spinning on its way
    ThrowAndLand();
    ASSERT_FALSE(spin->activated);
    EXPECT_TRUE(body->isKinematic);
    const vec3 stuck = axe->position();
    EXPECT_NEAR(stuck.z, 12, 1.0f);  // in the wall's face, not on the floor before it
    EXPECT_GT(stuck.y, 0.5f);
    StepSeconds(1);
    EXPECT_LT(glm::length(axe->position() - stuck), 1e-3f) << "stuck means staying put";

    thrower->AxeThrowButton();
    EXPECT_TRUE(thrower->pulling);
    EXPECT_TRUE(spin->activated);
    StepSeconds(0.3f);
    const vec3 midway = axe->position();
    EXPECT_LT(midway.z, stuck.z - 2) << "out of the wall and on its way back";
    EXPECT_GT(midway.y, stuck.y) << "bowed up toward the curve point";
    StepSeconds(0.45f);  // a recall lasts 1/1.5 s whatever the distance
    EXPECT_TRUE(InHand());
    EXPECT_FALSE(thrower->pulling);
    EXPECT_FALSE(spin->activated);
    EXPECT_TRUE(axe->gameObject().GetComponent<BoxCollider>()->isTrigger)
        << "a solid axe in the hand would shove its holder";

    // The HUD shows the axe ready again 1.5 s after the catch.
    StepSeconds(1.3f);
    EXPECT_TRUE(Shown("AxeHand"));
    StepSeconds(0.3f);
    EXPECT_TRUE(Shown("AxeBack"));
    EXPECT_FALSE(Shown("AxeHand"));
}

TEST_F(AxeTest, ASecondPressMidRecallFliesOnFromWhereTheAxeIsWithoutStartingOver) {
    Load();
    ThrowAndLand();
    thrower->AxeThrowButton();
    StepSeconds(0.25f);
    const float progress = thrower->returnTime;
    ASSERT_GT(progress, 0.3f);
    ASSERT_LT(progress, 0.5f);
    const vec3 at = axe->position();

    thrower->AxeThrowButton();
    EXPECT_TRUE(thrower->pulling);
    EXPECT_FLOAT_EQ(thrower->returnTime, progress);
    EXPECT_LT(glm::length(thrower->pullPosition - at), 1e-4f);
    Step();
    EXPECT_LT(axe->position().z, at.z) << "on toward the hand, not back from the wall";
    // What was left of the curve, not a whole recall.
    StepSeconds((1 - progress) / ThrowController::kReturnSpeed + 0.05f);
    EXPECT_TRUE(InHand());
}

TEST_F(AxeTest, AnEnemyOnThePathLosesTenHealthEachWayAndTheEmptyingCutFellsIt) {
    Load(true);
    auto* health = world.Find("Enemy")->GetComponent<CharacterHealth>();
    ThrowAndLand();
    EXPECT_NEAR(axe->position().z, 12, 1.0f) << "through the enemy's body into the wall";
    EXPECT_FLOAT_EQ(health->currentHealth, 90);
    thrower->AxeThrowButton();
    StepSeconds(0.8f);
    ASSERT_TRUE(InHand());
    EXPECT_FLOAT_EQ(health->currentHealth, 80) << "cut again on the way back";
    EXPECT_FALSE(health->IsDead);

    health->currentHealth = 10;
    ThrowAndLand();
    EXPECT_TRUE(health->IsDead);
    EXPECT_TRUE(Shown("Dead"));
    thrower->AxeThrowButton();
    StepSeconds(0.8f);
    EXPECT_FLOAT_EQ(health->currentHealth, 0) << "a fallen enemy takes no more cuts";
}

}  // namespace
