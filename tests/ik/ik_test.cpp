// The IK components on hand-built skeletons: limbs reach their targets and keep their lengths,
// weights blend without creeping from frame to frame when no animation poses the bones, the head
// turns within its limit, hand poses copy by bone name, and feet settle on the ground below.
#include <gtest/gtest.h>

#include <string>

#include "platform/animation/animator.h"
#include "platform/core/transform.h"
#include "platform/ik/full_body_biped_ik.h"
#include "platform/ik/grounder_ik.h"
#include "platform/ik/hand_poser.h"
#include "platform/ik/look_at_ik.h"
#include "platform/physics/physics.h"
#include "support/test_world.h"

namespace {

// Places small named skeletons in a world, attaches IK components and measures where the bones end
// up after a number of frames. The components find bones by name, so the fixture's names are part
// of the setup, and a rig may leave some out. Most rigs have no animator, so a solver must work
// from the rest pose each frame and not from its own last result; several tests step many frames
// to show this. GrounderTest adds physics and box colliders for the feet, and the last tests go
// through scene data and a shipped prefab.
class IkTest : public TestWorld {
  protected:
    // The position is local to the parent, and since no bone is rotated at first, offsets simply
    // add up along the chain.
    Transform& Bone(const std::string& name, Transform* parent, vec3 local) {
        Transform& t = world.CreateObject(name, nullptr, parent).transform();
        t.SetLocalPosition(local);
        return t;
    }
    // A character at the origin with a left arm straight out along +x from (1, 2, 0), each
    // bone 1 m, and a head at (0, 3, 0) on a spine at (0, 1, 0), looking along +z.
    Transform& Character() {
        Transform& root = world.CreateObject("Character").transform();
        // Adding up the offsets puts the hand at (3, 2, 0), the rest position that later tests
        // compare against. The rig has no right arm and no legs.
        Transform& upper = Bone("LeftUpperArm", &root, {1, 2, 0});
        Transform& lower = Bone("LeftLowerArm", &upper, {1, 0, 0});
        Bone("LeftHand", &lower, {1, 0, 0});
        Bone("Head", &Bone("Spine", &root, {0, 1, 0}), {0, 2, 0});
        return root;
    }
    // Targets are separate root objects, so moving the character does not move them. The Euler
    // angles are in degrees.
    Transform& Target(vec3 position, vec3 euler = vec3(0)) {
        Transform& t = world.CreateObject("Target").transform();
        t.SetPosition(position);
        t.SetEulerAngles(euler);
        return t;
    }
    // The first object of that name at any depth.
    Transform& Find(const std::string& name) {
        // The walk visits all objects and cannot stop early, so the null check keeps the first
        // match. The name must exist, because the result is dereferenced.
        Transform* found = nullptr;
        world.ForEachObject([&](SceneObject& o) {
            if (!found && o.name == name) found = &o.transform();
        });
        return *found;
    }
    // Searches one skeleton only, which matters when several characters in the world share bone
    // names.
    Transform& FindUnder(Transform& root, const std::string& name) {
        return *FindDescendant(root, name);
    }
};

// Compares each axis separately, so a failure names the axis that is off.
void ExpectNear(vec3 a, vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(IkTest, TwoBoneSolverReachesTargetsInReachKeepsLengthsAndStretchesTowardOthers) {
    struct Case {
        vec3 target;
        bool reachable;
    };
    // The shoulder is at (1, 2, 0) and the arm is 2 m long. The target at x = 2.9 is 1.9 m away
    // and just within reach; the last two are 5 m away, one sideways and one straight down.
    const Case cases[] = {
        {{2, 2.5f, 0.5f}, true}, {{1.5f, 1, 0}, true}, {{1, 2, 1}, true},   {{2.9f, 2, 0}, true},
        {{1, 3.2f, 0.4f}, true}, {{6, 2, 0}, false},   {{1, -3, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x << "," << c.target.y << "," << c.target.z);
        Transform& root = Character();
        Transform& upper = FindUnder(root, "LeftUpperArm");
        Transform& lower = FindUnder(root, "LeftLowerArm");
        Transform& hand = FindUnder(root, "LeftHand");
        SolveTwoBone(upper, lower, hand, c.target, 1);
        // Both bone lengths are checked in unreachable cases as well: the solver may turn the
        // bones but not stretch them to get closer.
        EXPECT_NEAR(math::Distance(upper.position(), lower.position()), 1, 1e-4f);
        EXPECT_NEAR(math::Distance(lower.position(), hand.position()), 1, 1e-4f);
        if (c.reachable) {
            ExpectNear(hand.position(), c.target);
        } else {
            // Out of reach, the arm points at the target at full length: for (6, 2, 0) the hand
            // belongs near (3, 2, 0). The tolerance is wider here, so the arm may stay very
            // slightly bent.
            const vec3 dir = glm::normalize(c.target - upper.position());
            ExpectNear(hand.position(), upper.position() + dir * 2.0f, 2e-2f);
        }
        // Removed at once, so each case solves a fresh straight arm rather than one bent by the
        // case before.
        world.DestroyNow(root.gameObject());
    }
}

// The component's master weight scales the effector's own weights. The target is about 1.2 m from
// the shoulder, so at full weight the hand can reach it exactly.
TEST_F(IkTest, HandEffectorPullsTheHandByItsWeightsAndAHalfWeightDoesNotCreep) {
    Transform& root = Character();
    auto* ik = root.gameObject().AddComponent<FullBodyBipedIK>();
    Transform& target = Target({1.5f, 1, 0.5f}, {0, 90, 0});
    ik->leftHandEffector.target = Ref<Transform>(&target, &target.gameObject());
    ik->leftHandEffector.positionWeight = 1;
    ik->leftHandEffector.rotationWeight = 1;
    Step(1);
    Transform& hand = Find("LeftHand");
    ExpectNear(hand.position(), target.position());
    EXPECT_LT(math::Angle(hand.rotation(), target.rotation()), 0.1f);

    // Half the master weight: halfway there, and still there after many frames.
    ik->IKPositionWeight = 0.5f;
    // Without the rotation pull, the remaining steps depend on the position weight alone.
    ik->leftHandEffector.rotationWeight = 0;
    Step(1);
    const vec3 half = hand.position();
    const vec3 rest{3, 2, 0};
    // The rest position is about 1.87 m from the target. The half-weight hand must be nearer than
    // that, but still more than 0.2 m away.
    EXPECT_LT(math::Distance(half, target.position()), math::Distance(rest, target.position()));
    EXPECT_GT(math::Distance(half, target.position()), 0.2f);
    // If each frame began from the previous result, half of the remaining gap would close every
    // time, 1.87 to 0.94 to 0.47, and after 30 frames the hand would sit on the target.
    Step(30);
    ExpectNear(hand.position(), half, 1e-4f);

    // Off, the arm is back where the pose left it.
    ik->IKPositionWeight = 0;
    Step(1);
    ExpectNear(hand.position(), rest, 1e-4f);
}

TEST_F(IkTest, DisablingTheSolverPutsTheArmBackAndMissingBonesAreSkipped) {
    Transform& root = Character();
    auto* ik = root.gameObject().AddComponent<FullBodyBipedIK>();
    Transform& target = Target({1, 1, 1});
    ik->leftHandEffector.target = Ref<Transform>(&target, &target.gameObject());
    ik->leftHandEffector.positionWeight = 1;
    // The right effector is fully weighted but has no bones to move. It must be passed over
    // without stopping the left arm from being solved in the same frame.
    ik->rightHandEffector.target = ik->leftHandEffector.target;  // no right arm in this rig
    ik->rightHandEffector.positionWeight = 1;
    Step(1);
    ExpectNear(Find("LeftHand").position(), target.position());
    ik->SetEnabled(false);
    // No frame is stepped after disabling, so the bones have to be restored by the disabling
    // itself.
    ExpectNear(Find("LeftHand").position(), {3, 2, 0}, 1e-4f);
}

// Guards against a copy that keeps the bone references its original had already looked up, which
// would make it move the original's arm.
TEST_F(IkTest, AnInstantiatedCharacterMovesItsOwnBones) {
    Transform& root = Character();
    auto* ik = root.gameObject().AddComponent<FullBodyBipedIK>();
    Transform& target = Target({1, 1, 1});
    ik->leftHandEffector.target = Ref<Transform>(&target, &target.gameObject());
    ik->leftHandEffector.positionWeight = 1;
    Step(1);  // the original has found its bones
    ik->leftHandEffector.positionWeight = 0;
    // The copy stands 0.5 m further along z and still points at the same outside target, about 1.1
    // m from its own shoulder. The two weights are opposite, so moving the wrong arm fails both
    // checks below.
    SceneObject* copy = world.Instantiate(root.gameObject(), vec3(0, 0, 0.5f), math::kIdentity);
    ASSERT_NE(copy, nullptr);
    copy->GetComponent<FullBodyBipedIK>()->leftHandEffector.positionWeight = 1;
    Step(1);
    ExpectNear(FindDescendant(copy->transform(), "LeftHand")->position(), target.position());
    ExpectNear(FindDescendant(root, "LeftHand")->position(), {3, 2, 0}, 1e-4f);
}

// The head is at (0, 3, 0), level with the target, so the full look is a pure 45 degree turn about
// y and half weight gives 22.5.
TEST_F(IkTest, LookAtTurnsTheHeadByItsWeightWithinTheLimit) {
    Transform& root = Character();
    auto* look = root.gameObject().AddComponent<LookAtIK>();
    Transform& target = Target({3, 3, 3});  // 45 degrees to the right
    look->target = Ref<Transform>(&target, &target.gameObject());
    Transform& head = Find("Head");

    Step(1);
    ExpectNear(head.forward(), glm::normalize(vec3(1, 0, 1)));

    look->SetLookAtWeight(0.5f);
    Step(20);  // the same half turn every frame, not a creep toward the target
    EXPECT_NEAR(head.eulerAngles().y, 22.5f, 0.05f);

    look->SetLookAtWeight(1);
    look->maxAngle = 30;
    // The target is now behind the character, 135 degrees to the left, so the turn must end at the
    // 30 degree limit.
    target.SetPosition({-3, 3, -3});
    Step(1);
    EXPECT_NEAR(math::Angle(head.rotation(), root.rotation()), 30, 0.05f);

    look->SetLookAtWeight(0);
    Step(1);
    EXPECT_NEAR(math::Angle(head.rotation(), root.rotation()), 0, 0.01f);

    // The spine takes its share and the head still ends up looking at the target.
    look->SetLookAtWeight(1);
    // Widened from 30 so that the limit does not interfere with how spine and head share the turn.
    look->maxAngle = 80;
    look->spine = {"Spine"};
    look->bodyWeight = 0.5f;
    target.SetPosition({3, 3, 3});
    Step(1);
    // A body weight of 0.5 gives the spine half of the 45 degrees. The head is its child and
    // inherits that turn, so it only has to add what is still missing.
    EXPECT_NEAR(Find("Spine").eulerAngles().y, 22.5f, 0.5f);
    EXPECT_NEAR(glm::dot(head.forward(), glm::normalize(target.position() - head.position())), 1,
                1e-4f);
    // The angles are read without another frame, so disabling must restore the spine as well as
    // the head.
    look->SetEnabled(false);
    EXPECT_NEAR(math::Angle(Find("Spine").rotation(), root.rotation()), 0, 0.01f);
    EXPECT_NEAR(math::Angle(head.rotation(), root.rotation()), 0, 0.01f);
}

TEST_F(IkTest, TheLookWorksOnTopOfTheAnimatedPoseEveryFrameWithoutAddingUp) {
    // The shipped idle clip sways the spine; the look is applied after it, frame after frame.
    LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [
      { "id": "Ape", "components": [
          { "type": "Animator", "controller": "animation/hero.controller.json" },
          { "type": "LookAtIK", "target": "#Spot", "spine": ["Spine"], "bodyWeight": 0.5 } ],
        "children": [ { "name": "Spine", "position": [0, 1, 0],
                        "children": [ { "name": "Head", "position": [0, 2, 0] } ] } ] },
      { "id": "Spot", "position": [3, 3, 3] } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    Transform& spine = Find("Spine");
    Transform& head = Find("Head");
    for (int frame = 0; frame < 90; ++frame) {
        Step(1);
        // Worked out anew each frame, because the swaying spine carries the head to a different
        // place and changes the direction to the spot.
        const vec3 toSpot = glm::normalize(vec3(3, 3, 3) - head.position());
        ASSERT_NEAR(glm::dot(head.forward(), toSpot), 1, 1e-3f) << "frame " << frame;
        // The spine's share is about 22.5 degrees. A look added on top of the previous frame's
        // look would soon push it past 25.
        ASSERT_LT(math::Angle(spine.localRotation(), math::kIdentity), 25) << "frame " << frame;
    }
}

// Bones are paired by name, and only their rotations are compared. The grip's bones all have zero
// offsets, unlike the hand's.
TEST_F(IkTest, HandPoserCopiesTheGripByBoneNameOnlyWhileEnabledWithARoot) {
    Transform& hand = world.CreateObject("Hand").transform();
    Transform& index = Bone("Index1", &hand, {0, 0, 0.1f});
    Transform& tip = Bone("Index2", &index, {0, 0, 0.05f});
    Transform& thumb = Bone("Thumb1", &hand, {0.05f, 0, 0});
    Transform& grip = world.CreateObject("Grip").transform();
    Transform& gIndex = Bone("Index1", &grip, {0, 0, 0});
    // Nested under the grip's first finger bone as in the hand, so the match has to work below the
    // first level too.
    Transform& gTip = Bone("Index2", &gIndex, {0, 0, 0});
    gIndex.SetLocalEulerAngles({60, 0, 0});
    gTip.SetLocalEulerAngles({45, 0, 0});

    auto* poser = hand.gameObject().AddComponent<HandPoser>();
    Step(1);  // no pose root: nothing moves
    EXPECT_LT(math::Angle(index.localRotation(), math::kIdentity), 1e-3f);

    poser->poseRoot = Ref<Transform>(&grip, &grip.gameObject());
    Step(1);
    EXPECT_LT(math::Angle(index.localRotation(), gIndex.localRotation()), 1e-3f);
    EXPECT_LT(math::Angle(tip.localRotation(), gTip.localRotation()), 1e-3f);
    EXPECT_LT(math::Angle(thumb.localRotation(), math::kIdentity), 1e-3f);  // not in the grip

    // The copied rotation is cleared by hand first. A poser that was still active would bring back
    // the 60 degrees on the next frame.
    index.SetLocalRotation(math::kIdentity);
    poser->SetEnabled(false);
    Step(1);
    EXPECT_LT(math::Angle(index.localRotation(), math::kIdentity), 1e-3f);
}

class GrounderTest : public IkTest {
  protected:
    // Added before any box is created, so the colliders have a physics world to join when they are
    // activated.
    GrounderTest() { world.AddSystem<PhysicsWorld>(); }
    // The collider takes its shape when its object is activated.
    SceneObject& Box(const std::string& name, vec3 position, vec3 size, int layer = 0) {
        SceneObject& o = world.CreateObject(name);
        // Inactive while layer, position and size are set; activation at the end then sees the
        // final values.
        o.SetActive(false);
        o.layer = layer;
        o.transform().SetPosition(position);
        o.AddComponent<BoxCollider>()->size = size;
        o.SetActive(true);
        return o;
    }
    // Legs from hips at (+-0.3, 1, 0), knees a little forward, feet on y = 0.
    GrounderIK& Legs(int layer) {
        // The box encloses the legs and belongs to the parent of the object that carries the
        // grounder, so the feet must not take it for ground.
        SceneObject& body = Box("Body", vec3(0), {1, 2, 1}, layer);  // the character's own body
        Transform& model = world.CreateObject("Model", nullptr, &body.transform()).transform();
        for (const char* side : {"Left", "Right"}) {
            const float x = side[0] == 'L' ? -0.3f : 0.3f;
            Transform& hip = Bone(std::string(side) + "UpperLeg", &model, {x, 1, 0});
            // The knee goes 0.1 forward and the foot the same amount back, which puts the foot
            // straight below the hip and gives the knee a direction to bend in.
            Transform& knee = Bone(std::string(side) + "LowerLeg", &hip, {0, -0.5f, 0.1f});
            Bone(std::string(side) + "Foot", &knee, {0, -0.5f, -0.1f});
        }
        return *model.gameObject().AddComponent<GrounderIK>();
    }
};

TEST_F(GrounderTest, FeetSettleOnTheGroundBelowThemByWeightAndWithinTheStep) {
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    // Spans x from -0.5 to -0.1 and y from 0 to 0.25, so the left foot at x = -0.3 is above it and
    // the right one at 0.3 is not.
    Box("Kerb", {-0.3f, 0.125f, 0}, {0.4f, 0.25f, 1});  // 25 cm under the left foot only
    GrounderIK& ik = Legs(3);
    ik.footSpeed = 0;
    // A collider of the character's own under its hips is not ground either.
    world.Find("Body")->transform().SetPosition(vec3(0));
    // Its top is at 0.425, above the kerb, so a foot that stood on it would miss both expected
    // heights. Being a child of the body is what marks it as the character's own.
    Box("Pad", {0, 0.4f, 0}, {2, 0.05f, 2}, 3)
        .transform()
        .SetParent(&world.Find("Body")->transform());

    Step(3);
    EXPECT_NEAR(Find("LeftFoot").position().y, 0.25f, 1e-3f);
    EXPECT_NEAR(Find("RightFoot").position().y, 0, 1e-3f);
    // The upper leg must keep its rest length of about 0.51 m while the foot is lifted.
    EXPECT_NEAR(math::Distance(Find("LeftUpperLeg").position(), Find("LeftLowerLeg").position()),
                glm::length(vec3(0, 0.5f, 0.1f)), 1e-4f);

    ik.weight = 0.5f;
    Step(10);
    // Half of the 0.25 lift, unchanged after ten frames, so the grounder does not add to its own
    // earlier result.
    EXPECT_NEAR(Find("LeftFoot").position().y, 0.125f, 0.01f);

    ik.weight = 1;
    ik.maxStep = 0.1f;  // the kerb is higher than a step: out of reach, the foot stays put
    Step(3);
    EXPECT_NEAR(Find("LeftFoot").position().y, 0, 1e-3f);

    // The kerb is within a step again, so a foot that stays at 0 can only be due to the zero
    // weight.
    ik.maxStep = 0.5f;
    ik.weight = 0;
    Step(3);
    EXPECT_NEAR(Find("LeftFoot").position().y, 0, 1e-3f);
}

// There is no floor box here, so with the kerb's layer left out nothing is found and the foot
// keeps its modelled height. The kerb is on layer 5: a mask with only bit 6 misses it, and one
// with bit 5 finds it.
TEST_F(GrounderTest, GroundLayersChooseWhatFeetStandOn) {
    Box("Kerb", {-0.3f, 0.125f, 0}, {0.4f, 0.25f, 1}, 5);
    GrounderIK& ik = Legs(3);
    ik.footSpeed = 0;
    ik.layers = LayerMask(1 << 6);
    Step(3);
    EXPECT_NEAR(Find("LeftFoot").position().y, 0, 1e-3f);
    ik.layers = LayerMask(1 << 5);
    Step(3);
    EXPECT_NEAR(Find("LeftFoot").position().y, 0.25f, 1e-3f);
}

TEST_F(IkTest, SceneDataSetsTheSolversAndABadWeightIsALocatedError) {
    // Only the end bone of the right hand's chain is overridden, to show that a partly given chain
    // keeps its other defaults. Ground layers are written as a list of indices and are stored as a
    // bit mask.
    LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [
      { "id": "Ape", "components": [
          { "type": "LookAtIK", "target": "#Ape/Hold", "IKPositionWeight": 0.25, "head": "Skull" },
          { "type": "FullBodyBipedIK", "IKPositionWeight": 0.5,
            "rightHandEffector": { "target": "#Ape/Hold", "positionWeight": 1,
                                   "chain": { "end": "RightPaw" } } },
          { "type": "GrounderIK", "weight": 0.75, "layers": [5], "maxStep": 0.3 },
          { "type": "HandPoser", "poseRoot": "#Ape/Hold", "enabled": false } ],
        "children": [ { "name": "Hold" } ] } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    SceneObject& ape = *r.roots[0];
    Transform* hold = ape.transform().Find("Hold");
    auto* look = ape.GetComponent<LookAtIK>();
    EXPECT_EQ(look->target.get(), hold);
    EXPECT_EQ(look->IKPositionWeight, 0.25f);
    EXPECT_EQ(look->head, "Skull");
    auto* body = ape.GetComponent<FullBodyBipedIK>();
    EXPECT_EQ(body->IKPositionWeight, 0.5f);
    EXPECT_EQ(body->rightHandEffector.target.get(), hold);
    EXPECT_EQ(body->rightHandEffector.chain.upper, "RightUpperArm");  // untouched names stay
    EXPECT_EQ(body->rightHandEffector.chain.end, "RightPaw");
    auto* feet = ape.GetComponent<GrounderIK>();
    EXPECT_EQ(feet->weight, 0.75f);
    EXPECT_EQ(feet->layers.value, 1 << 5);
    EXPECT_FALSE(ape.GetComponent<HandPoser>()->enabled());

    // A weight of 1.5 is above the allowed maximum. The message must name the scene file and the
    // JSON path of the field, so that a content author can find it.
    LoadResult bad = LoadSceneString(R"({ "name": "Test", "objects": [
      { "id": "Ape", "components": [ { "type": "GrounderIK", "weight": 1.5 } ] } ] })");
    // An assertion and not an expectation, because the lines below read the first error.
    ASSERT_EQ(bad.errors.size(), 1u);
    EXPECT_NE(bad.errors[0].find("content/scenes/test.json: /objects/0/components/0/weight"),
              std::string::npos)
        << bad.errors[0];
}

TEST_F(GrounderTest, TheShippedApeStepsOntoAKerbWithItsKneeForwardAndLooksWithItsHead) {
    // The kerb's top is at 0.3 and its right edge at x = -0.15, so it lies under the left foot
    // only. A maxStep of 0.6 leaves ample room for that height.
    LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [
      { "id": "Ground", "position": [0, -0.5, 0],
        "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
      { "id": "Kerb", "position": [-0.55, 0.15, 0],
        "components": [ { "type": "BoxCollider", "size": [0.8, 0.3, 1.5] } ] },
      { "id": "Spot", "position": [-4, 4, 6] },
      { "id": "Ape", "prefab": "prefabs/ape_model.json",
        "components": [ { "type": "GrounderIK", "maxStep": 0.6, "footSpeed": 0 },
                        { "type": "LookAtIK", "target": "#Spot" } ] } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    SceneObject& ape = *world.Find("Ape");
    ape.GetComponent<Animator>()->SetEnabled(false);  // hold the modelled pose
    Step(3);
    // The left foot stands 30 cm higher, on the kerb; the right one stays on the street.
    EXPECT_NEAR(Find("LeftFoot").position().y - Find("RightFoot").position().y, 0.3f, 1e-3f);
    // Lifting the foot shortens the distance from hip to foot, so the leg has to bend. The knee
    // must go forward, along +z, and not backward.
    EXPECT_GT(Find("LeftLowerLeg").position().z, Find("LeftUpperLeg").position().z + 0.1f);
    // The right foot is already at street level, so its leg stays straight, with the knee directly
    // below the hip.
    EXPECT_NEAR(Find("RightLowerLeg").position().z, Find("RightUpperLeg").position().z, 1e-4f);
    Transform& head = Find("Head");
    EXPECT_NEAR(glm::dot(head.forward(), glm::normalize(vec3(-4, 4, 6) - head.position())), 1,
                1e-3f);
}

}  // namespace
