// Controller and clip assets: located errors for broken files, and the shipped set.
#include <cstring>

#include "animation_fixture.h"
#include "platform/animation/animator_system.h"

namespace {

// Frames of a sixtieth of a second, so the step counts below read as time: 30 steps are half a
// second.
constexpr float kDt = 1.0f / 60.0f;

// Builds a controller with one layer and the states A and B. `stateExtra` goes inside A's object
// right after its name, so it must begin with a comma; `transitions` and `params` fill their lists
// as they are. Errors in A therefore sit at /layers/0/states/0.
std::string OneLayer(const std::string& stateExtra, const std::string& transitions = "",
                     const std::string& params = "") {
    return R"({"parameters": [)" + params + R"(], "layers": [{"states": [{"name": "A")" +
           stateExtra + R"(}, {"name": "B"}], "transitions": [)" + transitions + "]}]}";
}

}  // namespace

TEST_F(AnimationTest, BrokenControllersAndClipsGiveLocatedErrors) {
    struct Case {
        const char* name;
        std::string controller;
        std::string clip;  // written as animation/c.clip.json when set
        const char* expected;
    };
    // The message for a broken controller must begin with this. For a broken clip, the clip's own
    // file name has to follow somewhere after it.
    const std::string file = "content/animation/test.controller.json: ";
    const std::string clipFile = "content/animation/c.clip.json: ";
    const std::string usesClip = R"(, "clip": "animation/c.clip.json")";
    // Rows with clip text have a sound controller that names the clip, so the error comes from
    // inside the clip file. Rows without it fail in the controller or in the path it gives.
    // `expected` is only a part of the message.
    const Case cases[] = {
        {"syntax", "{\"layers\": [", "", "content/animation/test.controller.json: line"},
        {"no layers", R"({"layers": []})", "", "/: a controller has at least one layer"},
        {"layer without states", R"({"layers": [{"states": []}]})", "",
         "/layers/0/states: a layer has at least one state"},
        {"parameter type", OneLayer("", "", R"({"name": "p", "type": "vector"})"), "",
         "/parameters/0/type: 'vector' is not a parameter type"},
        {"duplicate state", R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})", "",
         "/layers/0/states/1/name: a second state named 'A'"},
        {"unknown target", OneLayer("", R"({"from": "A", "to": "C", "hasExitTime": true})"), "",
         "/layers/0/transitions/0/to: no state named 'C'"},
        {"unknown parameter",
         OneLayer(
             "", R"({"from": "Any", "to": "B", "conditions": [{"parameter": "q", "mode": "If"}]})"),
         "", "/layers/0/transitions/0/conditions/0/parameter: no parameter named 'q'"},
        {"mode for the wrong type",
         OneLayer("",
                  R"({"from": "A", "to": "B", "conditions": [{"parameter": "p", "mode": "If"}]})",
                  R"({"name": "p", "type": "float"})"),
         "", "/layers/0/transitions/0/conditions/0/mode: 'p' is a number"},
        {"number without threshold",
         OneLayer("",
                  R"({"from": "A", "to": "B", "conditions": [{"parameter": "p", "mode": "Less"}]})",
                  R"({"name": "p", "type": "int"})"),
         "", "/layers/0/transitions/0/conditions/0: 'threshold' is missing"},
        {"unknown mode",
         OneLayer(
             "", R"({"from": "A", "to": "B", "conditions": [{"parameter": "p", "mode": "Maybe"}]})",
             R"({"name": "p", "type": "bool"})"),
         "", "/layers/0/transitions/0/conditions/0/mode: 'Maybe' is not a condition"},
        {"transition that never fires", OneLayer("", R"({"from": "A", "to": "B"})"), "",
         "/layers/0/transitions/0: a transition needs conditions or an exit time"},
        {"negative duration",
         OneLayer("", R"({"from": "A", "to": "B", "hasExitTime": true, "duration": -1})"), "",
         "/layers/0/transitions/0/duration:"},
        {"unknown hook", OneLayer(R"(, "hooks": [{"type": "NoSuchHook"}])"), "",
         "/layers/0/states/0/hooks/0/type: 'NoSuchHook' is not a registered state hook"},
        {"hook field", OneLayer(R"(, "hooks": [{"type": "RecordingHook", "tag": 3}])"), "",
         "/layers/0/states/0/hooks/0/tag: expected a string"},
        {"missing clip", OneLayer(R"(, "clip": "animation/none.clip.json")"), "",
         "/layers/0/states/0/clip: content/animation/none.clip.json"},
        {"clip outside the content folder", OneLayer(R"(, "clip": "../secret.json")"), "",
         "/layers/0/states/0/clip: content/../secret.json"},
        {"clip length", OneLayer(usesClip), R"({"length": 0})",
         "/length: a clip lasts more than 0"},
        {"event time", OneLayer(usesClip),
         R"({"length": 1, "events": [{"time": 1.5, "function": "Hit"}]})",
         "/events/0/time: a normalized time lies in 0..1"},
        {"event without function", OneLayer(usesClip),
         R"({"length": 1, "events": [{"time": 0.5}]})", "/events/0: 'function' is missing"},
        {"event argument", OneLayer(usesClip),
         R"({"length": 1, "events": [{"time": 0.5, "function": "Hit", "arg": [1]}]})",
         "/events/0/arg: an event argument is"},
        {"root motion key", OneLayer(usesClip),
         R"({"length": 1, "rootMotion": [{"time": 0, "position": [0, 1]}]})",
         "/rootMotion/0/position: expected [x, y, z]"},
        {"bone keys", OneLayer(usesClip), R"({"length": 1, "bones": {"Spine": 4}})",
         "/bones/Spine: expected a list of keys"},
        {"bone key with nothing to pose", OneLayer(usesClip),
         R"({"length": 1, "bones": {"Hips": [{"time": 0}]}})",
         "/bones/Hips/0: a bone key has a 'rotation', a 'position' or both"},
        {"bone position", OneLayer(usesClip),
         R"({"length": 1, "bones": {"Hips": [{"time": 0, "position": [0, 2]}]}})",
         "/bones/Hips/0/position: expected [x, y, z]"},
        {"bone rotation", OneLayer(usesClip),
         R"({"length": 1, "bones": {"Spine": [{"time": 0, "rotation": "up"}]}})",
         "/bones/Spine/0/rotation: expected Euler degrees"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write to the same two paths, so whatever an earlier case loaded from them must
        // be dropped before the new text is read.
        AnimationAssets::Clear();
        Write("animation/test.controller.json", c.controller);
        // A clip written by an earlier case stays on disk, but harmlessly: no row without clip
        // text refers to c.clip.json.
        if (!c.clip.empty()) Write("animation/c.clip.json", c.clip);
        std::string error;
        EXPECT_FALSE(AnimationAssets::LoadController("animation/test.controller.json", error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(error.rfind(file, 0), 0u) << error;
        if (!c.clip.empty()) {
            EXPECT_NE(error.find(clipFile), std::string::npos) << error;
        }
    }
}

TEST_F(AnimationTest, ASceneNamingABrokenControllerFailsWithBothPlaces) {
    // The file is valid JSON, but `layers` is a number where a list belongs, so the error has a
    // path inside the controller.
    Write("animation/test.controller.json", R"({"layers": 5})");
    LoadResult r = LoadSceneString(R"({"objects": [{"name": "Hero", "components": [
        {"type": "Animator", "controller": "animation/test.controller.json"}]}]})",
                                   content.path());
    ASSERT_FALSE(r.errors.empty());
    // The places are chained from the outside in: scene file and component field first, then
    // controller file and the path within it.
    EXPECT_NE(r.errors[0].find("content/scenes/test.json: /objects/0/components/0/controller: "
                               "content/animation/test.controller.json: /layers: expected a list"),
              std::string::npos)
        << r.errors[0];
}

