// Every level of the game played by the bot, in process: each is won by its own objective; and the
// whole game from a fresh install, the splash, the menu, the level selection and then "next" after
// each mission-complete panel, with the cash of each reward, the unlocked level at the end, and a
// restart of the program that keeps it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/game_app.h"
#include "game/core/activity.h"
#include "game/persistence/data_manager.h"
#include "game/persistence/pref_keys.h"
#include "game/persistence/save_load_data.h"
#include "platform/core/time.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/preference_store.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"
#include "play_fixture.h"
#include "run_binary.h"

namespace {

// The levels the bot wins today, in level order.
constexpr std::initializer_list<int> kWinnable = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// Levels still being built: they have their card and their activity, but not yet the handler and
// scene data that make them winnable. When one lands, move it up into kWinnable; nothing else
// needs to change.
constexpr std::initializer_list<int> kPending = {};

constexpr float kLevelSeconds = 900;  // game time the bot has for one level

std::string Level(int n) {
    return "Level" + std::to_string(n);
}

class EveryLevel : public PlayWorld {
  protected:
    EveryLevel() {
        world.AddSystem<AutoplayBot>(world);
        log.silence = true;
    }
    // Plays until the line is logged; checks every few frames, the log of a long run is long.
    bool PlayUntilLogged(const std::string& line, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            Step();
            if (frame % 15 == 0 && log.Contains(line)) return true;
        }
        return log.Contains(line);
    }
    std::string LastLines(size_t n) const {
        const auto& lines = log.lines();
        std::string out;
        for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i)
            out += lines[i].text + "\n";
        return out;
    }
};

TEST_F(EveryLevel, TheLevelListsCoverEveryCardOnce) {
    ASSERT_TRUE(SceneManager::Current()->LoadScene("LevelSelection", LoadSceneMode::Single));
    StepSeconds(0.3f);
    std::set<int> all(std::begin(kWinnable), std::end(kWinnable));
    for (int n : kPending) EXPECT_TRUE(all.insert(n).second) << n << " is listed twice";
    EXPECT_EQ(all.size(), std::size(kWinnable) + std::size(kPending));
    const int total = GetPref(PrefKeys::kTotalLevels);
    ASSERT_EQ(static_cast<int>(all.size()), total) << "a card no list names, or a list too long";
    EXPECT_EQ(*all.rbegin(), total - 1);
}

TEST_F(EveryLevel, PendingLevelsAreNotYetPlayedByTheseScenarios) {
    std::string pending;
    for (int n : kPending) pending += " " + std::to_string(n);
    if (!pending.empty()) GTEST_SKIP() << "levels still being built:" << pending;
}

TEST_F(EveryLevel, TheBotWinsEachLevelByItsOwnObjective) {
    for (int level : kWinnable) {
        SCOPED_TRACE(Level(level));
        // Each level as `brakka --level N --autoplay` plays it, from the run's default seed: the
        // stream level's wandering ring, for one, draws from the generator.
        world.random().Seed(1);
        ASSERT_TRUE(StartLevel(level));
        const float before = Time::time();
        const bool won = PlayUntilLogged(Level(level) + " Activity Completed", kLevelSeconds);
        EXPECT_TRUE(won) << "not won in " << kLevelSeconds << " s; the log ends:\n"
                         << LastLines(15);
        if (won)
            std::printf("%s won by the bot in %.0f s of game time\n", Level(level).c_str(),
                        Time::time() - before);
    }
}

// Every mission clock is the HUD's one countdown panel reading minutes and seconds: no level
// counts in bare seconds on a label of its own.
TEST_F(EveryLevel, EveryMissionClockReadsMinutesAndSecondsOnTheHudPanel) {
    struct Case {
        int level;
        int seconds;  // the clock's length
    };
    for (const Case c : {Case{0, 420}, Case{3, 180}, Case{6, 150}, Case{7, 240}, Case{8, 240},
                         Case{9, 120}, Case{10, 180}}) {
        SCOPED_TRACE(Level(c.level));
        ASSERT_TRUE(StartLevel(c.level));
        StepSeconds(2);
        SceneObject* panel = world.Find("HUD/Countdown");
        ASSERT_TRUE(panel && panel->activeInHierarchy());
        SceneObject* label = world.Find("HUD/Countdown/TimeText");
        ASSERT_TRUE(label && label->GetComponent<Text>());
        const std::string shown = label->GetComponent<Text>()->text;
        int minutes = -1, seconds = -1;
        ASSERT_EQ(std::sscanf(shown.c_str(), "%2d:%2d", &minutes, &seconds), 2) << shown;
        EXPECT_EQ(shown.size(), 5u) << shown;
        const int left = minutes * 60 + seconds;
        EXPECT_LE(left, c.seconds) << shown;
        EXPECT_GE(left, c.seconds - 6) << shown;
    }
}

