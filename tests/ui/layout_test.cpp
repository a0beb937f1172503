// Layout: canvas scaling to the screen, rects from anchors, pivot, offsets and local scale under
// a scaled canvas, and canvas groups adding up down the tree.
#include "ui/ui_fixture.h"

namespace {

void ExpectRect(const RectTransform::Rect& r, vec2 min, vec2 max, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.max.x, max.x, 1e-3f) << what;
    EXPECT_NEAR(r.max.y, max.y, 1e-3f) << what;
}

TEST(CanvasScale, BlendsWidthAndHeightInLogSpace) {
    struct Case {
        vec2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1920, 1080}, 0.5f, 1},
        {{1280, 720}, 0.0f, 2.0f / 3},
        {{1280, 720}, 1.0f, 2.0f / 3},
        {{3840, 1080}, 0.0f, 2},
        {{3840, 1080}, 1.0f, 1},
        {{3840, 1080}, 0.5f, 1.41421356f},  // the geometric mean, not (2 + 1) / 2
        {{960, 2160}, 0.5f, 1},             // half as wide, twice as high: they cancel
        {{2400, 1080}, 0.25f, 1.18218f},    // 1.25^0.75
        {{3840, 1080}, 7.0f, 1},            // an out-of-range match counts as 1
        {{0, 1080}, 0.5f, 1},               // no screen yet
    };
    Canvas c;
    for (const Case& k : cases) {
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(c.ScaleFor(k.screen), k.scale, 1e-4f)
            << k.screen.x << "x" << k.screen.y << " match " << k.match;
    }
    c.referenceResolution = {0, 1080};
    EXPECT_FLOAT_EQ(c.ScaleFor({1920, 1080}), 1);
}

class Layout : public UiTest {};

// A 960 x 540 screen under a 1920 x 1080 reference: every unit is half a pixel, and y flips.
TEST_F(Layout, RectsFollowAnchorsPivotAndScaleUnderAScaledCanvas) {
    world.application().screenWidth = 960;
    world.application().screenHeight = 540;
    canvas->GetComponent<Canvas>()->referenceResolution = {1920, 1080};
    ASSERT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 0.5f);

    auto make = [&](const char* name, SceneObject& parent, vec2 aMin, vec2 aMax, vec2 pivot,
                    vec2 pos, vec2 size) -> SceneObject& {
        SceneObject& o = world.CreateObject(name, nullptr, &parent.transform());
        RectTransform* rt = o.AddComponent<RectTransform>();
        rt->anchorMin = aMin;
        rt->anchorMax = aMax;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    };
    // Stretched over the canvas with a margin of 100 x 50 units.
    SceneObject& panel = make("Panel", *canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-200, -100});
    // Pinned to the panel's top-right corner, 20 left and 10 down of it.
    SceneObject& corner = make("Corner", panel, {1, 1}, {1, 1}, {1, 1}, {-20, -10}, {200, 100});
    // Bottom-left of the panel, through an object with no rect of its own.
    SceneObject& plain = world.CreateObject("Plain", nullptr, &panel.transform());
    SceneObject& foot = make("Foot", plain, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
    // Centred, doubled around its pivot; its child doubles with it.
    SceneObject& group =
        make("Group", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    group.transform().SetLocalScale({2, 2, 1});
    SceneObject& badge = make("Badge", group, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {50, 50});
    // Stretched across the top edge only, 80 units high, pivot at its bottom.
    SceneObject& bar = make("Bar", panel, {0, 1}, {1, 1}, {0.5f, 0}, {0, -80}, {0, 80});

    struct Case {
        SceneObject* o;
        vec2 min, max;
    };
    const Case cases[] = {
        {canvas, {0, 0}, {960, 540}},     {&panel, {50, 25}, {910, 515}},
        {&corner, {800, 30}, {900, 80}},  {&foot, {50, 465}, {100, 515}},
        {&group, {380, 170}, {580, 370}}, {&badge, {380, 170}, {430, 220}},
        {&bar, {50, 25}, {910, 65}},
    };
    for (const Case& c : cases)
        ExpectRect(c.o->GetComponent<RectTransform>()->ScreenRect(), c.min, c.max, c.o->name);

    vec2 centre;
    ASSERT_TRUE(ScreenCenterOf(corner, centre));
    EXPECT_NEAR(centre.x, 850, 1e-3f);
    EXPECT_NEAR(centre.y, 55, 1e-3f);
    EXPECT_FALSE(ScreenCenterOf(plain, centre));

    // The layout follows the screen as it changes.
    world.application().screenWidth = 1920;
    world.application().screenHeight = 1080;
    ExpectRect(corner.GetComponent<RectTransform>()->ScreenRect(), {1600, 60}, {1800, 160},
               "Corner at 1920x1080");
}

TEST_F(Layout, CanvasGroupsMultiplyAlphaAndCutOffDescendants) {
    SceneObject& outer = Rect("Outer", *canvas, 0, 0, 10, 10);
    CanvasGroup* og = outer.AddComponent<CanvasGroup>();
    og->alpha = 0.5f;
    og->interactable = false;
    SceneObject& mid = Rect("Mid", outer, 0, 0, 10, 10);
    CanvasGroup* mg = mid.AddComponent<CanvasGroup>();
    mg->alpha = 0.5f;
    mg->blocksRaycasts = false;
    SceneObject& leaf = Rect("Leaf", mid, 0, 0, 10, 10);
    SceneObject& fresh = Rect("Fresh", mid, 0, 0, 10, 10);
    CanvasGroup* fg = fresh.AddComponent<CanvasGroup>();
    fg->alpha = 0.8f;
    fg->ignoreParentGroups = true;

    auto expect = [](const SceneObject& o, float alpha, bool interactable, bool blocks) {
        const GroupState s = GroupStateOf(o);
        EXPECT_NEAR(s.alpha, alpha, 1e-6f) << o.name;
        EXPECT_EQ(s.interactable, interactable) << o.name;
        EXPECT_EQ(s.blocksRaycasts, blocks) << o.name;
    };
    expect(leaf, 0.25f, false, false);
    expect(fresh, 0.8f, true, true);
    // A disabled group counts for nothing.
    mg->SetEnabled(false);
    expect(leaf, 0.5f, false, true);
}

}  // namespace
