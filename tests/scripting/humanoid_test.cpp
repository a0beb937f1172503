// Action marks placing a humanoid, IK weight ramps, bone following, the hand IK switch and the
// player's head turning toward the camera.
#include <gtest/gtest.h>

#include "game/character/humanoid_behavior.h"
#include "game/scripting/action_trigger.h"
#include "game/scripting/lerp_value.h"
#include "platform/animation/animator.h"
#include "platform/ik/full_body_biped_ik.h"
#include "platform/ik/hand_poser.h"
#include "platform/ik/look_at_ik.h"
#include "scripting_fixture.h"

namespace {

// A humanoid with a hand bone, its IK, and marks to act on.
const char* kHuman = R"(
    { "id": "Mira", "components": [ { "type": "Animator" }, { "type": "HumanoidBehavior" },
        { "type": "LookAtIK", "IKPositionWeight": 0 }, { "type": "FullBodyBipedIK", "IKPositionWeight": 0 },
        { "type": "LerpValue", "IK": "#Mira:LookAtIK", "Duration": 0.5 } ],
      "children": [ { "id": "Mira.Hips", "name": "Hips", "children": [
        { "id": "Mira.Hips.RightHand", "name": "RightHand", "position": [0.5, 1.2, 0],
          "components": [ { "type": "HandPoser" } ] } ] } ] },
    { "id": "Grip", "position": [0.4, 1, 0.3] },
    { "id": "GripPose" },
    { "id": "Reach", "components": [ { "type": "StateIK", "Body": "#Mira:FullBodyBipedIK",
        "RightHand": "#Grip", "RightHandPoser": "#Mira/Hips/RightHand:HandPoser",
        "RightHandPoseTransfrom": "#GripPose" } ] },
    { "id": "Snap", "position": [5, 0, 0], "rotation": [0, 90, 0], "components": [
      { "type": "ActionTrigger", "Behavior": "#Mira:HumanoidBehavior", "ActionToPerform": "Wave",
        "TeleportPosition": "#Snap", "Ik": "#Reach:StateIK" } ] },
    { "id": "Glide", "position": [0, 0, 10], "components": [
      { "type": "ActionTrigger", "Behavior": "#Mira:HumanoidBehavior", "ActionToPerform": "Point",
        "TeleportPosition": "#Glide", "Lerp": true, "LerpSpeed": 1 } ] } )";

TEST_F(Scripting, ASnapHoldsTheHumanoidOnTheMarkForHalfASecondAGlideStopsWhereTwoSecondsLeaveIt) {
    Load(kHuman);
    Step();
    auto& mira = Named("Mira");
    auto& human = Get<HumanoidBehavior>("Mira");
    // A reference into the IK component itself, so the later checks read its current values
    // without fetching it again.
    auto& effector = Get<FullBodyBipedIK>("Mira").rightHandEffector;
    auto& poser = Get<HandPoser>("Mira/Hips/RightHand");

    // The action, the IK target, the weight and the hand pose are all set inside this call; only
    // the move to the mark is checked a frame later.
    Get<ActionTrigger>("Snap").SetAction();
    EXPECT_EQ(human.ActionPerforming, "Wave");
    EXPECT_TRUE(Get<Animator>("Mira").GetBool("Action"));
    EXPECT_EQ(effector.positionWeight, 1);
    EXPECT_EQ(effector.target.get(), &Named("Grip").transform());
    EXPECT_EQ(poser.poseRoot.get(), &Named("GripPose").transform());
    EXPECT_TRUE(poser.enabled());
    Step();
    EXPECT_NEAR(glm::distance(mira.transform().position(), vec3(5, 0, 0)), 0, 1e-4f);
    mira.transform().SetPosition({0, 0, 0});  // shoved during the half second: put back
    // With the frame before it this makes about 0.32 seconds, still inside the half second of
    // holding.
    StepSeconds(0.3f);
    EXPECT_NEAR(glm::distance(mira.transform().position(), vec3(5, 0, 0)), 0, 1e-4f);
    // Now about 0.62 seconds have passed since the action was set, so the hold is over before the
    // next shove.
    StepSeconds(0.3f);
    mira.transform().SetPosition({1, 0, 0});  // released: stays where it is put
    Step(5);
    // Compared exactly, since nothing may write the position any more.
    EXPECT_EQ(mira.transform().position(), vec3(1, 0, 0));

    // Stopping drops the weights and the poses but keeps the targets.
    Get<ActionTrigger>("Snap").StopAction();
    // The effector keeps the grip as its target with weight 0, so the target alone does not show
    // whether an action is on. The hand poser, in contrast, loses its pose and is disabled.
    EXPECT_FALSE(Get<Animator>("Mira").GetBool("Action"));
    EXPECT_EQ(effector.positionWeight, 0);
    EXPECT_EQ(effector.target.get(), &Named("Grip").transform());
    EXPECT_EQ(poser.poseRoot.get(), nullptr);
    EXPECT_FALSE(poser.enabled());

    // The glide approaches for two seconds and stops short, wherever it is then.
    mira.transform().SetPosition({0, 0, 0});
    Get<ActionTrigger>("Glide").SetAction();
    // Runs a little past the two seconds, so the position read next is a final one.
    StepSeconds(2.2f);
    const vec3 stopped = mira.transform().position();
    // The mark is 10 m away. Closing the remaining gap at a rate of 1 per second for two seconds
    // would leave about 10 * e^-2 = 1.35 m, a z near 8.65, well inside these bounds.
    EXPECT_GT(stopped.z, 7);
    EXPECT_LT(stopped.z, 9.5f);
    StepSeconds(1);
    // Exact equality again: a glide still running would move the humanoid nearer to the mark in
    // this extra second.
    EXPECT_EQ(mira.transform().position(), stopped);
}