// A level's reward aimed at the gameplay scene's own DataManager reaches nothing (that copy gives
// way to the keeper from an earlier scene); the relay reaches the keeper.
TEST(GameplayContent, LevelRewardsReachTheGameDataThroughTheRelay) {
    std::ifstream file(DefaultContentDir() + "/scenes/gameplay.json");
    std::stringstream text;
    text << file.rdbuf();
    ASSERT_FALSE(text.str().empty());
    EXPECT_EQ(text.str().find("\"DataManager."), std::string::npos)
        << "a scene event calls the gameplay scene's DataManager; use GameDataRelay";
}

// The whole game from a fresh data folder, tapped through as a player would.
class WholeGame : public EveryLevel {
  protected:
    bool Tap(const std::string& path, float withinSeconds = 15) {
        for (int frame = 0; frame < static_cast<int>(withinSeconds * 60); ++frame) {
            SceneObject* o = world.Find(path);
            vec2 at{0};
            // A finger that misses (a fade still over the panel) tries again, as a player does.
            if (o && o->activeInHierarchy() && ScreenCenterOf(*o, at) &&
                UiInput::Current()->ReceiverAt(at) == o) {
                UiInput::Current()->PointerDown(at);
                Step();
                UiInput::Current()->PointerUp(at);
                Step();
                return true;
            }
            Step();
        }
        return false;
    }
    bool Shown(const std::string& path) {
        SceneObject* o = world.Find(path);
        return o && o->activeInHierarchy();
    }
};

TEST_F(WholeGame, FromTheSplashThroughEveryWinnableLevelByNextAndKeptAfterARestart) {
    // Levels are played in order through "next": the run goes as far as the winnable levels do
    // without a gap.
    int last = -1;
    while (std::count(std::begin(kWinnable), std::end(kWinnable), last + 1)) ++last;
    ASSERT_GE(last, 0);

    ASSERT_TRUE(SceneManager::Current()->LoadScene(0, LoadSceneMode::Single));
    ASSERT_TRUE(PlayUntilLogged("Loaded scene 'MainMenu' (single)", 12)) << LastLines(10);
    EXPECT_EQ(GetPref(PrefKeys::kCash), 0) << "a fresh install starts with no cash";
    StepSeconds(1);
    ASSERT_TRUE(Tap("MenuCanvas/Tutorial/CloseButton")) << "the first-visit hint";
    ASSERT_TRUE(Tap("MenuCanvas/PlayButton"));
    ASSERT_TRUE(PlayUntilLogged("Loaded scene 'LevelSelection' (single)", 5));
    StepSeconds(0.5f);
    ASSERT_TRUE(Tap("LevelCanvas/Levels/Viewport/Content/Level0"));

    int cash = 0;
    for (int level = 0; level <= last; ++level) {
        SCOPED_TRACE(Level(level));
        ASSERT_TRUE(PlayUntilLogged(Level(level) + " Activity Start", 20)) << LastLines(15);
        EXPECT_EQ(GetPref(PrefKeys::kActivity), level);
        const Activity* activity = currentActivity();
        ASSERT_NE(activity, nullptr);
        const int reward = activity->Cash;
        EXPECT_GT(reward, 0) << "every level pays";
        ASSERT_TRUE(PlayUntilLogged(Level(level) + " Activity Completed", kLevelSeconds))
            << LastLines(15);
        // The panel shows the reward; the cash and the game data hold it.
        for (int frame = 0; frame < 20 * 60 && !Shown("HUD/MissionCompletePanel"); ++frame) Step();
        ASSERT_TRUE(Shown("HUD/MissionCompletePanel"));
        StepSeconds(1);
        cash += reward;
        EXPECT_EQ(world.Find("HUD/MissionCompletePanel/Reward")->GetComponent<Text>()->text,
                  "X" + std::to_string(reward));
        EXPECT_EQ(GetPref(PrefKeys::kCash), cash);
        if (DataManager* data = DataManager::GetInstance()) {
            EXPECT_EQ(data->GetCoins(), cash);
        }
        EXPECT_EQ(GetPref(PrefKeys::kUnlockLevel), level + 1);
        if (level < last) {
            ASSERT_TRUE(Tap("HUD/MissionCompletePanel/NextButton"));
        }
    }
    EXPECT_EQ(GetPref(PrefKeys::kUnlockLevel), last + 1);

    // The program ends and starts again on the same data folder.
    const std::string data = dataDir.path();
    worldPtr.reset();
    const RunResult again = RunBrakka(
        {"--headless", "--scene", "LevelSelection", "--seconds", "1", "--data-dir", data});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_TRUE(again.Contains("UnlockLevel: " + std::to_string(last + 1))) << again.output;
    PreferenceStore stored(data + "/" + PreferenceStore::kFileName);
    EXPECT_EQ(stored.GetInt(PrefKeys::kCash), cash);
    EXPECT_EQ(stored.GetInt(PrefKeys::kUnlockLevel), last + 1);
    std::ifstream file(data + "/" + std::string(SaveLoadData::fileName), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::string error;
    const auto saved = SaveLoadData::Decode(bytes.str(), &error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->m_PlayerData.PlayerCoins, cash);
    std::printf("the whole game: levels 0 to %d won through next, %d cash kept after a restart\n",
                last, cash);
}

}  // namespace
