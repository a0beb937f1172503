// The cargo levels played in process on the shipped content: the bot wins the containers, stone
// and cars levels through the touch controls (and each pays its reward), and a run in which the ape
// carries nothing loses to the clock.
#include <gtest/gtest.h>

#include <string>

#include "app/autoplay.h"
#include "game/levels/cargo_handlers.h"
#include "game/persistence/pref_keys.h"
#include "game/ui/ui_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "play_fixture.h"

namespace {

class Cargo : public PlayWorld {
  protected:
    Cargo() { Time::SetTimeScale(1); }
    // Plays until `line` is logged or `seconds` of game time pass.
    bool PlayUntilLogged(const std::string& line, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Step();
            if (log.Contains(line)) return true;
        }
        return false;
    }
    bool Shown(const char* path) {
        SceneObject* o = nullptr;
        world.ForEachObject([&](SceneObject& s) {
            if (!o && s.path() == path) o = &s;
        });
        return o && o->activeSelf();
    }
};

class CargoBot : public Cargo {
  protected:
    CargoBot() { world.AddSystem<AutoplayBot>(world); }
};

TEST_F(CargoBot, WinsEachCargoLevelByItsOwnObjectiveAndIsPaid) {
    struct Case {
        int level;
        int reward;
    };
    for (const Case c : {Case{7, 450}, Case{9, 550}, Case{10, 600}}) {
        const std::string name = "Level" + std::to_string(c.level);
        SCOPED_TRACE(name);
        const int cashBefore = GetPref(PrefKeys::kCash);
        ASSERT_TRUE(StartLevel(c.level));
        ASSERT_TRUE(PlayUntilLogged(name + " Activity Completed", 240)) << "the bot did not win";
        EXPECT_FALSE(log.Contains(name + " Activity Failed"));
        EXPECT_EQ(GetPref(PrefKeys::kCash) - cashBefore, c.reward);
        // The panel opens once the last drop-off's black-out is off the screen.
        for (int i = 0; i < 3 * 60 && !Shown("HUD/MissionCompletePanel"); ++i) Step();
        EXPECT_TRUE(Shown("HUD/MissionCompletePanel"));
    }
}

TEST_F(CargoBot, TheContainersAreThrownOntoTheBargeOneAtATime) {
    ASSERT_TRUE(StartLevel(7));
    ASSERT_TRUE(PlayUntilLogged("Level7 Activity Completed", 240));
    const auto* handler = world.Find("Level7/Handler")->GetComponent<Level7Handler>();
    EXPECT_EQ(handler->ContainersNo, 3);
    // Every container came down on the barge, off the quay and out of the water.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        SceneObject* container = nullptr;
        world.ForEachObject([&](SceneObject& o) {
            if (!container && o.name == "Container" + std::to_string(i)) container = &o;
        });
        ASSERT_TRUE(container);
        const vec3 at = container->transform().position();
        EXPECT_GT(at.z, 131);
        EXPECT_LT(at.z, 150);
        EXPECT_GT(at.y, 0.5f);
    }
}

TEST_F(Cargo, WithNothingCarriedTheClockRunsOutAndTheStoneLevelFails) {
    ASSERT_TRUE(StartLevel(9));
    ASSERT_TRUE(PlayUntilLogged("Level9 Activity Failed", 125));
    EXPECT_FALSE(log.Contains("Level9 Activity Completed"));
    EXPECT_TRUE(Shown("HUD/MissionFailedPanel"));
}

}  // namespace
