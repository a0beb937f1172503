// A steady game allocates nothing: level 0 played headless by the bot, as `brakka --headless
// --level 0 --autoplay` plays it, with every heap allocation of the frames after its first ten
// seconds counted up to and past the mission-complete panel (whose frame saves the game).
//
// The count comes from the global operator new, which this test program replaces (the counter the
// benchmarks use); the sanitizer build keeps its own, so the test is skipped there. What Bullet,
// Detour and SQLite allocate through malloc is not counted.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "game/persistence/pref_keys.h"
#include "game/types.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "support/allocation_counter.h"
#include "support/game_world.h"

namespace {

constexpr float kStep = 1.0f / 60;

TEST(SteadyFrames, LevelZeroAllocatesNothingAfterItsFirstTenSecondsThroughItsWin) {
    if constexpr (!kCountsAllocations)
        GTEST_SKIP() << "the sanitizer build counts allocations its own way";
    Log::SetLevel(LogLevel::Warn);
    RegisterAllTypes();
    std::string folder;
    auto world = MakeGameWorld(/*autoplay=*/true, /*headless=*/true, &folder);
    SetPref(PrefKeys::kActivity, 0);
    ASSERT_TRUE(SceneManager::Current()->LoadScene("Gameplay", LoadSceneMode::Single));
    for (int i = 0; i < 600; ++i) world->Frame(kStep);  // ten seconds: the city is in, level 0 on

    auto won = [&] {
        const SceneObject* panel = world->Find("HUD/MissionCompletePanel");
        return panel && panel->activeInHierarchy();
    };
    ASSERT_FALSE(won()) << "level 0 is over before the count starts";
    long total = 0, worst = 0, frames = 0, framesAfterWin = 0;
    int worstFrame = -1;
    // Four minutes of game time: the bot wins in about three; a few seconds past the panel.
    for (int f = 0; f < 240 * 60 && framesAfterWin < 300; ++f, ++frames) {
        const long before = gAllocations.load(std::memory_order_relaxed);
        world->Frame(kStep);
        const long made = gAllocations.load(std::memory_order_relaxed) - before;
        total += made;
        if (made > worst) {
            worst = made;
            worstFrame = f;
        }
        if (won()) ++framesAfterWin;
    }
    EXPECT_GT(framesAfterWin, 0) << "the bot did not win level 0 in " << frames << " frames";
    EXPECT_EQ(total, 0) << "in " << frames << " frames; the most (" << worst << ") in frame "
                        << worstFrame << " after the first ten seconds";
    world.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
