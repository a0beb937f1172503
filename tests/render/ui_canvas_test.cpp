// The drawn UI, read back from offscreen frames: shipped menus and the HUD show their widgets
// where the layout puts them, touch controls react to the pointer, and the canvas draws fill,
// sort order, groups and scroll clipping as the UI layer computes them.
#include "game/persistence/pref_keys.h"
#include "overlay_fixture.h"
#include "platform/render/material.h"
#include "platform/scene/scene_manager.h"

namespace {

class UiCanvas : public OverlayWorld {
  protected:
    void LoadShipped(const std::string& scene) {
        ASSERT_TRUE(SceneManager::Current()->LoadScene(scene, LoadSceneMode::Single)) << scene;
        StepSeconds(1.5f);
    }
};

struct WidgetColour {
    const char* path;
    unsigned rgb;
};

TEST_F(UiCanvas, ShippedMenusShowTheirWidgetsWhereTheLayoutPutsThem) {
    struct Case {
        const char* scene;
        const char* label;  // a text label drawn light on its button
        std::vector<WidgetColour> widgets;
    };
    const Case cases[] = {
        {"MainMenu",
         "MenuCanvas/PlayButton/Label",
         {{"MenuCanvas/PlayButton", 0x3aa55a},
          {"MenuCanvas/NerithButton", 0xa53a8a},
          {"MenuCanvas/ShakeButton", 0xa5763a}}},
        {"LevelSelection", "LevelCanvas/BackButton/Label", {{"LevelCanvas/BackButton", 0x444444}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        LoadShipped(c.scene);
        Shot(c.scene);
        for (const WidgetColour& w : c.widgets)
            EXPECT_LT(Distance(NearCorner(w.path), Hex(w.rgb)), 0.06f) << w.path;
        // The label's rect has both its letters (near white) and the button behind them.
        const RectTransform::Rect label = RectOf(c.label);
        const int area = static_cast<int>(label.size().x * label.size().y);
        const int light = CountNear(label, Color::White(), 0.3f);
        EXPECT_GT(light, 30) << c.label << ": no letters drawn";
        EXPECT_LT(light, area / 2) << c.label << ": a block, not letters";
    }
    // The title is the menu's largest text: plenty of its orange inside its rect.
    LoadShipped("MainMenu");
    Shot("MainMenu");
    EXPECT_GT(CountNear(RectOf("MenuCanvas/Title"), Hex(0xffb030)), 500);

    // A menu button darkens while it is held, and lets go when the pointer is lifted elsewhere.
    UiInput& ui = *UiInput::Current();
    const Color roar = NearCorner("MenuCanvas/ShakeButton");
    ui.PointerDown(RectOf("MenuCanvas/ShakeButton").center());
    Shot("menu_roar_held");
    const Color held = NearCorner("MenuCanvas/ShakeButton");
    EXPECT_LT(held.r + held.g + held.b, 0.8f * (roar.r + roar.g + roar.b));
    ui.PointerUp(vec2(2, kHeight - 2));
    Shot("MainMenu");
    EXPECT_LT(Distance(NearCorner("MenuCanvas/ShakeButton"), roar), 0.02f);
}

TEST_F(UiCanvas, TheMenusSettingsPanelOpensOverTheMenuWithItsSlidersAndTitle) {
    LoadShipped("MainMenu");
    UiInput& ui = *UiInput::Current();
    auto tap = [&](const std::string& path) {
        ui.PointerDown(RectOf(path).center());
        ui.PointerUp(RectOf(path).center());
        StepSeconds(0.5f);
    };
    if (SceneObject* hint = world.Find("MenuCanvas/Tutorial"); hint && hint->activeInHierarchy())
        tap("MenuCanvas/Tutorial/CloseButton");
    tap("MenuCanvas/SettingsButton");
    SceneObject* window = world.Find("MenuCanvas/Settings/Window");
    ASSERT_TRUE(window && window->activeInHierarchy());
    Shot("settings_panel");
    const std::string card = "MenuCanvas/Settings/Window/Card";
    EXPECT_GT(CountNear(RectOf(card + "/Title"), Hex(0xffb030)), 100) << "the title is drawn";
    // Each bar's gold starts at its track's left end; sound and music are full by default.
    struct Row {
        const char* name;
        bool full;
    };
    for (Row row : {Row{"Sound", true}, Row{"Music", true}, Row{"Camera", false}}) {
        SCOPED_TRACE(row.name);
        const std::string bar = card + "/" + row.name + "/Track/Bar";
        EXPECT_LT(Distance(NearCorner(bar, {0.05f, 0.5f}), Hex(0xe0b040)), 0.1f);
        EXPECT_EQ(Distance(NearCorner(bar, {0.95f, 0.5f}), Hex(0xe0b040)) < 0.1f, row.full);
    }
    // The menu under it is dimmed by the window's shade.
    const Color play = NearCorner("MenuCanvas/PlayButton");
    EXPECT_LT(play.r + play.g + play.b, Hex(0x3aa55a).r + Hex(0x3aa55a).g + Hex(0x3aa55a).b - 0.2f);
}

TEST_F(UiCanvas, GameplayShowsTheHudAndItsTouchControlsAnswerThePointer) {
    SetPref(PrefKeys::kActivity, 0);
    ASSERT_TRUE(SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single));
    for (int i = 0; i < 600 && !log.Contains("Level0 Activity Start"); ++i) Step();
    ASSERT_TRUE(log.Contains("Level0 Activity Start"));
    StepSeconds(2.5f);  // the screen has faded in and the intro cutscene is on: skip it
    UiInput::Current()->PointerDown(RectOf("HUD/CutsceneSkip").center());
    UiInput::Current()->PointerUp(RectOf("HUD/CutsceneSkip").center());
    StepSeconds(5.5f);  // its last moment, the focus shot on the first tower, the controls' fade
    const Bitmap& hud = Shot("gameplay_hud");

    // Not blank: the 3D scene under the HUD has many colours.
    int distinct = 0;
    Color last = hud.At(0, 0);
    for (int y = 0; y < kHeight; y += 9)
        for (int x = 0; x < kWidth; x += 9)
            if (Distance(hud.At(x, y), last) > 0.05f) ++distinct, last = hud.At(x, y);
    EXPECT_GT(distinct, 200);

    const Color jump = NearCorner("HUD/Controls/JumpButton");
    EXPECT_LT(Distance(jump, Hex(0x3a6ea5)), 0.06f);
    EXPECT_LT(Distance(NearCorner("HUD/Controls/AttackButton"), Hex(0xa53a3a)), 0.06f);
    EXPECT_LT(
        Distance(NearCorner("HUD/Indicators/BrakkaHealth/Fill", {0.05f, 0.5f}), Hex(0xd94040)),
        0.06f);

    // Held under the pointer, the button goes darker; the stick's knob follows the drag.
    UiInput& ui = *UiInput::Current();
    ui.PointerDown(RectOf("HUD/Controls/JumpButton").center());
    Step();
    Shot("gameplay_jump_held");
    const Color held = NearCorner("HUD/Controls/JumpButton");
    EXPECT_LT(held.r + held.g + held.b, 0.8f * (jump.r + jump.g + jump.b));
    ui.PointerUp(RectOf("HUD/Controls/JumpButton").center());
    Step();

    const RectTransform::Rect stick = RectOf("HUD/Controls/Joystick");
    const vec2 rest = RectOf("HUD/Controls/Joystick/Knob").center();
    ui.PointerDown(stick.center());
    ui.PointerMove(stick.center() + vec2(stick.size().x, 0));
    Step();
    const RectTransform::Rect knob = RectOf("HUD/Controls/Joystick/Knob");
    EXPECT_GT(knob.center().x, rest.x + stick.size().x * 0.3f);
    Shot("gameplay_stick_right");
    // The knob is drawn at its new place: brighter than the bare stick at its centre.
    const Color onKnob =
        frame.At(static_cast<int>(knob.center().x), static_cast<int>(knob.center().y));
    const Color bare = frame.At(static_cast<int>(stick.min.x + stick.size().x * 0.15f),
                                static_cast<int>(stick.center().y));
    EXPECT_GT(onKnob.r + onKnob.g + onKnob.b, bare.r + bare.g + bare.b + 0.1f);
    ui.PointerUp(stick.center());
    Step();
}

TEST_F(UiCanvas, FillSortOrderGroupsAndScrollClipAreDrawnAsLaidOut) {
    // Two canvases listed high order first; a half-filled bar; a faded group; a scroll view whose
    // content sticks out to the right.
    LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [
      { "id": "Top", "components": [ { "type": "Canvas", "sortingOrder": 5,
          "referenceResolution": [960, 540] }, { "type": "RectTransform" } ],
        "children": [ { "id": "Cover", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "anchoredPosition": [0, 0], "sizeDelta": [200, 100] },
          { "type": "Image", "color": "#ff0000" } ] } ] },
      { "id": "Bottom", "components": [ { "type": "Canvas", "sortingOrder": 0,
          "referenceResolution": [960, 540] }, { "type": "RectTransform" } ],
        "children": [
          { "id": "Back", "components": [ { "type": "RectTransform", "anchorMin": [0, 0],
              "anchorMax": [1, 1], "sizeDelta": [0, 0] }, { "type": "Image", "color": "#000000" } ] },
          { "id": "Under", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
              "anchoredPosition": [0, 0], "sizeDelta": [400, 100] },
            { "type": "Image", "color": "#0000ff" } ] },
          { "id": "Bar", "components": [
            { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
              "anchoredPosition": [0, 0], "sizeDelta": [400, 50] },
            { "type": "Image", "color": "#00ff00", "fillAmount": 0.5 } ] },
          { "id": "Faded", "components": [
            { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
              "anchoredPosition": [0, 0], "sizeDelta": [100, 100] },
            { "type": "CanvasGroup", "alpha": 0.5 } ],
            "children": [ { "id": "White", "components": [ { "type": "RectTransform",
                "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
              { "type": "Image", "color": "#ffffff" } ] } ] },
          { "id": "View", "components": [
            { "type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
              "sizeDelta": [100, 100] }, { "type": "ScrollRect" } ],
            "children": [ { "id": "Content", "components": [ { "type": "RectTransform",
                "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
                "sizeDelta": [300, 0] },
              { "type": "Image", "color": "#ffff00" } ] } ] } ] } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    Shot("canvas_facts");
    struct Fact {
        const char* what;
        int x, y;
        unsigned rgb;
    };
    const Fact facts[] = {
        {"the higher canvas covers the lower", 100, 490, 0xff0000},
        {"the lower canvas shows beside it", 300, 490, 0x0000ff},
        {"the filled half of the bar", 100, 25, 0x00ff00},
        {"the empty half of the bar", 300, 25, 0x000000},
        {"the group's half alpha", 910, 50, 0x808080},
        {"scroll content inside its view", 450, 270, 0xffff00},
        {"scroll content clipped outside its view", 600, 270, 0x000000},
    };
    for (const Fact& f : facts)
        EXPECT_LT(Distance(frame.At(f.x, f.y), Hex(f.rgb)), 0.08f) << f.what;

