// What is drawn over what: a canvas's layer decides before its sorting order, a nested canvas
// that overrides sorting leaves its parent's tree for its own layer, and an open panel takes every
// touch on the screen. Drawing and hit-testing agree.
#include "platform/ui/canvas_walk.h"
#include "ui/ui_fixture.h"

using ::testing::ElementsAre;

namespace {

class Layers : public UiTest {
  protected:
    // The names of the visited objects in draw order.
    std::vector<std::string> DrawOrder() {
        struct Names : CanvasVisitor {
            std::vector<std::string> names;
            void Visit(const SceneObject& o, const RectTransform::Rect&, const RectTransform::Rect&,
                       float, float) override {
                names.push_back(o.name);
            }
        } names;
        CanvasWalk walk;
        walk.Run(world, names);
        return names.names;
    }
};

TEST_F(Layers, TheLayerDecidesBeforeTheSortingOrderAndANestedPanelLeavesItsParent) {
    // The HUD holds its controls, a pause panel and a fader in one tree, as the gameplay scene
    // does; the level's own buttons come in later on a canvas of their own.
    canvas->name = "HUD";
    ImageAt("Stick", *canvas, 0, 800, 200, 200);
    SceneObject& panel = ImageAt("Panel", *canvas, 100, 100, 800, 800);
    Canvas* pc = panel.AddComponent<Canvas>();
    pc->overrideSorting = true;
    pc->layer = UiLayer::Panels;
    ButtonAt("Resume", panel, 300, 300, 200, 100);
    SceneObject& fader = ImageAt("Fader", *canvas, 0, 0, 1000, 1000);
    Canvas* fc = fader.AddComponent<Canvas>();
    fc->overrideSorting = true;
    fc->layer = UiLayer::Fader;
    fader.GetComponent<Image>()->raycastTarget = false;
    SceneObject& level = MakeCanvas("Level", 99);  // a high order does not lift it over panels
    level.GetComponent<Canvas>()->layer = UiLayer::Environment;
    ButtonAt("Pause", level, 850, 0, 150, 150);

    EXPECT_THAT(DrawOrder(),
                ElementsAre("HUD", "Stick", "Level", "Pause", "Panel", "Resume", "Fader"));
    // Drawn on top, so touched first: the panel's button works, and the panel takes touches
    // where it has nothing, even over the level's pause button and outside its own rect.
    Tap({400, 440});
    EXPECT_THAT(clicks, ElementsAre("Resume"));
    EXPECT_EQ(HitName({900, 50}), "Panel");
    EXPECT_EQ(HitName({50, 900}), "Panel");
    Tap({900, 50});
    EXPECT_THAT(clicks, ElementsAre("Resume"));

    // Closed, it takes nothing, and what lies under it is reachable again.
    panel.SetActive(false);
    Tap({900, 50});
    EXPECT_THAT(clicks, ElementsAre("Resume", "Pause"));
    EXPECT_EQ(HitName({50, 900}), "Stick");
    EXPECT_THAT(DrawOrder(), ElementsAre("HUD", "Stick", "Level", "Pause", "Fader"));

    // A fader that blocks takes the touch with its own picture.
    fader.GetComponent<Image>()->raycastTarget = true;
    EXPECT_EQ(HitName({900, 50}), "Fader");
}

}  // namespace
