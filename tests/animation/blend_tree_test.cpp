// Blend trees: weights on one and two axes, clips mixed by them in the animator (time, root motion,
// bones, events), nested trees, and located errors in their data.
#include <cmath>

#include "animation_fixture.h"

namespace {

// Tests blend trees at two levels. The weight tests call the blend functions directly with fixed
// child positions and compare the array they fill. The animator tests write small clips, build a
// controller around them from JSON text, set parameters, step the world, and then read the travel
// from a probe and the turn from a spine object. The last test loads controllers with one mistake
// each and looks for the place and the reason in the error. Clips are written before the
// controller that names them, and parameters are set before the steps whose result is read.
constexpr float kDt = 1.0f / 60.0f;

// Entries left out of a row stay zero, so a case for three children lists three weights. Five is
// the largest number of children used here, and a test with more needs a longer array.
struct Weights {
    float w[5] = {0, 0, 0, 0, 0};
};

// Compares the first n weights, so n must not exceed the five entries of Weights or the number of
// weights in got. The child index goes into the message because the order of the children is part
// of what is checked.
void ExpectWeights(const float* got, const Weights& want, int n) {
    for (int i = 0; i < n; ++i) EXPECT_NEAR(got[i], want.w[i], 1e-4f) << "child " << i;
}

// A walk (2 m in 1 s, spine straight) and a run (4 m in 0.5 s, spine turned 90 degrees), each
// with an event halfway that says which clip it is.
template <class WriteFn>
void WriteWalkAndRun(WriteFn write) {
    write("animation/walk.clip.json", R"({"length": 1, "loop": true,
        "rootMotion": [{"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 0, 2]}],
        "events": [{"time": 0.5, "function": "Say", "arg": "walk"}],
        "bones": {"Spine": [{"time": 0, "rotation": [0, 0, 0]}]}})");
    // Key and event times are fractions of the clip, not seconds: time 1 is the end of this
    // half-second clip. Its 4 m in 0.5 s therefore make 8 m/s, against 2 m/s for the walk.
    write("animation/run.clip.json", R"({"length": 0.5, "loop": true,
        "rootMotion": [{"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 0, 4]}],
        "events": [{"time": 0.5, "function": "Say", "arg": "run"}],
        "bones": {"Spine": [{"time": 0, "rotation": [0, 90, 0]}]}})");
    // The idle has no root motion and no events, so a tree resting on it must stay still and
    // silent. Its spine turns the opposite way from the run's, which lets the sign of a mixed yaw
    // show which clip was blended with the walk.
    write("animation/idle.clip.json", R"({"length": 2, "loop": true,
        "bones": {"Spine": [{"time": 0, "rotation": [0, -90, 0]}]}})");
}

// The child with the higher threshold is listed first, so a tree that relied on file order being
// ascending would fail: Speed 0 must give the walk although it is the second child.
const char* kGait = R"({"type": "Simple1D", "parameter": "Speed", "children": [
    {"clip": "animation/run.clip.json", "threshold": 1},
    {"clip": "animation/walk.clip.json", "threshold": 0}]})";

}  // namespace