    // A window of half the size in points over the same pixels (a high-density screen): the
    // layout shrinks with the points and the drawing stretches it back over the pixels.
    world.application().screenWidth = kWidth / 2;
    world.application().screenHeight = kHeight / 2;
    Shot("canvas_facts_dense");
    for (const Fact& f : facts)
        EXPECT_LT(Distance(frame.At(f.x, f.y), Hex(f.rgb)), 0.08f) << "dense: " << f.what;
}

TEST_F(UiCanvas, AMissingFontIsLoggedAndTheRestStillDraws) {
    UiOverlay& second = AddUiOverlay(world, *render, "/nonexistent/font.ttf");
    LoadShipped("MainMenu");
    Shot("menu_without_font");
    EXPECT_TRUE(log.Contains("/nonexistent/font.ttf: the UI font cannot be read"));
    EXPECT_FALSE(second.font().loaded());
    EXPECT_LT(Distance(NearCorner("MenuCanvas/PlayButton", {0.5f, 0.5f}), Hex(0x3aa55a)), 0.06f)
        << "no letters over the button's middle";
}

TEST_F(UiCanvas, SpritesDrawTheirPictureAndAMissingOneIsAPlainRectangle) {
    TempDir content;
    Bitmap picture;
    picture.width = picture.height = 4;
    picture.rgba.assign(4 * 4 * 4, 0);
    for (int i = 0; i < 16; ++i) picture.rgba[i * 4] = 255, picture.rgba[i * 4 + 3] = 255;
    std::string error;
    ASSERT_TRUE(WritePng(picture, content / "sprites/red.png", error)) << error;
    Materials::SetContentRoot(content.path());
    LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [
      { "id": "Ui", "components": [ { "type": "Canvas", "referenceResolution": [960, 540] },
          { "type": "RectTransform" } ],
        "children": [
          { "id": "Red", "components": [ { "type": "RectTransform", "anchoredPosition": [-200, 0],
              "sizeDelta": [100, 100] },
            { "type": "Image", "sprite": "sprites/red.png", "color": "#ffffff" } ] },
          { "id": "Lost", "components": [ { "type": "RectTransform", "anchoredPosition": [200, 0],
              "sizeDelta": [100, 100] },
            { "type": "Image", "sprite": "sprites/none.png", "color": "#00ff00" } ] } ] } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    Shot("sprites");
    Materials::SetContentRoot(DefaultContentDir());
    EXPECT_LT(Distance(NearCorner("Ui/Red", {0.5f, 0.5f}), Hex(0xff0000)), 0.06f);
    EXPECT_LT(Distance(NearCorner("Ui/Lost", {0.5f, 0.5f}), Hex(0x00ff00)), 0.06f);
    EXPECT_TRUE(log.Contains("UI sprite 'sprites/none.png' drawn as a plain rectangle"));
}

}  // namespace
