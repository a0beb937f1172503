// The main menu as a finger meets it: the 3D stand and the buttons buy Nerith once, an owner
// chooses her for free, and the chosen character and outfit are the ones that enter the city.
#include <gtest/gtest.h>

#include "game/persistence/pref_keys.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"
#include "play_fixture.h"

namespace {

class MenuPlay : public PlayWorld {
  protected:
    void OpenMenu() {
        SetPref("MenuTutorial", 1);  // the first-visit hint was seen
        ASSERT_TRUE(SceneManager::Current()->LoadScene("MainMenu", LoadSceneMode::Single));
        StepSeconds(0.5f);
    }
    void Press(vec2 at) {
        UiInput::Current()->PointerDown(at);
        Step();
        UiInput::Current()->PointerUp(at);
        Step();
    }
    // A button by its path, at its centre on screen.
    void Touch(const std::string& path) {
        SceneObject* o = world.Find(path);
        ASSERT_NE(o, nullptr) << path;
        const RectTransform::Rect r = o->GetComponent<RectTransform>()->ScreenRect();
        Press((r.min + r.max) * 0.5f);
    }
    // A 3D object, where the menu camera shows the point `lift` metres above it.
    void TouchInScene(const std::string& path, float lift) {
        SceneObject* o = world.Find(path);
        ASSERT_NE(o, nullptr) << path;
        const Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        const Application& app = world.application();
        const float w = static_cast<float>(app.screenWidth),
                    h = static_cast<float>(app.screenHeight);
        const glm::vec4 c = cam->ProjectionMatrix(w / h) * cam->ViewMatrix() *
                            glm::vec4(o->transform().position() + vec3{0, lift, 0}, 1);
        ASSERT_GT(c.w, 0);
        Press({(c.x / c.w * 0.5f + 0.5f) * w, (0.5f - c.y / c.w * 0.5f) * h});
    }
    bool Shown(const std::string& path) {
        SceneObject* o = world.Find(path);
        return o && o->activeInHierarchy();
    }
};

TEST_F(MenuPlay, NerithIsBoughtOnceThenChosenForFreeAndIsTheOneInTheCity) {
    SetPref(PrefKeys::kCash, 1000);
    OpenMenu();
    EXPECT_TRUE(Shown("Characters/Brakka"));
    // A tap on the locked statue on its stand asks to buy her.
    TouchInScene("NerithStand/Statue", 1.2f);
    ASSERT_TRUE(Shown("MenuCanvas/BuyPanel"));
    Touch("MenuCanvas/BuyPanel/ConfirmButton");
    EXPECT_EQ(GetPref(PrefKeys::kCash), 500);
    EXPECT_EQ(GetPref(PrefKeys::kNerith), 1);
    EXPECT_EQ(GetPref(PrefKeys::kCharacter), 1);
    EXPECT_TRUE(Shown("Characters/Nerith"));
    EXPECT_FALSE(Shown("Characters/Brakka"));

    // Back to Brakka, then Nerith again: chosen at once, nothing charged, no purchase panel.
    Touch("MenuCanvas/BrakkaButton");
    EXPECT_EQ(GetPref(PrefKeys::kCharacter), 0);
    Touch("MenuCanvas/NerithButton");
    EXPECT_FALSE(Shown("MenuCanvas/BuyPanel"));
    EXPECT_EQ(GetPref(PrefKeys::kCharacter), 1);
    EXPECT_EQ(GetPref(PrefKeys::kCash), 500);
    TouchInScene("NerithStand/Statue", 1.2f);  // the stand of an owner selects, never sells
    EXPECT_EQ(GetPref(PrefKeys::kCash), 500);
    EXPECT_TRUE(Shown("Characters/Nerith"));
    // Into her armour.
    Touch("MenuCanvas/OutfitButton");
    EXPECT_EQ(GetPref("Outfit"), 1);
    EXPECT_TRUE(Shown("Characters/Nerith/Model/Hips/Spine/Chest/Armour"));

    // The city is entered by the one chosen, in the outfit chosen.
    ASSERT_TRUE(StartLevel(0));
    SceneObject& ape = player();
    const SceneObject* skull = world.Find(ape.path() + "/Model/Hips/Spine/Chest/Neck/Head/Skull");
    ASSERT_NE(skull, nullptr);
    const Renderer* r = skull->GetComponent<Renderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_GT(r->materialCount(), 0u);
    EXPECT_EQ(r->DrawnMaterial(0)->name, "materials/nerith_fur.material.json");
    EXPECT_TRUE(Shown(ape.path() + "/Model/Hips/Spine/Chest/Armour"));
    EXPECT_TRUE(Shown(ape.path() + "/Model/Hips/Spine/Chest/Neck/Head/Helmet"));
}

TEST_F(MenuPlay, RoarShakesTheMenuView) {
    OpenMenu();
    const Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const vec3 still = cam->transform().position();
    Touch("MenuCanvas/ShakeButton");
    float moved = 0;
    for (int i = 0; i < 20; ++i) {
        Step();
        moved = std::max(moved, glm::length(cam->transform().position() - still));
    }
    EXPECT_GT(moved, 0.05f);
    StepSeconds(2);
    EXPECT_LT(glm::length(cam->transform().position() - still), 1e-3f);
}

}  // namespace
