// SIGKILL at random moments of real headless runs: the bot plays the level the progress has
// reached, so runs complete levels, earn cash and unlock the next. After every kill the preference
// store passes SQLite's integrity check, the game-data file is a whole file, nothing stored goes
// back and no temporary file piles up; a run that ends on its own has stored what it reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <string>

#include "game/persistence/pref_keys.h"
#include "game/persistence/save_load_data.h"
#include "platform/core/files.h"
#include "platform/storage/preference_store.h"
#include "scenarios/run_binary.h"
#include "support/sqlite_check.h"
#include "support/test_world.h"

namespace {
namespace fs = std::filesystem;

struct Progress {
    int cash = 0, unlock = 0, coins = 0;
};

TEST(KillGame, BotRunsKilledAtRandomMomentsLoseNoProgress) {
    TempDir dir;
    const std::string prefsPath = dir / PreferenceStore::kFileName;
    const std::string dataPath = dir / "Quillmoor.Data";
    std::mt19937 rng(1414);
    Progress last;
    int runs = 0, kills = 0, completed = 0;
    using steady = std::chrono::steady_clock;
    // Bounded in time as well as in runs: a slow (sanitizer) build plays fewer. On a loaded
    // machine it plays on past the budget until it has killed enough runs, up to a hard cap.
    const auto start = steady::now();
    const auto budget = start + std::chrono::seconds(120), cap = start + std::chrono::seconds(400);
    auto span = std::chrono::microseconds(1'000'000);  // how long a whole run takes, measured
    for (; runs < 120 && steady::now() < cap && (steady::now() < budget || kills < 15); ++runs) {
        // Every fourth run plays to its end (the first measures how long that takes); the others
        // die anywhere from start-up to the end.
        const bool toTheEnd = runs % 4 == 0;
        const auto after = toTheEnd ? std::chrono::microseconds(600'000'000)
                                    : std::chrono::microseconds(std::uniform_int_distribution<long>(
                                          10'000, static_cast<long>(span.count()))(rng));
        const auto t0 = steady::now();
        const RunResult r = RunBrakkaAndKill(
            {"--headless", "--level", std::to_string(std::min(last.unlock, 3)), "--autoplay",
             "--seconds", "200", "--seed", std::to_string(runs + 1), "--data-dir", dir.path()},
            after);
        if (toTheEnd)
            span = std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - t0);
        if (r.exitCode == 128 + SIGKILL)
            ++kills;
        else
            ASSERT_EQ(r.exitCode, 0) << "run " << runs << "\n" << r.output;
        completed += r.Contains(" Activity Completed");
        if (!fs::exists(prefsPath)) {
            ASSERT_EQ(last.cash + last.unlock, 0) << "run " << runs << ": the store is gone";
            continue;
        }
        ASSERT_EQ(SqliteIntegrity(prefsPath), "ok") << "run " << runs;
        Progress now;
        {
            LogCapture quiet;
            PreferenceStore prefs(prefsPath);
            ASSERT_TRUE(prefs.ok()) << prefs.error();
            now.cash = prefs.GetInt(PrefKeys::kCash);
            now.unlock = prefs.GetInt(PrefKeys::kUnlockLevel);
        }
        if (fs::exists(dataPath)) {
            std::string why;
            auto bytes = ReadFileLimited(dataPath, 1u << 20, &why);
            ASSERT_TRUE(bytes) << why;
            auto data = SaveLoadData::Decode(*bytes, &why);
            ASSERT_TRUE(data) << "run " << runs << ": the game-data file is torn: " << why;
            now.coins = data->m_PlayerData.PlayerCoins;
        }
        EXPECT_GE(now.cash, last.cash) << "run " << runs << ": cash went back";
        EXPECT_GE(now.unlock, last.unlock) << "run " << runs << ": a level was locked again";
        EXPECT_GE(now.coins, last.coins) << "run " << runs << ": coins went back";
        if (r.exitCode == 0) {
            std::smatch m;
            ASSERT_TRUE(std::regex_search(r.output, m, std::regex("UnlockLevel: (\\d+)")));
            EXPECT_EQ(now.unlock, std::stoi(m[1])) << "run " << runs << ": not stored as reported";
        }
        int temps = 0;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            temps += name.starts_with(".Quillmoor.Data.");
            EXPECT_EQ(name.find(".damaged"), std::string::npos) << "run " << runs << ": " << name;
        }
        ASSERT_LE(temps, 1) << "temporary files pile up";  // the next start removes them
        last = now;
    }
    std::printf(
        "kill test of the game: %d runs, %d killed, %d levels completed; cash %d, unlocked "
        "level %d, coins %d\n",
        runs, kills, completed, last.cash, last.unlock, last.coins);
    EXPECT_GE(kills, 15);  // a sanitizer build plays a few dozen runs in the time
    EXPECT_GT(completed, 0);
    EXPECT_GT(last.cash, 0);
}
}  // namespace
