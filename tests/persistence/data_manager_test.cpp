// The game-data keeper: start-up with no file, a good file and a damaged one; the single
// surviving instance; coins and unlocks with their edge cases.
#include "game/persistence/data_manager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/persistence/persistence_types.h"
#include "game/persistence/save_load_data.h"
#include "platform/reflect/registry.h"
#include "platform/storage/atomic_file.h"
#include "support/test_world.h"

namespace {
// Binary mode keeps each byte as stored. A file that cannot be opened gives an empty string, so a
// match with non-empty bytes also proves the file exists.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DataManagerTest : public TestWorld {
  protected:
    // Runs once per test because gtest builds a new fixture each time, while the registry is
    // shared, so registering the same types again has to be harmless.
    DataManagerTest() { RegisterPersistenceTypes(Registry::Global()); }

    // The keeper reads or creates its file before AddComponent returns, so tests look at its data
    // without playing a frame. The world owns the keeper, and the reference dies with its object.
    DataManager& Spawn(const char* name = "GameData") {
        return *world.CreateObject(name).AddComponent<DataManager>();
    }
    // Reads through the real decoder. A file that is missing or refused comes back as the default
    // tree, so a test that expects defaults needs another check to show that a file is there.
    GameData OnDisk() { return SaveLoadData::LoadData().value_or(GameData()); }

    std::string path = dataDir / "Quillmoor.Data";
};

TEST_F(DataManagerTest, FirstStartWritesTheDefaultTree) {
    DataManager& dm = Spawn();
    EXPECT_EQ(dm.Data, GameData());
    EXPECT_TRUE(log.Has("Default"));
    // Asserted before OnDisk, which would return the same defaults with no file at all.
    ASSERT_TRUE(SaveLoadData::FileCheck());
    EXPECT_EQ(OnDisk(), GameData());
}

TEST_F(DataManagerTest, LaterStartsLoadTheFile) {
    GameData saved;
    saved.m_PlayerData.PlayerCoins = 640;
    saved.CurrentLevel = 3;
    ASSERT_TRUE(SaveLoadData::SaveData(saved));
    DataManager& dm = Spawn();
    EXPECT_EQ(dm.Data, saved);
    EXPECT_TRUE(log.Has("Load From file"));
}

TEST_F(DataManagerTest, ADamagedFileIsKeptAsideAndDefaultsTakeItsPlace) {
    const std::string damaged = "QMGD but not really a game data file";
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // keeper starts.
    std::ofstream(path, std::ios::binary) << damaged;

    DataManager& dm = Spawn();
    EXPECT_EQ(dm.Data, GameData());
    EXPECT_TRUE(log.Contains(path));  // the reason, naming the file
    EXPECT_TRUE(log.Contains("Quillmoor.Data.damaged"));
    EXPECT_EQ(ReadBytes(path + ".damaged"), damaged);
    EXPECT_EQ(OnDisk(), GameData());

    // A second damaged file does not push out the first one's bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "second";
    // The first keeper has to go at once: while it lives, a newly spawned one removes itself
    // instead of reading the file. After this line dm must not be used.
    world.DestroyNow(dm.gameObject());
    Spawn();
    EXPECT_EQ(ReadBytes(path + ".damaged"), damaged);
    EXPECT_EQ(ReadBytes(path + ".damaged.1"), "second");
}

TEST_F(DataManagerTest, TheFirstKeeperSurvivesAndASecondOneRemovesItself) {
    DataManager& first = Spawn("First");
    EXPECT_EQ(DataManager::GetInstance(), &first);
    EXPECT_EQ(first.gameObject().scene(), &world.dontDestroyOnLoadScene());

    // A Ref turns false once its object is destroyed, so it can still be asked after the frame in
    // which the second keeper goes. A plain reference would dangle.
    Ref<SceneObject> second(&Spawn("Second").gameObject());
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(DataManager::Instance.get(), &first);
}

TEST_F(DataManagerTest, LoadKeepsTheTreeWhenTheFileIsUnreadable) {
    DataManager& dm = Spawn();
    // Set in memory only. The file still holds 0 coins, so 75 after the failed Load can come
    // neither from disk nor from fresh defaults.
    dm.Data.m_PlayerData.PlayerCoins = 75;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "garbage";
    dm.Load();
    EXPECT_EQ(dm.GetCoins(), 75);
    EXPECT_TRUE(log.Contains(path));
}