TEST(BlendWeights, OneAxisSharesBetweenNeighboursAndHoldsTheEnds) {
    // The gaps are uneven so that a share has to be divided by the width of its own gap: x = 2
    // lies (2 - 1) / (3 - 1) = 0.5 of the way from the second child to the third. Below 0 and
    // above 3 the nearest end keeps the whole weight.
    const float thresholds[] = {0, 1, 3};
    const struct {
        float x;
        Weights want;
    } cases[] = {
        {-1, {{1, 0, 0}}}, {0, {{1, 0, 0}}},       {0.25f, {{0.75f, 0.25f, 0}}},
        {1, {{0, 1, 0}}},  {2, {{0, 0.5f, 0.5f}}}, {3, {{0, 0, 1}}},
        {7, {{0, 0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // Left uninitialised, so the function has to write the zero weights as well as the shares.
        float out[3];
        blend::Weights1D(thresholds, 3, c.x, out);
        ExpectWeights(out, c.want, 3);
    }
}

TEST(BlendWeights, DirectionalSharesTheTriangleAroundThePoint) {
    // centre, forward, right, back, left
    const vec2 around[] = {{0, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    // With no child at the origin there is nothing to fade towards, so the point's length is
    // ignored: (0, 0.25) gives the forward child all the weight, not a quarter. The origin itself
    // has no direction, and the four children then share equally.
    const vec2 noCentre[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    // This fan leaves most directions uncovered. For (1, 0) the nearest edge runs from the centre
    // to (0.7, 0.7), and projecting the point onto it gives 0.7 / (0.49 + 0.49) = 0.7 / 0.98,
    // about 0.71, for that child and the remaining 0.29 for the centre. A point straight behind
    // projects to no positive share, so the centre takes it all.
    const vec2 frontFan[] = {{0, 0}, {-0.7f, 0.7f}, {0, 1}, {0.7f, 0.7f}};
    const struct {
        const char* name;
        const vec2* positions;
        int n;
        vec2 p;
        Weights want;
    } cases[] = {
        {"at the centre", around, 5, {0, 0}, {{1, 0, 0, 0, 0}}},
        {"on a child", around, 5, {1, 0}, {{0, 0, 1, 0, 0}}},
        {"halfway out", around, 5, {0, 0.5f}, {{0.5f, 0.5f, 0, 0, 0}}},
        {"between two", around, 5, {0.5f, 0.5f}, {{0, 0.5f, 0.5f, 0, 0}}},
        {"beyond the children", around, 5, {-2, -2}, {{0, 0, 0, 0.5f, 0.5f}}},
        {"no centre: direction only", noCentre, 4, {0, 0.25f}, {{1, 0, 0, 0}}},
        {"no centre and no point: all alike", noCentre, 4, {0, 0}, {{0.25f, 0.25f, 0.25f, 0.25f}}},
        {"behind a fan of front children", frontFan, 4, {0, -1}, {{1, 0, 0, 0}}},
        {"outside a fan, toward its edge",
         frontFan,
         4,
         {1, 0},
         {{1 - 0.7f / 0.98f, 0, 0, 0.7f / 0.98f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float out[5];
        blend::WeightsDirectional(c.positions, c.n, c.p, out);
        ExpectWeights(out, c.want, c.n);
    }
}

TEST(BlendWeights, FreeformIsWholeAtEachChildAndSumsToOneBetween) {
    // The last child is deliberately off the axes and farther out than the others, so the weights
    // cannot depend on a regular layout.
    const vec2 pos[] = {{0, 0}, {0, 1}, {1, 0}, {-1.5f, 0.2f}};
    for (int i = 0; i < 4; ++i) {
        float out[4];
        blend::WeightsFreeform(pos, 4, pos[i], out);
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(out[j], i == j ? 1 : 0, 1e-5f);
    }
    float half[4];
    // Passing 3 leaves the fourth child out. The point is midway between the first two, and the
    // child at (1, 0) must get nothing although it is near.
    blend::WeightsFreeform(pos, 3, {0, 0.5f}, half);
    ExpectWeights(half, {{0.5f, 0.5f, 0}}, 3);
    // Two of these points lie far outside the children, where shares could turn negative or fail
    // to add up if they were not clamped and normalised.
    for (vec2 p : {vec2(0.3f, 0.4f), vec2(-3, 2), vec2(5, -5), vec2(0.5f, 0.5f)}) {
        float out[4];
        blend::WeightsFreeform(pos, 4, p, out);
        float sum = 0;
        for (float w : out) {
            EXPECT_GE(w, 0);
            sum += w;
        }
        EXPECT_NEAR(sum, 1, 1e-5f);
    }
}

TEST_F(AnimationTest, AOneAxisTreeMixesTimeRootMotionAndBonesByItsParameter) {
    WriteWalkAndRun([&](const char* path, const char* text) { Write(path, text); });
    Animator& a = Make(R"({"parameters": [{"name": "Speed", "type": "float"}],
        "layers": [{"states": [{"name": "Move", "blendTree": )" +
                       std::string(kGait) + "}]}]}");
    // The clips find this object by its name, so it has to be called Spine and sit under the
    // animator's transform.
    SceneObject& spine = world.CreateObject("Spine", nullptr, &a.transform());
    auto* probe = a.gameObject().AddComponent<MoveProbe>();
    struct Case {
        float speed;
        float metresPerSecond;  // travel of a pass over the pass's length, both mixed
        float spineYaw;
    };
    // Length and travel are mixed separately and then divided. At Speed 0.5 a pass covers 0.5 * 2
    // + 0.5 * 4 = 3 m and lasts 0.5 * 1 + 0.5 * 0.5 = 0.75 s, which is 4 m/s, whereas averaging
    // the two speeds would give 5. Speed 4 is past the last threshold and must act like 1.
    const Case cases[] = {{0, 2, 0}, {0.5f, 3.0f / 0.75f, 45}, {1, 8, 90}, {4, 8, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        a.SetFloat("Speed", c.speed);
        // One step under the new parameter comes before the total is cleared, so travel from the
        // previous case is not counted. The 30 steps after it make the half second by which the
        // expected speed is multiplied.
        Step(1, kDt);
        probe->total = vec3(0);
        Step(30, kDt);
        EXPECT_NEAR(probe->total.z, c.metresPerSecond * 0.5f, 0.02f);
        EXPECT_NEAR(math::Angle(spine.transform().localRotation(), math::Euler({0, c.spineYaw, 0})),
                    0, 0.5f);
    }
}

// Two trees of one layer on the same parameter, at the same value: each mixes its own clips,
// whether it plays alone or is faded to (weights worked out for one are never the other's).
TEST_F(AnimationTest, TreesOfOneLayerAtTheSameParametersEachMixTheirOwnClips) {
    WriteWalkAndRun([&](const char* path, const char* text) { Write(path, text); });
    // At 0.25 the first tree's children, in file order, weigh 0.25 and 0.75, while those of Back
    // need 0.75 and 0.25. If Back took over the first pair by position, its spine would stand at
    // -22.5 degrees instead of -67.5.
    Animator& a = Make(R"({"parameters": [{"name": "Speed", "type": "float"}],
        "layers": [{"states": [
            {"name": "Move", "blendTree": )" +
                       std::string(kGait) + R"(},
            {"name": "Back", "blendTree": {"type": "Simple1D", "parameter": "Speed", "children": [
                {"clip": "animation/idle.clip.json", "threshold": 0},
                {"clip": "animation/walk.clip.json", "threshold": 1}]}}]}]})");
    SceneObject& spine = world.CreateObject("Spine", nullptr, &a.transform());
    // Returns how far the spine is from the wanted yaw, not the yaw itself, so a match is an angle
    // of zero.
    auto yaw = [&](float want) {
        return math::Angle(spine.transform().localRotation(), math::Euler({0, want, 0}));
    };
    a.SetFloat("Speed", 0.25f);
    Step(2, kDt);
    EXPECT_NEAR(yaw(22.5f), 0, 0.5f);  // a quarter of the way from walk to run
    a.CrossFadeInFixedTime("Back", 0.2f);
    // Six steps are 0.1 s of the 0.2 s fade. At an even pace one step turns the spine 90 / 12 =
    // 7.5 degrees, so the tolerance of 3 still notices a fade that is one step early or late.
    Step(6, kDt);  // halfway through the fade from 22.5 to -67.5
    EXPECT_NEAR(yaw(-22.5f), 0, 3.0f);
    Step(20, kDt);
    EXPECT_TRUE(a.IsName("Back"));
    EXPECT_NEAR(yaw(-67.5f), 0, 0.5f);  // a quarter of the way from idle to walk
}

TEST_F(AnimationTest, NestedTreesReachTheirClipsAndOnlyTheHeaviestClipFiresEvents) {
    WriteWalkAndRun([&](const char* path, const char* text) { Write(path, text); });
    Animator& a = Make(R"({"parameters": [{"name": "Speed", "type": "float"},
        {"name": "Turn", "type": "float"}, {"name": "Walk", "type": "float"}],
        "layers": [{"states": [{"name": "Locomotion", "blendTree": {
          "type": "FreeformCartesian2D", "parameters": ["Turn", "Walk"], "children": [
            {"clip": "animation/idle.clip.json", "position": [0, 0]},
            {"blendTree": )" +
                       std::string(kGait) + R"(, "position": [0, 1]}]}}]}]})");
    SceneObject& spine = world.CreateObject("Spine", nullptr, &a.transform());
    auto* probe = a.gameObject().AddComponent<EventProbe>();
    auto* move = a.gameObject().AddComponent<MoveProbe>();

    // No parameter has been set yet, so the point is (0, 0), exactly the idle's position, and the
    // nested tree has no weight.
    Step(60, kDt);  // standing: the idle alone, which travels nowhere and says nothing
    EXPECT_NEAR(math::Angle(spine.transform().localRotation(), math::Euler({0, -90, 0})), 0, 0.5f);
    EXPECT_NEAR(glm::length(move->total), 0, 1e-5f);
    EXPECT_TRUE(probe->heard.empty());

    a.SetFloat("Walk", 1);
    a.SetFloat("Speed", 0.3f);  // mostly walking: one "walk" per pass, no "run"
    // The standing second took the two-second idle to its halfway point, and the phase carries
    // over when the mix changes. This step moves past the event at 0.5, and clearing the list
    // afterwards drops anything it said.
    Step(1, kDt);
    // The length of one mixed pass: 0.7 + 0.15 = 0.85 s. The 1.8 s stepped below are a little over
    // two passes, enough to cross the halfway event twice but not three times.
    const float pass = 0.7f * 1 + 0.3f * 0.5f;
    probe->heard.clear();
    StepSeconds(2 * pass + 0.1f);  // from just past one halfway to just past the second after
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"walk", "walk"}));

    a.SetFloat("Speed", 1);
    move->total = vec3(0);
    // With the run alone, half a second is one whole pass, so the travel is 4 m whatever phase it
    // starts from.
    StepSeconds(0.5f);
    EXPECT_NEAR(move->total.z, 4, 0.15f);
    EXPECT_NEAR(math::Angle(spine.transform().localRotation(), math::Euler({0, 90, 0})), 0, 0.5f);
}

TEST_F(AnimationTest, BrokenBlendTreesGiveLocatedErrors) {
    WriteWalkAndRun([&](const char* path, const char* text) { Write(path, text); });
    const std::string params =
        R"({"name": "Speed", "type": "float"}, {"name": "On", "type": "bool"})";
    // An unfinished child: each case that uses it adds the last member and the closing brace.
    const std::string walk = R"({"clip": "animation/walk.clip.json", )";
    struct Case {
        const char* name;
        std::string state;  // the members of state A after its name
        const char* expected;
    };
    const std::string at = "/layers/0/states/0";
    // A missing member is located at the object that lacks it, and a wrong value at its own path.
    // For two children in one place, the later one is blamed.
    const Case cases[] = {
        {"clip and tree", R"("clip": "animation/walk.clip.json", "blendTree": {})",
         "/layers/0/states/0: a state plays a 'clip' or a 'blendTree', not both"},
        {"type", R"("blendTree": {"type": "Radial", "parameter": "Speed", "children": []})",
         "/blendTree/type: 'Radial' is not a blend tree"},
        {"missing parameter",
         R"("blendTree": {"type": "Simple1D", "children": [)" + walk + R"("threshold": 0}]})",
         "/blendTree: 'parameter' is missing"},
        {"unknown parameter",
         R"("blendTree": {"type": "Simple1D", "parameter": "Pace",
            "children": [)" +
             walk + R"("threshold": 0}]})",
         "/blendTree/parameter: no parameter named 'Pace'"},
        {"bool parameter",
         R"("blendTree": {"type": "SimpleDirectional2D",
            "parameters": ["Speed", "On"], "children": [)" +
             walk + R"("position": [0, 1]}]})",
         "/blendTree/parameters/1: 'On' is not a float parameter"},
        {"one parameter for two axes",
         R"("blendTree": {"type": "FreeformCartesian2D",
            "parameters": ["Speed"], "children": [)" +
             walk + R"("position": [0, 1]}]})",
         "/blendTree/parameters: expected two float parameters"},
        {"no children", R"("blendTree": {"type": "Simple1D", "parameter": "Speed",
            "children": []})",
         "/blendTree: a blend tree has at least one child"},
        {"child of neither kind", R"("blendTree": {"type": "Simple1D", "parameter": "Speed",
            "children": [{"threshold": 0}]})",
         "/blendTree/children/0: a child names a 'clip' or a 'blendTree'"},
        {"missing threshold", R"("blendTree": {"type": "Simple1D", "parameter": "Speed",
            "children": [{"clip": "animation/walk.clip.json"}]})",
         "/blendTree/children/0: 'threshold' is missing"},
        {"two children in one place",
         R"("blendTree": {"type": "FreeformCartesian2D",
            "parameters": ["Speed", "Speed"], "children": [)" +
             walk +
             R"("position": [0, 1]},
            {"clip": "animation/run.clip.json", "position": [0, 1]}]})",
         "/blendTree/children/1/position: two children at the same position"},
        {"a missing clip deep inside", R"("blendTree": {"type": "Simple1D", "parameter": "Speed",
            "children": [{"threshold": 0, "blendTree": {"type": "Simple1D", "parameter": "Speed",
              "children": [{"clip": "animation/crawl.clip.json", "threshold": 0}]}}]})",
         "/blendTree/children/0/blendTree/children/0/clip: content/animation/crawl.clip.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same controller path is rewritten for each case, so anything loaded from it before
        // has to be dropped first.
        AnimationAssets::Clear();
        Write("animation/test.controller.json", R"({"parameters": [)" + params +
                                                    R"(], "layers": [{"states": [
            {"name": "A", )" + c.state + "}]}]}");
        std::string error;
        EXPECT_FALSE(AnimationAssets::LoadController("animation/test.controller.json", error));
        // Most expected texts begin at the tree, so this check alone would not show which file or
        // state was blamed. The next check ties the error to both.
        EXPECT_NE(error.find(std::string(c.expected)), std::string::npos) << error;
        EXPECT_NE(error.find("content/animation/test.controller.json: " + at), std::string::npos)
            << error;
    }
}
