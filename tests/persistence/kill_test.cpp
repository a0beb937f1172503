// SIGKILL at random moments of play that changes progress: rewards (cash in the preference store,
// coins in the game-data file, as the levels' completion events give them), purchases, settings
// and unlocks. Each run continues from what the last one left. After every kill: the store passes
// SQLite's integrity check, nothing the game had reported saved is lost or torn, and the game-data
// file is a whole file of the step before or of the step itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <random>
#include <thread>

#include "game/persistence/data_manager.h"
#include "game/persistence/persistence_types.h"
#include "game/persistence/pref_keys.h"
#include "game/persistence/save_load_data.h"
#include "game/persistence/save_manager.h"
#include "platform/core/files.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/storage/preference_system.h"
#include "support/sqlite_check.h"
#include "support/test_world.h"

namespace {

constexpr int kReward = 100, kPrice = 50;

// The progress after `step` steps, from a fresh folder: what every store must hold at that step.
struct Progress {
    int cash = 0, coins = 0, purchases = 0, unlock = 0, ads = 0;
    bool operator==(const Progress&) const = default;
    friend std::ostream& operator<<(std::ostream& o, const Progress& p) {
        return o << "cash " << p.cash << ", coins " << p.coins << ", purchases " << p.purchases
                 << ", unlock " << p.unlock << ", ads " << p.ads;
    }
};
enum class Op { Reward, Purchase, Setting, Unlock };
Op OpOf(int step) {
    return static_cast<Op>(step % 4);
}
Progress After(int steps) {
    Progress p;
    for (int s = 1; s <= steps; ++s) switch (OpOf(s)) {
            case Op::Reward:
                p.cash += kReward, p.coins += kReward;
                break;
            case Op::Purchase:
                if (p.cash >= kPrice) p.cash -= kPrice, ++p.purchases;
                break;
            case Op::Setting:
                p.ads = s % 2;
                break;
            case Op::Unlock:
                ++p.unlock;
                break;
        }
    return p;
}

// The child: plays steps, one a frame, and reports each step once its frame has ended (the store
// commits there) until it is killed.
[[noreturn]] void Play(const std::string& dir, int report) {
    RegisterPersistenceTypes(Registry::Global());
    LogCapture quiet;
    World world;
    world.MakeCurrent();
    world.application().persistentDataPath = dir;
    world.AddSystem<PreferenceSystem>(dir + "/" + PreferenceStore::kFileName);
    DataManager* data = world.CreateObject("GameData").AddComponent<DataManager>();
    SaveManager* cash = world.CreateObject("Cash").AddComponent<SaveManager>();
    for (int step = GetPref("Step") + 1;; ++step) {
        SetPref("Step", step);
        switch (OpOf(step)) {
            case Op::Reward:  // as a level's completion event does: cash, then coins
                cash->AddCash(kReward);
                data->SetCoins(kReward);
                break;
            case Op::Purchase:  // as BuyCharacter does
                if (cash->HaveCash(kPrice)) {
                    cash->AddCash(-kPrice);
                    SetPref("Purchases", GetPref("Purchases") + 1);
                }
                break;
            case Op::Setting:
                SetPref(PrefKeys::kAdsStatus, step % 2);
                break;
            case Op::Unlock:
                SetPref(PrefKeys::kUnlockLevel, GetPref(PrefKeys::kUnlockLevel) + 1);
                break;
        }
        world.Frame(1.0f / 60);
        if (write(report, &step, sizeof step) != sizeof step) _exit(3);
    }
}

TEST(KillTest, ThreeHundredKillsLoseNothingReportedSavedAndTearNothing) {
    TempDir dir;
    const std::string prefsPath = dir / PreferenceStore::kFileName;
    const std::string dataPath = dir / "Quillmoor.Data";
    std::mt19937 rng(14);
    int reported = 0, kills = 0, windows = 0, midSave = 0, maxStep = 0, lag = 0;
    // Three hundred kills, and on a loaded machine (children slow to start) more, with longer
    // lives, until the runs have played past step 300 between them.
    for (; kills < 300 || (maxStep <= 300 && kills < 900); ++kills) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Play(dir.path(), fds[1]);
        }
        close(fds[1]);
        // Anywhere from the start-up to a few dozen frames in.
        const int longest = kills < 300 ? 25000 : 150000;
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(200, longest)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;
        int step = 0;
        while (read(fds[0], &step, sizeof step) == sizeof step) reported = std::max(reported, step);
        close(fds[0]);

        if (!std::filesystem::exists(prefsPath)) {
            // Killed before the store was first made: nothing was saved, nothing can be lost.
            ASSERT_EQ(reported, 0) << "kill " << kills << ": a reported save has no store";
            continue;
        }
        ASSERT_EQ(SqliteIntegrity(prefsPath), "ok") << "kill " << kills;
        Progress stored;
        int storedStep = 0;
        {
            LogCapture quiet;
            PreferenceStore prefs(prefsPath);
            ASSERT_TRUE(prefs.ok()) << prefs.error();
            storedStep = prefs.GetInt("Step");
            stored = {prefs.GetInt("Cash"), 0, prefs.GetInt("Purchases"),
                      prefs.GetInt(PrefKeys::kUnlockLevel), prefs.GetInt(PrefKeys::kAdsStatus)};
        }
        ASSERT_GE(storedStep, reported) << "kill " << kills << ": a reported save went back";
        Progress expected = After(storedStep);
        if (std::filesystem::exists(dataPath)) {
            std::string why;
            auto bytes = ReadFileLimited(dataPath, 1u << 20, &why);
            ASSERT_TRUE(bytes) << why;
            auto data = SaveLoadData::Decode(*bytes, &why);
            ASSERT_TRUE(data) << "kill " << kills << ": the game-data file is torn: " << why;
            stored.coins = data->m_PlayerData.PlayerCoins;
        }
        // The one window two stores leave: killed after the store committed a reward's cash and
        // before the new file took the old one's place. The coins of that reward are lost for
        // good (the next run goes on from the store), so later checks allow for them.
        expected.coins -= lag;
        if (storedStep > 0 && stored.coins == expected.coins - kReward &&
            OpOf(storedStep) == Op::Reward) {
            ++windows;
            lag += kReward;
            expected.coins -= kReward;
        }
        if (storedStep == 0) expected.coins = stored.coins;  // killed before the first step
        ASSERT_EQ(stored, expected) << "kill " << kills << " at step " << storedStep;
        ASSERT_FALSE(std::filesystem::exists(dataPath + ".damaged"));
        ASSERT_FALSE(std::filesystem::exists(prefsPath + ".damaged"));
        int temps = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            temps += e.path().filename().string().starts_with(".Quillmoor.Data.");
        midSave += temps;
        ASSERT_LE(temps, 1) << "temporary files pile up";  // the next start removes them
        maxStep = storedStep;
    }
    std::printf(
        "kill test: %d kills, %d steps played, %d kills inside a save's write, %d between "
        "the two stores of a reward\n",
        kills, maxStep, midSave, windows);
    EXPECT_GT(maxStep, 300) << "the runs were killed before they played";
}
}  // namespace