// The shipped hero set: it loads, walks, jumps with its event, and chains its attacks.
class ShippedAnimation : public TestWorld {
  protected:
    // Registering the probe lets the scene text below create it by name, and the JumpCH operation
    // gives the jump clip's event something to call.
    ShippedAnimation() {
        Registry::Global()
            .Component<EventProbe>("AnimTestEventProbe")
            .Operation("JumpCH", &EventProbe::JumpCH);
        AnimationAssets::SetContentRoot("");
    }
};

TEST_F(ShippedAnimation, TheHeroControllerLoadsAndPlays) {
    LoadResult r = LoadSceneString(R"({"objects": [{"name": "Hero", "components": [
        {"type": "Animator", "controller": "animation/hero.controller.json"},
        {"type": "AnimTestEventProbe"}]}]})");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    auto* a = r.roots[0]->GetComponent<Animator>();
    auto* probe = r.roots[0]->GetComponent<EventProbe>();
    ASSERT_TRUE(a && probe);
    // Bones are found by name below the animator. The scene has no skeleton, so this child stands
    // in for the one bone whose pose is checked.
    SceneObject& spine = world.CreateObject("Spine", nullptr, &a->transform());

    Step(2, kDt);
    EXPECT_TRUE(a->IsName("Idle"));
    a->SetFloat("Walk", 1);
    Step(20, kDt);
    EXPECT_TRUE(a->IsName("Walk"));
    EXPECT_GT(a->transform().position().z, 0.1f);  // root motion, applied to the transform
    // The walk poses the spine 8 degrees about x; the angle between the two rotations may differ
    // from that by a tenth of a degree.
    EXPECT_NEAR(math::Angle(spine.transform().localRotation(), math::Euler({8, 0, 0})), 0, 0.1f);

    a->SetFloat("Walk", 0);
    a->SetTrigger("Jump");
    Step(2, kDt);
    // Two frames after the trigger the blend is still under way, so JumpUp is the next state and
    // not yet the current one.
    EXPECT_EQ(a->GetNextStateName(), "JumpUp");
    Step(30, kDt);
    // Comparing the whole list also proves that the event fired once, not on each frame past its
    // time.
    EXPECT_EQ(probe->heard, std::vector<std::string>{"JumpCH"});
    Step(40, kDt);
    EXPECT_TRUE(a->IsName("Idle"));

    a->SetTrigger("Attack");
    Step(6, kDt);
    EXPECT_TRUE(a->IsName("Attack1"));
    // Set early, while Attack1 is still playing; the trigger has to stay set until the exit time
    // lets the transition use it.
    a->SetTrigger("NextAttack");
    Step(10, kDt);  // the chain waits for Attack1's exit time
    EXPECT_TRUE(a->IsName("Attack1"));
    Step(30, kDt);
    // The exact frame of the change is left open: Attack2 may still be blending in or already be
    // current.
    EXPECT_TRUE(a->IsName("Attack2") || a->GetNextStateName() == "Attack2");
    // Taking the transition uses the trigger up; left set, it could start another attack unasked.
    EXPECT_FALSE(a->GetTrigger("NextAttack"));
}

