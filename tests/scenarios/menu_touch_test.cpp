// Touch on the main menu's 3D stand, through the pointer: the ray from the menu camera finds the
// buy area, the purchase panel opens, and once bought the select area picks the character. UI in
// front of the stand takes the touch instead.
#include <gtest/gtest.h>

#include "game/persistence/pref_keys.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"
#include "play_fixture.h"

namespace {

class MenuTouch : public PlayWorld {
  protected:
    void OpenMenu() {
        ASSERT_TRUE(SceneManager::Current()->LoadScene("MainMenu", LoadSceneMode::Single));
        StepSeconds(0.5f);
        // The first visit's tutorial sits over everything; the player closes it first.
        if (SceneObject* close = world.Find("MenuCanvas/Tutorial/CloseButton")) TapUi(*close);
    }
    void TapAt(vec2 p) {
        UiInput::Current()->PointerDown(p);
        Step();
        UiInput::Current()->PointerUp(p);
        Step();
    }
    void TapUi(SceneObject& o) {
        vec2 p;
        ASSERT_TRUE(ScreenCenterOf(o, p));
        TapAt(p);
    }
    // Where the centre of a stand area's box shows on the screen.
    vec2 ScreenPointOf(const std::string& path) {
        SceneObject* area = world.Find(path);
        EXPECT_NE(area, nullptr) << path;
        Camera* camera = Camera::main();
        EXPECT_NE(camera, nullptr);
        vec2 p{0};
        if (!area || !camera) return p;
        const Application& app = world.application();
        EXPECT_TRUE(camera->WorldToScreenPoint(
            area->transform().position(),
            {static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight)}, p));
        return p;
    }
    bool Active(const std::string& path) {
        SceneObject* o = world.Find(path);
        return o && o->activeInHierarchy();
    }
};

TEST_F(MenuTouch, TappingTheBuyAreaOpensThePurchaseAndTheBoughtCharacterIsSelectedByItsArea) {
    SetPref(PrefKeys::kCash, 600);
    OpenMenu();
    const vec2 stand = ScreenPointOf("NerithStand/BuyArea");
    ASSERT_EQ(UiInput::Current()->HitTest(stand), nullptr) << "the menu's UI covers the stand";
    EXPECT_FALSE(Active("MenuCanvas/BuyPanel"));

    TapAt(stand);
    ASSERT_TRUE(Active("MenuCanvas/BuyPanel")) << "the tap on the buy area did not open it";

    SceneObject* confirm = world.Find("MenuCanvas/BuyPanel/ConfirmButton");
    ASSERT_NE(confirm, nullptr);
    TapUi(*confirm);
    EXPECT_EQ(GetPref(PrefKeys::kNerith), 1);
    EXPECT_EQ(GetPref(PrefKeys::kCash), 100);
    EXPECT_FALSE(Active("NerithStand/BuyArea"));

    // Bought: the same spot now selects the character, and the purchase never opens again.
    SetPref(PrefKeys::kCharacter, 0);
    TapAt(ScreenPointOf("NerithStand/SelectArea"));
    EXPECT_EQ(GetPref(PrefKeys::kCharacter), 1);
    EXPECT_FALSE(Active("MenuCanvas/BuyPanel"));
}

TEST_F(MenuTouch, UiInFrontOfTheStandTakesTheTouch) {
    SetPref(PrefKeys::kCash, 0);
    OpenMenu();
    const vec2 stand = ScreenPointOf("NerithStand/BuyArea");
    // A panel over the stand: the not-enough-cash message, shown as the failed purchase shows it.
    SceneObject* message = nullptr;
    world.ForEachObject([&](SceneObject& o) {
        if (o.path() == "MenuCanvas/NotEnoughCash") message = &o;
    });
    ASSERT_NE(message, nullptr);
    message->SetActive(true);
    Step();
    ASSERT_NE(UiInput::Current()->HitTest(stand), nullptr) << "the panel does not cover the stand";
    TapAt(stand);
    EXPECT_FALSE(Active("MenuCanvas/BuyPanel"));
}

}  // namespace