TEST_F(Scripting, IkRampsWriteEveryFrameToTheEndAndAnInterruptedRampIsOverruledByTheLaterOne) {
    Load(kHuman);
    Step();
    auto& ik = Get<LookAtIK>("Mira");
    auto& ramp = Get<LerpValue>("Mira");

    ramp.Lerp(0, 1);
    // Begins with the weight as it stands right after the call, so the loop has a last value to
    // compare with.
    std::vector<float> written{ik.IKPositionWeight};
    for (int i = 0; i < 40; ++i) {
        Step();
        // Only changes are kept, so the frames after the end of the ramp add nothing. Half a
        // second at 60 frames a second gives about 30 different values, and the 40 frames of the
        // loop leave room to see it end.
        if (ik.IKPositionWeight != written.back()) written.push_back(ik.IKPositionWeight);
    }
    EXPECT_NEAR(written.size(), 30u, 1u);
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
    // The last write has to land exactly on the end value, not merely close to it.
    EXPECT_EQ(written.back(), 1.0f);

    // Halfway up, a ramp down starts: both write until the earlier one ends, then it falls to 0.
    ik.IKPositionWeight = 0;
    ramp.Lerp(&ik);
    StepSeconds(0.25f);
    ramp.Unlerp(&ik);
    // The upward ramp is now about 0.45 seconds old, so it is still writing alongside the downward
    // one.
    StepSeconds(0.2f);
    // The upward ramp ends at 0.5 seconds and the downward one at about 0.75, which leaves the
    // later ramp writing alone for the last quarter second. At 0.85 seconds both are over.
    StepSeconds(0.4f);
    EXPECT_EQ(ik.IKPositionWeight, 0.0f);

    // A full-body ramp, cut short by deactivation: the weight stays where it was.
    auto& body = Get<FullBodyBipedIK>("Mira");
    ramp.Lerp(&body);
    // Two fifths of the half-second ramp, so the weight should be near 0.4; the bounds leave room
    // for a few frames either way.
    StepSeconds(0.2f);
    const float cut = body.IKPositionWeight;
    EXPECT_GT(cut, 0.2f);
    EXPECT_LT(cut, 0.6f);
    // No frame passes between the two calls, so switching off is enough by itself to end the ramp,
    // and switching on again does not resume it.
    Named("Mira").SetActive(false);
    Named("Mira").SetActive(true);
    // Longer than the 0.3 seconds the ramp had left, so one that had survived would have reached 1
    // by now.
    StepSeconds(0.5f);
    EXPECT_EQ(body.IKPositionWeight, cut);
}