// A file from a newer build, or one this run cannot open, is not damage: it stays byte for byte,
// the run plays from memory, and no save writes over it.
TEST_F(DataManagerTest, AFileFromANewerBuildIsKeptUntouched) {
    GameData saved;
    saved.m_PlayerData.PlayerCoins = 900;
    std::string bytes = SaveLoadData::Encode(saved);
    // The checksum covers only the payload, so raising the low byte of the version leaves the rest
    // of the file valid and the version is the sole reason to refuse it.
    bytes[4] = static_cast<char>(SaveLoadData::kFormatVersion + 1);  // the version field
    std::ofstream(path, std::ios::binary) << bytes;

    DataManager& dm = Spawn();
    EXPECT_EQ(dm.GetCoins(), 0);
    EXPECT_TRUE(log.Contains("kept untouched"));
    // SetCoins normally saves as well. Here the sum must change in memory, 0 + 100, while the file
    // keeps its 900.
    dm.SetCoins(100);
    EXPECT_EQ(dm.GetCoins(), 100);
    // Compared inside EXPECT_TRUE so that a failure does not print the binary contents.
    EXPECT_TRUE(ReadBytes(path) == bytes);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

TEST_F(DataManagerTest, AFileThatCannotBeOpenedIsKeptUntouched) {
    GameData saved;
    saved.m_PlayerData.PlayerCoins = 900;
    ASSERT_TRUE(SaveLoadData::SaveData(saved));
    const std::string before = ReadBytes(path);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // Root reads anything: the keeper runs in a child that is an ordinary user then.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The order matters: the folder changes owner while the process is still root, and the
        // group is dropped before the user, since an ordinary user may no longer change it. Owning
        // the folder, the child could replace the file, so its survival is the keeper's doing.
        if (geteuid() == 0 && (::chown(dataDir.path().c_str(), 65534, 65534) != 0 ||
                               setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        DataManager& dm = Spawn();
        if (dm.GetCoins() != 0 || !log.Contains("kept untouched")) _exit(11);
        dm.SetCoins(5);
        // The exit code carries the result, as gtest failures recorded in a child never reach the
        // parent: 10 is a failed switch of user, 11 a wrong start, 12 lost coins. _exit also skips
        // the fixture's clean-up, which belongs to the parent.
        _exit(dm.GetCoins() == 5 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WIFEXITED rules out death by a signal. The printed status is the raw one, so on Linux exit
    // code 11 shows as 2816, which is 11 * 256.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::chmod(path.c_str(), 0600);
    EXPECT_TRUE(ReadBytes(path) == before);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

// A save the disk refuses keeps what was earned in memory (the old file is not read back over
// it), and the next save that goes through writes it all.
TEST_F(DataManagerTest, AFailedSaveKeepsTheRewardAndTheNextSaveWritesIt) {
    DataManager& dm = Spawn();
    dm.SetCoins(50);
    // Installed after the first 50 coins are saved, so the disk has an older good file to keep.
    // Only the Write step fails; the other steps go ahead.
    SetAtomicWriteHook(
        [](AtomicWriteStep step, void*) {
            return step == AtomicWriteStep::Write ? StepOutcome::Fail : StepOutcome::Go;
        },
        nullptr);
    dm.SetCoins(100);
    // Cleared before the next SetCoins, which would otherwise fail too.
    SetAtomicWriteHook(nullptr, nullptr);
    EXPECT_EQ(dm.GetCoins(), 150);
    EXPECT_EQ(OnDisk().m_PlayerData.PlayerCoins, 50);
    EXPECT_TRUE(log.Contains("was not saved"));
    // The disk goes from 50 to 151, not 51: a save writes the whole tree from memory, including
    // the 100 that failed before.
    dm.SetCoins(1);
    EXPECT_EQ(OnDisk().m_PlayerData.PlayerCoins, 151);
}

TEST_F(DataManagerTest, TemporaryFilesOfAKilledSaveAreRemovedAtStart) {
    // A temporary file carries the data file's name between a leading dot and a random-looking
    // suffix. It must exist before Spawn, since the clean-up belongs to start-up.
    std::ofstream(dataDir / ".Quillmoor.Data.Ab12Cd", std::ios::binary) << "torn";
    Spawn();
    EXPECT_FALSE(std::filesystem::exists(dataDir / ".Quillmoor.Data.Ab12Cd"));
}

TEST_F(DataManagerTest, SetCoinsAddsADeltaAndSaves) {
    DataManager& dm = Spawn();
    dm.SetCoins(100);
    dm.SetCoins(-30);
    EXPECT_EQ(dm.GetCoins(), 70);
    EXPECT_EQ(OnDisk().m_PlayerData.PlayerCoins, 70);
}

TEST_F(DataManagerTest, SaveAndLoadLeavesDataEqualToTheFile) {
    DataManager& dm = Spawn();
    dm.Data.CurrentEpisode = 0;
    dm.Data.m_EpisodeData[0].m_LevelData[4].LevelSceneName = "Docks";
    // The save comes first, so the edit reaches the file before it is read back. The other way
    // round, "Docks" would be lost.
    dm.SaveAndLoad();
    EXPECT_EQ(dm.Data, OnDisk());
    EXPECT_EQ(dm.Data.m_EpisodeData[0].m_LevelData[4].LevelSceneName, "Docks");
}

TEST_F(DataManagerTest, LevelQueriesOutsideTheTreeAreFalseOrEmpty) {
    DataManager& dm = Spawn();
    EXPECT_TRUE(dm.LevelIsUnlock(0, 0));
    EXPECT_FALSE(dm.LevelIsUnlock(0, 1));
    // One step outside each edge of the default tree, which has one episode of ten levels:
    // episodes -1 and 1, levels -1 and 10.
    for (auto [episode, level] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 10}})
        EXPECT_FALSE(dm.LevelIsUnlock(episode, level)) << episode << "/" << level;

    EXPECT_EQ(dm.CurrentLevelScene(), "Level1");
    // Indices count from 0 and scene names from 1, so index 9 is "Level10".
    dm.Data.CurrentLevel = 9;
    EXPECT_EQ(dm.CurrentLevelScene(), "Level10");
    for (auto [episode, level] : {std::pair{0, 10}, {0, -1}, {1, 0}, {-1, 0}}) {
        dm.Data.CurrentEpisode = episode;
        dm.Data.CurrentLevel = level;
        EXPECT_EQ(dm.CurrentLevelScene(), "") << episode << "/" << level;
    }
}

TEST_F(DataManagerTest, UnlockNextLevelChangesMemoryOnly) {
    DataManager& dm = Spawn();
    dm.Data.CurrentLevel = 2;
    dm.UnlockNextLevel();
    EXPECT_TRUE(dm.LevelIsUnlock(0, 3));
    // Level 3 is open in memory but still locked on disk, because unlocking does not save; a later
    // save has to carry it.
    EXPECT_FALSE(OnDisk().m_EpisodeData[0].m_LevelData[3].Unlock);
}

TEST_F(DataManagerTest, UnlockNextLevelDoesNothingAtTheEndOrOutsideTheTree) {
    DataManager& dm = Spawn();
    // Level 9 is the last one, so its next would be index 10, past the end of the list. The other
    // pairs start outside the tree.
    for (auto [episode, level] : {std::pair{0, 9}, {0, -1}, {0, 10}, {1, 0}, {-1, 0}}) {
        const GameData before = dm.Data;
        dm.Data.CurrentEpisode = episode;
        dm.Data.CurrentLevel = level;
        dm.UnlockNextLevel();
        // The two position fields go back to their old values, so the comparison of whole trees
        // shows only what UnlockNextLevel itself changed.
        dm.Data.CurrentEpisode = before.CurrentEpisode;
        dm.Data.CurrentLevel = before.CurrentLevel;
        EXPECT_EQ(dm.Data, before) << episode << "/" << level;
    }
}

TEST_F(DataManagerTest, UnlockAllSavesEveryLevelOrWeapon) {
    DataManager& dm = Spawn();
    dm.UnlockAllLevels(1);  // no such episode
    EXPECT_EQ(OnDisk(), GameData());

    dm.UnlockAllLevels(0);
    dm.UnlockAllWeapons();
    const GameData disk = OnDisk();
    for (const LevelData& l : disk.m_EpisodeData[0].m_LevelData) EXPECT_TRUE(l.Unlock);
    for (const WeaponCategoriesData& c : disk.m_WeaponData.m_Weapons)
        for (const WeaponSelectionData& w : c.Weapon) EXPECT_TRUE(w.unlock);
    EXPECT_EQ(dm.Data, disk);
}

TEST_F(DataManagerTest, SceneEventsReachTheKeeperByName) {
    Spawn();
    EXPECT_TRUE(CallInstance("DataManager", "SetCoins", Value{25}));
    EXPECT_TRUE(CallInstance("DataManager", "UnlockAllLevels", Value{0}));
    // SetCoins and UnlockAllLevels have saved by now, so the Load and Initialized calls in this
    // list cannot take the 25 coins or the open levels away.
    for (const char* op : {"Initialized", "Save", "Load", "SaveAndLoad", "GetCoins",
                           "CurrentLevelScene", "UnlockNextLevel", "UnlockAllWeapons"})
        EXPECT_TRUE(CallInstance("DataManager", op)) << op;
    EXPECT_EQ(OnDisk().m_PlayerData.PlayerCoins, 25);
    EXPECT_TRUE(OnDisk().m_EpisodeData[0].m_LevelData[9].Unlock);
}
}  // namespace
