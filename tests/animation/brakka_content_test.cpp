// The ape as shipped: its controller has the states and parameters the game's code names, its
// clips move only bones its model has, and its gaits travel at the speeds locomotion expects.
#include <set>

#include "animation_fixture.h"

namespace {

// Checks the shipped ape against what the game relies on. The controller is loaded and its states,
// parameters, hooks and clip events are looked up by name. The model is then loaded from its
// prefab, its bones are compared with the curves in the controller's clips, and its proportions
// are measured. Finally the controller is put on the model's animator and run, and the distance
// travelled is turned into a speed for each gait. A failure here usually means that content was
// renamed or changed apart from the code.
constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kController = "animation/brakka.controller.json";

class BrakkaContent : public TestWorld {
  protected:
    BrakkaContent() { AnimationAssets::SetContentRoot(""); }

    // Records a failed load and still returns the null reference, because an ASSERT cannot be used
    // in a function that returns a value. Callers must therefore assert the result before they use
    // it.
    AnimatorControllerRef Controller() {
        std::string error;
        AnimatorControllerRef c = AnimationAssets::LoadController(kController, error);
        EXPECT_TRUE(c) << error;
        return c;
    }

    // The model prefab with the controller on its root's animator.
    SceneObject* Model() {
        LoadResult r =
            LoadSceneString(R"({"objects": [{"id": "Ape", "prefab": "prefabs/ape_model.json"}]})");
        EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        return r.ok ? r.roots[0] : nullptr;
    }
};

const char* const kBones[] = {"Hips",      "Spine",         "Chest",         "Neck",
                              "Head",      "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm",
                              "LeftHand",  "RightShoulder", "RightUpperArm", "RightLowerArm",
                              "RightHand", "LeftUpperLeg",  "LeftLowerLeg",  "LeftFoot",
                              "LeftToes",  "RightUpperLeg", "RightLowerLeg", "RightFoot",
                              "RightToes"};

}  // namespace

TEST_F(BrakkaContent, TheControllerHasEveryStateAndParameterTheGameNames) {
    AnimatorControllerRef c = Controller();
    ASSERT_TRUE(c);
    // The names are looked up in the first layer alone, so a state moved to another layer counts
    // as missing.
    const ControllerLayer& base = c->layers[0];
    EXPECT_EQ(base.name, "Base");
    for (const char* state :
         {"Locomotion", "JumpUp", "InAir", "Land", "RunLand", "Attack1", "Attack2", "Attack3",
          "Attack4", "HitFront", "HitBack", "HitBig", "Dead", "ChestBeat"})
        EXPECT_GE(base.FindState(state), 0) << state;
    EXPECT_EQ(base.states[base.defaultState].name, "Locomotion");

    const struct {
        const char* name;
        ParameterType type;
    } params[] = {
        {"Walk", ParameterType::Float},         {"Turn", ParameterType::Float},
        {"Run", ParameterType::Float},          {"OnGround", ParameterType::Bool},
        {"CanMove", ParameterType::Bool},       {"JumpHeight", ParameterType::Float},
        {"JumpForward", ParameterType::Float},  {"AngleDeltaRad", ParameterType::Float},
        {"Jumping", ParameterType::Bool},       {"Interacting", ParameterType::Bool},
        {"AttackMode", ParameterType::Bool},    {"FreezeRotation", ParameterType::Bool},
        {"IsAttacking", ParameterType::Bool},   {"DamageReceiving", ParameterType::Bool},
        {"isdead", ParameterType::Bool},        {"Action", ParameterType::Bool},
        {"StickToGround", ParameterType::Bool},
    };
    for (const auto& p : params) {
        SCOPED_TRACE(p.name);
        auto it = std::find_if(c->parameters.begin(), c->parameters.end(),
                               [&](const ControllerParameter& q) { return q.name == p.name; });
        // This has to stop the test, since the next line reads through the iterator and the end of
        // the list holds no parameter.
        ASSERT_NE(it, c->parameters.end());
        EXPECT_EQ(it->type, p.type);
    }

    // The combo and the hits it deals lead to states that exist.
    for (const ControllerState& st : base.states)
        for (const HookSpec& h : st.hooks) {
            SCOPED_TRACE(st.name);
            // An attack without a NextAttack ends its combo and is accepted. Its DamageAnimation
            // gets no such exception and has to name a state of this same layer.
            if (h.type == "Attack") {
                const std::string next = h.fields.value("NextAttack", "");
                if (!next.empty()) {
                    EXPECT_GE(base.FindState(next), 0) << next;
                }
                const std::string reaction = h.fields["hitData"].value("DamageAnimation", "");
                EXPECT_GE(base.FindState(reaction), 0) << reaction;
            } else if (h.type != "AnimatorRotateToTarget") {
                const std::string flag = h.fields.value("BoolString", "");
                EXPECT_TRUE(
                    std::any_of(c->parameters.begin(), c->parameters.end(),
                                [&](const ControllerParameter& q) { return q.name == flag; }))
                    << flag;
            }
        }
}