// Keys written out of order are sampled between their true neighbours: the arcs kept for
// sampling are made after sorting, and give what a plain slerp of the two keys gives.
TEST_F(AnimationTest, ClipRotationsTurnBetweenTheirNeighbouringKeys) {
    std::string error;
    // The 0.75 key is written before the 0.5 one, so sorting must swap them. These two differ by
    // only 0.001 degrees, a nearly empty arc, while the last pair is 270 degrees apart in yaw one
    // way and 90 the other, so the shorter way has to be chosen.
    auto clip = AnimationAssets::ParseClip(
        R"({"length": 1, "bones": {"Spine": [{"time": 0, "rotation": [10, 0, 0]},
                                {"time": 0.75, "rotation": [0, -100, 30.001]},
                                {"time": 0.5, "rotation": [0, -100, 30]},
                                {"time": 1, "rotation": [0, 170, 0]}]}})",
        "keys", error);
    ASSERT_TRUE(clip) << error;
    const auto& keys = clip->bones[0].keys;
    ASSERT_EQ(keys.size(), 4u);
    // Compares bit for bit, with no tolerance: the arcs prepared in advance must round exactly as
    // a plain slerp does.
    auto same = [](quat a, quat b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (float t : {0.1f, 0.3f, 0.5f, 0.6f, 0.74f, 0.8f, 0.99f, 1.0f}) {
        // Starts at 1 so that a key before it exists, and stops at the first key not earlier than
        // `t`. The last key's time is 1, so the search stays in range. For t = 0.6 it stops at the
        // 0.75 key, and u = 0.1 / 0.25 = 0.4.
        size_t i = 1;
        while (t > keys[i].time) ++i;
        const float u = (t - keys[i - 1].time) / (keys[i].time - keys[i - 1].time);
        EXPECT_TRUE(same(AnimationClip::Sample(keys, t),
                         math::Slerp(keys[i - 1].rotation, keys[i].rotation, u)))
            << t;
    }
    // The start of the clip has no key before it, so the sample must be the first key itself.
    EXPECT_TRUE(same(AnimationClip::Sample(keys, 0), keys[0].rotation));
}
