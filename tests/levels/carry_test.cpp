// The steps every carrying level shares: which touch controls a carrying ape keeps, the slow
// walk that follows two seconds later, and what a HUD with too few controls gets.
#include <gtest/gtest.h>

#include <string>

#include "game/character/character_controller.h"
#include "game/levels/carry_steps.h"
#include "game/ui/ui_manager.h"
#include "support/test_world.h"

namespace {

class CarryTest : public TestWorld {
  protected:
    // The HUD lists `controls` of the five controls Run, Stick, Jump, Action, Pour.
    void Load(int controls = 5) {
        static const char* kNames[] = {"Run", "Stick", "Jump", "Action", "Pour"};
        std::string list, objects;
        for (int i = 0; i < 5; ++i) {
            objects += std::string(R"(, {"id": ")") + kNames[i] + R"("})";
            if (i < controls)
                list += std::string(list.empty() ? "" : ", ") + "\"#" + kNames[i] + "\"";
        }
        const LoadResult r = LoadSceneString(R"({"name": "T", "objects": [
          {"id": "GameManager", "components": [{"type": "GameManager", "Player": "#Ape:Animator"}]},
          {"id": "Ape", "components": [{"type": "Animator"},
             {"type": "CharacterController", "m_WalkMovementSpeed": 6}]},
          {"id": "HUD", "components": [{"type": "UIManager", "Controls": [)" +
                                             list + "]}]}" + objects + "]}");
        ASSERT_TRUE(r.ok) << r.errors.front();
        Step();
    }
    // Found whether shown or not (a lookup by path sees active objects only).
    bool Shown(const std::string& name) {
        SceneObject* found = nullptr;
        world.ForEachObject([&](SceneObject& o) {
            if (!found && o.name == name) found = &o;
        });
        return found && found->activeSelf();
    }
    float WalkSpeed() {
        return world.Find("Ape")->GetComponent<CharacterController>()->m_WalkMovementSpeed;
    }
};

TEST_F(CarryTest, TheSetUpKeepsOnlyTheStickAndTheActionButtonWithOrWithoutTheRunStep) {
    Load();
    // Each set-up decides alone: every control is hidden first, run included.
    for (const bool hideEntry0 : {true, false}) {
        SCOPED_TRACE(hideEntry0 ? "with the run step" : "without it");
        carry::CarryControlSetUp(hideEntry0);
        EXPECT_FALSE(Shown("Run"));
        EXPECT_TRUE(Shown("Stick"));
        EXPECT_FALSE(Shown("Jump"));
        EXPECT_TRUE(Shown("Action"));
        EXPECT_FALSE(Shown("Pour"));
    }
}

TEST_F(CarryTest, TheApeSlowsToTwoMetresASecondTwoSecondsAfterTheCarryStarts) {
    Load();
    UIManager::Instance()->StartSequence(carry::CharcterSpeed());
    StepSeconds(1.9f);
    EXPECT_EQ(WalkSpeed(), 6);
    StepSeconds(0.2f);
    EXPECT_EQ(WalkSpeed(), 2);
}

TEST_F(CarryTest, AHudWithTooFewControlsShowsWhatItHasAndSaysWhatIsMissing) {
    Load(2);
    carry::CarryControlSetUp(true);
    EXPECT_TRUE(Shown("Stick"));
    EXPECT_FALSE(Shown("Run"));
    EXPECT_TRUE(log.Has("UIManager on 'HUD': Controls has no entry 3 (2 listed); skipped"));
}

}  // namespace
