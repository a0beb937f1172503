// UI from scene data: a canvas with buttons whose clicks call operations by name, and the located
// errors of values out of range.
#include "ui/ui_fixture.h"

namespace {

// Loads UI from JSON scene text and checks both outcomes. One test loads a working canvas, taps
// its buttons through the fixture's input and follows the clicks into a slider, a label and a
// listener added in code. The other feeds in one bad component list at a time and compares the
// error text, then makes sure the failed loads left no objects in the world.
class UiScene : public UiTest {};

// The two onClick targets are written differently: "#Bar" names an object and leaves the component
// to the call ("Slider.SetValue"), while "#Label:Text" names the component itself, so its call is
// just "SetText". The 1.5 passed to the slider lies within its maxValue of 2.
const char* kHud = R"({ "name": "Test", "objects": [
  { "id": "HUD", "components": [
      { "type": "Canvas", "referenceResolution": [2000, 2000] },
      { "type": "RectTransform" } ],
    "children": [
      { "id": "Bar", "components": [ { "type": "RectTransform" }, { "type": "Slider", "maxValue": 2 } ] },
      { "id": "Label", "components": [
          { "type": "RectTransform" }, { "type": "Text", "text": "Ready", "fontSize": 40 } ] },
      { "id": "Play", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "anchoredPosition": [200, 200], "sizeDelta": [400, 160] },
          { "type": "Image", "color": "#ff0000", "fillAmount": 0.5 },
          { "type": "Button", "onClick": [
              { "target": "#Bar", "call": "Slider.SetValue", "arg": 1.5 },
              { "target": "#Label:Text", "call": "SetText", "arg": "Go" } ] } ] },
      { "id": "Proxy", "components": [
          { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
            "sizeDelta": [300, 300] },
          { "type": "Image" },
          { "type": "Button", "onClick": [ { "target": "#Play", "call": "Button.Click" } ] } ] } ] } ] })";

TEST_F(UiScene, AButtonFromSceneDataCallsOperationsWhenTapped) {
    LoadResult r = LoadSceneString(kHud);
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors);
    SceneObject* play = world.Find("HUD/Play");
    SceneObject* proxy = world.Find("HUD/Proxy");
    ASSERT_TRUE(play && proxy);
    Slider* bar = world.Find("HUD/Bar")->GetComponent<Slider>();
    Text* label = world.Find("HUD/Label")->GetComponent<Text>();
    EXPECT_EQ(label->fontSize, 40);
    EXPECT_EQ(play->GetComponent<Image>()->color, (Color{1, 0, 0, 1}));

    // Scene-data calls run before listeners added in code.
    float seen = -1;
    // The listener copies the slider's value at the moment it runs, so seen becomes 1.5 only if
    // SetValue has already been called. In the reverse order it would hold the slider's earlier
    // value.
    play->GetComponent<Button>()->AddListener([&] { seen = bar->value; });

    vec2 centre;
    ASSERT_TRUE(ScreenCenterOf(*play, centre));
    EXPECT_NEAR(centre.x, 200, 1e-3f);  // (200 + 400 / 2) units at half scale
    // The anchor is the bottom-left corner, so the centre is 200 + 160 / 2 = 280 units up, or 140
    // pixels at half scale. Screen y runs down from the top of 1000, which gives 860.
    EXPECT_NEAR(centre.y, 1000 - 140, 1e-3f);
    Tap(centre);
    EXPECT_FLOAT_EQ(bar->value, 1.5f);
    EXPECT_FLOAT_EQ(seen, 1.5f);
    EXPECT_EQ(label->text, "Go");

    // One button clicking another by name.
    bar->SetValue(0);
    // Slider and seen are both reset, or the results of the first tap would satisfy the checks
    // below. Proxy touches neither directly: 1.5 in both means that Button.Click ran Play's scene
    // calls and its code listener.
    seen = -1;
    ASSERT_TRUE(ScreenCenterOf(*proxy, centre));
    Tap(centre);
    EXPECT_FLOAT_EQ(bar->value, 1.5f);
    EXPECT_FLOAT_EQ(seen, 1.5f);
}

TEST_F(UiScene, OutOfRangeValuesAreLocatedLoadErrors) {
    struct Case {
        const char* component;
        const char* error;
    };
    const Case cases[] = {
        {R"({ "type": "Image", "fillAmount": 1.5 })",
         "/objects/0/components/0/fillAmount: expected a number from 0 to 1, got 1.5"},
        {R"({ "type": "Text", "fontSize": 0 })",
         "/objects/0/components/0/fontSize: expected a whole number above 0, got 0"},
        {R"({ "type": "Text", "fontSize": "big" })",
         "/objects/0/components/0/fontSize: expected an integer, got \"big\""},
        {R"({ "type": "Canvas", "referenceResolution": [0, 1080] })",
         "/objects/0/components/0/referenceResolution: expected a width and height above 0, got "
         "[0,1080]"},
        {R"({ "type": "Canvas", "matchWidthOrHeight": -1 })",
         "/objects/0/components/0/matchWidthOrHeight: expected a number from 0 to 1, got -1"},
        {R"({ "type": "CanvasGroup", "alpha": 2 })",
         "/objects/0/components/0/alpha: expected a number from 0 to 1, got 2"},
        {R"({ "type": "Scrollbar", "size": -0.5 })",
         "/objects/0/components/0/size: expected a number from 0 to 1, got -0.5"},
        {R"({ "type": "Slider" }, { "type": "Button", "onClick": [ { "target": "#A", "call": "Slider.SetValu", "arg": 1 } ] })",
         "/objects/0/components/1/onClick/0/call: 'Slider' has no operation 'SetValu'"},
    };
    const size_t before = world.objectCount();
    for (const Case& c : cases) {
        // The case text is pasted between the brackets of the components array, so it may hold
        // several components. The last case has two, which is why its error path says
        // components/1.
        LoadResult r = LoadSceneString(std::string(R"({ "name": "Test", "objects": [ { "id": "A", )"
                                                   R"("components": [ )") +
                                       c.component + " ] } ] }");
        EXPECT_FALSE(r.ok) << c.component;
        // ElementsAre with one entry also fails on a second error, so each bad value must be
        // reported exactly once.
        EXPECT_THAT(r.errors,
                    ::testing::ElementsAre(std::string("content/scenes/test.json: ") + c.error))
            << c.component;
    }
    // Compared after all the cases, so an object left behind by any failed load shows up here.
    EXPECT_EQ(world.objectCount(), before);
}

}  // namespace