TEST_F(BrakkaContent, TheJumpCallsItsLaunchFromTheClip) {
    AnimatorControllerRef c = Controller();
    ASSERT_TRUE(c);
    const ControllerState& jump = c->layers[0].states[c->layers[0].FindState("JumpUp")];
    ASSERT_TRUE(jump.clip);
    const auto& events = jump.clip->events;
    // Exactly one event is wanted: with none the clip would not call the launch, and with two it
    // would call it twice per pass.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const AnimationEvent& e) { return e.function == "JumpCH"; }),
              1);
}

TEST_F(BrakkaContent, TheModelIsAGiantWithEveryBoneTheClipsMove) {
    AnimatorControllerRef c = Controller();
    SceneObject* ape = Model();
    ASSERT_TRUE(c && ape);
    Animator* animator = ape->GetComponent<Animator>();
    ASSERT_TRUE(animator);
    for (const char* bone : kBones) EXPECT_TRUE(animator->GetBoneTransform(bone)) << bone;
    // Collects clip and bone pairs in a set, so a clip shared by several states is reported once,
    // and all the states are searched before the test fails.
    std::set<std::string> missing;
    for (const ControllerState& st : c->layers[0].states)
        for (const AnimationClipRef& clip : st.leaves)
            for (const auto& curve : clip->bones)
                if (!animator->GetBoneTransform(curve.bone))
                    missing.insert(clip->path + " " + curve.bone);
    // The message is evaluated only when the check fails, so the first element is not read from an
    // empty set.
    EXPECT_TRUE(missing.empty()) << *missing.begin();

    // About six metres standing, with arms longer than its legs.
    const float head = animator->GetBoneTransform("Head")->position().y;
    EXPECT_GT(head, 5.0f);
    EXPECT_LT(head, 6.0f);
    // Both limbs are measured in a straight line from joint to joint, so a bent pose shortens
    // them. With a 2 m leg, the arm has to be longer than 2.8 m.
    const float arm = glm::distance(animator->GetBoneTransform("RightUpperArm")->position(),
                                    animator->GetBoneTransform("RightHand")->position());
    const float leg = glm::distance(animator->GetBoneTransform("RightUpperLeg")->position(),
                                    animator->GetBoneTransform("RightFoot")->position());
    EXPECT_GT(arm, 1.4f * leg);
}

TEST_F(BrakkaContent, GaitsTravelAtTheSpeedsLocomotionExpects) {
    AnimatorControllerRef c = Controller();
    SceneObject* ape = Model();
    ASSERT_TRUE(c && ape);
    Animator* animator = ape->GetComponent<Animator>();
    animator->SetController(c);
    auto* move = ape->AddComponent<MoveProbe>();
    const struct {
        const char* gait;
        float walk, run, metresPerSecond;
    } cases[] = {{"standing", 0, 3, 0}, {"walking", 0.5f, 3, 2}, {"running", 1, 100, 5}};
    for (const auto& g : cases) {
        SCOPED_TRACE(g.gait);
        animator->SetFloat("Walk", g.walk);
        animator->SetFloat("Run", g.run);
        // Ten steps let the new gait take hold before the total is cleared, so travel from the
        // case before does not enter the average.
        Step(10, kDt);
        move->total = vec3(0);
        StepSeconds(2.4f);
        // Averaging over 2.4 s evens out surges within a stride. Running at 5 m/s should cover 12
        // m, and the tolerance allows 0.6 m either way.
        EXPECT_NEAR(move->total.z / 2.4f, g.metresPerSecond, 0.25f);
        // If the animator had left this state, the measured speed would belong to another clip.
        EXPECT_TRUE(animator->IsName("Locomotion"));
    }
}
