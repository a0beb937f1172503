// What a frame is drawn with, without GL: gradients, ribbon points, the choice of post-processing
// profile, the light and fog settings, and the located errors of their scene data.
#include <gtest/gtest.h>

#include "platform/render/gradient.h"
#include "platform/render/lighting.h"
#include "platform/render/line_renderer.h"
#include "platform/render/post_process.h"
#include "support/test_world.h"

namespace {

TEST(Gradient, BlendsBetweenKeysAndHoldsTheEnds) {
    Gradient g;
    // Evaluate has to order the keys by time itself, as the 0.75 key comes first here. Both keys
    // have zero green, so the loop compares only red, blue and alpha.
    g.colorKeys = {{{0, 0, 1, 0}, 0.75f}, {{1, 0, 0, 1}, 0.25f}};  // listed out of order
    struct Case {
        float t;
        Color expected;
    };
    // 0.5 lies halfway between the keys at 0.25 and 0.75, so red, blue and alpha each come out as
    // 0.5. Times before the first key or after the last hold that key's colour.
    for (Case c :
         {Case{-1, {1, 0, 0, 1}}, Case{0.25f, {1, 0, 0, 1}}, Case{0.5f, {0.5f, 0, 0.5f, 0.5f}},
          Case{1, {0, 0, 1, 0}}, Case{2, {0, 0, 1, 0}}}) {
        const Color got = g.Evaluate(c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f) << c.t;
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f) << c.t;
        EXPECT_NEAR(got.a, c.expected.a, 1e-5f) << c.t;
    }
    // A gradient with no keys gives opaque white instead of reading a missing key.
    EXPECT_EQ(Gradient{}.Evaluate(0.5f), Color::White());
}

class RenderSettingsTest : public TestWorld {};

TEST_F(RenderSettingsTest, RibbonPointsGrowFromTheLastAndFollowTheirObject) {
    LineRenderer& line = *world.CreateObject("Line").AddComponent<LineRenderer>();
    line.SetPositionCount(2);
    line.SetPosition(1, {1, 2, 3});
    line.SetPosition(5, {9, 9, 9});  // out of range: ignored
    // Growing from two points to three fills the new index 2 with a copy of the old last point, so
    // the ribbon gets no stray corner at the origin.
    line.SetPositionCount(3);
    EXPECT_EQ(line.GetPosition(2), vec3(1, 2, 3));
    line.useWorldSpace = false;
    line.transform().SetPosition({10, 0, 0});
    // With useWorldSpace off the points are relative to the object: x is 10 + 1 = 11, while y and
    // z stay as set.
    EXPECT_EQ(line.WorldPosition(1), vec3(11, 2, 3));
    EXPECT_FLOAT_EQ(line.WidthAt(0.5f), 1);
}

TEST_F(RenderSettingsTest, TheStrongestVolumeWinsWeightedAndARunTimeProfileOverridesIt) {
    auto volume = [&](float priority, float weight, float saturation) {
        auto* v = world.CreateObject("Volume").AddComponent<PostProcessVolume>();
        v->priority = priority;
        v->weight = weight;
        v->settings.saturation = saturation;
        return v;
    };
    bool active = true;
    ResolvePostProcess(world, nullptr, active);
    EXPECT_FALSE(active) << "no volume, nothing to do";

    volume(0, 1, 80);
    PostProcessVolume* strong = volume(5, 0.5f, -60);
    // Only the volume with priority 5 counts, scaled by its weight: -60 * 0.5 = -30. The other
    // volume's 80 is not mixed in.
    EXPECT_FLOAT_EQ(ResolvePostProcess(world, nullptr, active).saturation, -30);
    EXPECT_TRUE(active);

    auto grey = std::make_shared<PostProcessProfile>();
    grey->saturation = -100;
    strong->profile = DataAsset<PostProcessProfile>(grey, "postprocess/grey.profile.json");
    // The run-time profile replaces the settings but not the weight: -100 * 0.5 = -50.
    EXPECT_FLOAT_EQ(ResolvePostProcess(world, nullptr, active).saturation, -50);
    strong->profile.reset();
    EXPECT_FLOAT_EQ(ResolvePostProcess(world, nullptr, active).saturation, -30)
        << "cleared, the volume falls back to its configured profile";

    strong->gameObject().SetActive(false);
    // An inactive object's volume is skipped, so the priority 0 one takes over at full weight.
    EXPECT_FLOAT_EQ(ResolvePostProcess(world, nullptr, active).saturation, 80);
}

TEST_F(RenderSettingsTest, SceneDataSetsLightFogAndProfilesWithLocatedErrors) {
    LoadResult ok = LoadSceneString(R"({ "name": "Lit", "objects": [
        { "id": "Sun", "rotation": [90, 0, 0], "components": [
          { "type": "Light", "color": [1, 0.5, 0, 1], "intensity": 2 },
          { "type": "RenderSettings", "fogStartDistance": 50, "fogEndDistance": 10 },
          { "type": "PostProcessVolume", "sharedProfile": "postprocess/city.profile.json" } ] } ] })");
    ASSERT_TRUE(ok.ok) << (ok.errors.empty() ? "" : ok.errors.front());
    const SceneLighting l = ResolveLighting(world);
    EXPECT_NEAR(l.lightDirection.y, -1, 1e-5f)
        << "pitched 90 degrees, the sun shines straight down";
    // Intensity multiplies the colour: red 1 * 2 = 2, green 0.5 * 2 = 1. Values above 1 are not
    // clamped.
    EXPECT_FLOAT_EQ(l.lightColor.r, 2);
    EXPECT_FLOAT_EQ(l.lightColor.g, 1);
    EXPECT_GT(l.fogEnd, l.fogStart) << "an end before the start must not divide by zero";
    bool active = false;
    EXPECT_GT(ResolvePostProcess(world, nullptr, active).vignette, 0);

    struct Case {
        const char* component;
        const char* place;
    };
    for (Case c :
         {Case{R"({ "type": "LineRenderer", "textureMode": "Wrap" })", "/textureMode"},
          Case{R"({ "type": "PostProcessVolume", "sharedProfile": "postprocess/none.json" })",
               "/sharedProfile"},
          Case{R"({ "type": "PostProcessVolume", "settings": { "vignette": 3 } })",
               "/settings/vignette"},
          Case{R"({ "type": "Light", "intensity": -1 })", "/intensity"}}) {
        // Each broken component is the first one of the first object, so every error path starts
        // with the same prefix and only the field differs.
        const LoadResult bad = LoadSceneString(std::string(R"({ "name": "Bad", "objects": [
            { "id": "X", "components": [ )") + c.component +
                                               " ] } ] }");
        ASSERT_FALSE(bad.ok) << c.component;
        // This must stop the test when the list is empty, because front() on an empty vector is
        // undefined.
        ASSERT_FALSE(bad.errors.empty());
        EXPECT_NE(bad.errors.front().find(std::string("/objects/0/components/0") + c.place),
                  std::string::npos)
            << bad.errors.front();
    }
}

}  // namespace