TEST_F(Scripting, AFollowingPropSitsOnItsBoneAndGoesBackUnderItsParent) {
    Load(std::string(kHuman) + R"(,
        { "id": "Table", "children": [ { "id": "Table.Cup", "name": "Cup", "position": [3, 1, 0],
          "components": [ { "type": "TransformPositionLerp", "m_Animator": "#Mira:Animator",
            "BoneToFollow": "RightHand", "MakeChild": true, "PositionOffset": [0, 0, 0.1] } ] } ] },
        { "id": "Ring", "components": [ { "type": "TransformPositionLerp", "m_Animator": "#Mira:Animator",
            "BoneToFollow": "RightHand", "MakeChildOfBone": true } ] })");
    Step();
    auto& cup = Named("Table/Cup");
    auto& follow = Get<TransformPositionLerp>("Table/Cup");
    const Transform& hand = Named("Mira/Hips/RightHand").transform();

    follow.StartLerp(true);
    // MakeChild puts the cup under the animated character itself, not under the bone; its place at
    // the hand comes from following.
    EXPECT_EQ(cup.transform().parent(), &Named("Mira").transform());
    StepSeconds(0.5f);
    // The offset is turned by the cup's own rotation, not the hand's, before it is added to the
    // position of the bone.
    const vec3 expected = hand.position() + cup.transform().rotation() * vec3(0, 0, 0.1f);
    EXPECT_NEAR(glm::distance(cup.transform().position(), expected), 0, 1e-4f);
    follow.StartLerp(false);
    const vec3 at = cup.transform().position();
    EXPECT_EQ(cup.transform().parent(), &Named("Table").transform());
    EXPECT_NEAR(glm::distance(cup.transform().position(), at), 0, 1e-5f);

    // Bone parenting happens for both values of the flag.
    auto& ring = Get<TransformPositionLerp>("Ring");
    ring.StartLerp(false);
    // With MakeChildOfBone the parent is the bone itself, set within the call even though the flag
    // was false.
    EXPECT_EQ(ring.transform().parent(), &hand);
}

TEST_F(Scripting, BonePropsTakeTheirReferencesWorldPoseAsTheirLocalOne) {
    Load(std::string(kHuman) + R"(,
        { "id": "Grip2", "position": [0, 0.1, 0.2], "rotation": [0, 90, 0] },
        { "id": "Pipe", "position": [7, 7, 7], "components": [ { "type": "MakeBoneChild",
          "m_Animator": "#Mira:Animator", "BoneToFollow": "RightHand", "PositionRef": "#Grip2" } ] },
        { "id": "Smoke", "components": [ { "type": "FollowHead", "ObjectToFollow": "#Grip" } ] })");
    Step();
    auto& pipe = Get<MakeBoneChild>("Pipe");
    // Grip2 has no parent, so its world pose is simply the one written in the scene. Those numbers
    // become the pipe's pose relative to the hand, and its own start at (7, 7, 7) is dropped; the
    // pipe does not end up where Grip2 stands in the world.
    pipe.MakeChild();
    EXPECT_EQ(pipe.transform().parent(), &Named("Mira/Hips/RightHand").transform());
    EXPECT_EQ(pipe.transform().localPosition(), vec3(0, 0.1f, 0.2f));
    EXPECT_NEAR(math::Angle(pipe.transform().localRotation(), math::Euler({0, 90, 0})), 0, 1e-3f);
    Step();
    // Smoke has no parent, so its local position is its world position, here that of Grip.
    EXPECT_EQ(Named("Smoke").transform().localPosition(), vec3(0.4f, 1, 0.3f));
}

TEST_F(Scripting, TheHeadLooksRoundAtACameraBehindWhileStandingAndNotWhileMoving) {
    // Gravity is off so that the player does not fall away from the origin while the cases run.
    Load(R"(
        { "id": "Eye", "components": [ { "type": "Camera" } ] },
        { "id": "Player", "tag": "Player", "components": [ { "type": "Animator" },
          { "type": "SphereCollider" }, { "type": "Rigidbody", "useGravity": false },
          { "type": "LookAtIK", "IKPositionWeight": 0 },
          { "type": "LookAtIKHandler", "camera": "#Eye:Camera" } ] })",
         R"("Player": "#Player:Animator")");
    Step();
    auto& eye = Named("Eye").transform();
    auto& ik = Get<LookAtIK>("Player");
    auto& handler = Get<LookAtIKHandler>("Player");
    // The cases run on one player without a reload, so the order counts: the weight rises from 0
    // to 1, holds at 1, falls to 0 and then stays there, although the last camera position is the
    // one that raised it in the first case.
    struct Case {
        vec3 camera;
        vec3 velocity;
        float weight;
    };
    // The player faces +z: the camera behind (180 degrees) or off to the side at 80; ahead at 60.
    for (Case c : {Case{{0, 0, -5}, vec3(0), 1}, Case{{5, 0, -0.9f}, vec3(0), 1},
                   Case{{3, 0, 5}, vec3(0), 0}, Case{{0, 0, -5}, {2, 0, 0}, 0}}) {
        SCOPED_TRACE(c.weight);
        eye.SetPosition(c.camera);
        Get<Rigidbody>("Player").SetVelocity(c.velocity);
        // Puts the player back at the origin for each case, because the camera positions are
        // chosen as seen from there.
        Named("Player").transform().SetPosition(vec3(0));
        // The weight has this long to move all the way between 0 and 1, since the checks below
        // want the end value itself.
        StepSeconds(0.55f);
        EXPECT_FLOAT_EQ(handler.w, c.weight);
        EXPECT_FLOAT_EQ(ik.IKPositionWeight, c.weight);
    }
}

}  // namespace
