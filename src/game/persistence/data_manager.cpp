// Lifecycle of the game-data keeper and its operations on the tree.
#include "game/persistence/data_manager.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include "game/persistence/save_load_data.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/storage/atomic_file.h"
#include "platform/ui/widgets.h"

Ref<DataManager> DataManager::Instance;

namespace {
template <class T>
bool InRange(const std::vector<T>& v, int i) {
    return i >= 0 && static_cast<size_t>(i) < v.size();
}

// Moves an unreadable file aside so the default tree can take its place without destroying
// what the player had: "Quillmoor.Data.damaged", or ".damaged.1", ".2"... when that is taken.
bool SetAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string target = path + ".damaged";
    for (int n = 1; fs::exists(target, ec) && n < 1000; ++n)
        target = path + ".damaged." + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) {
        Log::Error("Could not keep the unreadable game data '{}' as '{}': {}", path, target,
                   ec.message());
        return false;
    }
    Log::Warn("Kept the unreadable game data as '{}'; starting from the default game data", target);
    return true;
}
}  // namespace

DataManager* DataManager::GetInstance() {
    return StoredOrFirstActive(Instance);
}

void DataManager::Initialized() {
    if (Instance && Instance.get() != this) {
        world().Destroy(gameObject());  // the first keeper wins
        return;
    }
    Instance = this;
    world().DontDestroyOnLoad(gameObject());

    // Saves killed midway leave their temporary files; the app holds the data folder's lock, so
    // no other run is writing one now.
    if (int n = RemoveStaleTemporaryFiles(SaveLoadData::FilePath()); n > 0)
        Log::Info("Removed {} temporary game data file(s) left by an interrupted save", n);

    // Whichever tree this run plays from, its saves and reads in the middle of play find their
    // room made.
    struct PrepareOnReturn {
        const GameData& data;
        ~PrepareOnReturn() { SaveLoadData::Prepare(data); }
    } prepare{Data};

    keepFile_ = false;
    if (SaveLoadData::FileCheck()) {
        SaveLoadData::LoadFault fault = SaveLoadData::LoadFault::None;
        if (auto loaded = SaveLoadData::LoadData(&fault)) {
            Data = std::move(*loaded);
            Log::Info("Load From file");
            return;
        }
        Data = GameData();
        if (fault == SaveLoadData::LoadFault::Unreadable ||
            fault == SaveLoadData::LoadFault::Newer) {
            // Not damage: the file may be fine for its owner or for a newer build. It stays as it
            // is, and this run plays from memory without writing over it.
            keepFile_ = true;
            Log::Warn(
                "Game data file '{}' is kept untouched; this run's game data lives in memory "
                "only",
                SaveLoadData::FilePath());
            Log::Info("Default");
            return;
        }
        // LoadData has said what is wrong with the file. The default tree replaces it only once
        // the old bytes are safe beside it; otherwise play on with defaults in memory.
        if (SetAside(SaveLoadData::FilePath())) SaveLoadData::SaveData(Data);
        Log::Info("Default");
        return;
    }
    Data = GameData();
    SaveLoadData::SaveData(Data);
    Log::Info("Default");
}

bool DataManager::Save() {
    if (keepFile_) return false;  // a file this run could not read is never written over
    return SaveLoadData::SaveData(Data);
}

void DataManager::Load() {
    // An unreadable file leaves the tree as it was rather than empty: every operation here reads
    // Data, and the player's progress in memory is better than none. LoadInto logs the reason.
    SaveLoadData::LoadInto(Data);
}

void DataManager::SaveAndLoad() {
    // After a failed save the file holds the old tree: reading it back would drop what was just
    // earned, so the tree in memory stays and the next save tries again.
    if (Save()) Load();
}

int DataManager::GetCoins() const {
    return Data.m_PlayerData.PlayerCoins;
}

void DataManager::SetCoins(int coins) {
    SetCoins(coins, nullptr);
}

void DataManager::SetCoins(int coins, Text* text) {
    const int64_t sum = int64_t{Data.m_PlayerData.PlayerCoins} + coins;
    const int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    Data.m_PlayerData.PlayerCoins = static_cast<int>(sum < lo ? lo : sum > hi ? hi : sum);
    if (text) text->text = "X" + std::to_string(Data.m_PlayerData.PlayerCoins);
    SaveAndLoad();
}

bool DataManager::LevelIsUnlock(int Episodeindex, int Levelindex) const {
    if (!InRange(Data.m_EpisodeData, Episodeindex)) return false;
    const auto& levels = Data.m_EpisodeData[static_cast<size_t>(Episodeindex)].m_LevelData;
    return InRange(levels, Levelindex) && levels[static_cast<size_t>(Levelindex)].Unlock;
}

std::string DataManager::CurrentLevelScene() const {
    if (!InRange(Data.m_EpisodeData, Data.CurrentEpisode)) return {};
    const auto& levels = Data.m_EpisodeData[static_cast<size_t>(Data.CurrentEpisode)].m_LevelData;
    if (!InRange(levels, Data.CurrentLevel)) return {};
    return levels[static_cast<size_t>(Data.CurrentLevel)].LevelSceneName;
}

void DataManager::UnlockNextLevel() {
    if (!InRange(Data.m_EpisodeData, Data.CurrentEpisode)) return;
    auto& levels = Data.m_EpisodeData[static_cast<size_t>(Data.CurrentEpisode)].m_LevelData;
    // The first test also keeps CurrentLevel + 1 from overflowing.
    if (!InRange(levels, Data.CurrentLevel) || !InRange(levels, Data.CurrentLevel + 1)) return;
    levels[static_cast<size_t>(Data.CurrentLevel + 1)].Unlock = true;
}

void DataManager::UnlockAllLevels(int episode) {
    if (!InRange(Data.m_EpisodeData, episode)) return;
    for (LevelData& level : Data.m_EpisodeData[static_cast<size_t>(episode)].m_LevelData)
        level.Unlock = true;
    SaveAndLoad();
}

void DataManager::UnlockAllWeapons() {
    for (WeaponCategoriesData& category : Data.m_WeaponData.m_Weapons)
        for (WeaponSelectionData& weapon : category.Weapon) weapon.unlock = true;
    SaveAndLoad();
}

void GameDataRelay::SetCoins(int coins) {
    if (DataManager* keeper = DataManager::GetInstance()) keeper->SetCoins(coins);
}
