// The keeper of the game-data tree: the first one survives scene loads, loads the file when it is
// created (or writes the default tree) and offers coin and unlock operations to scene events.
#pragma once

#include <string>

#include "game/persistence/game_data.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

class Text;

class DataManager : public Component {
  public:
    // The class-wide instance; GetInstance() falls back to the first active DataManager.
    static Ref<DataManager> Instance;
    static DataManager* GetInstance();
    static Component* InstanceComponent() { return GetInstance(); }

    GameData Data;

    void Awake() override { Initialized(); }
    void Initialized();

    void Save();
    // Keeps the tree in memory when the file cannot be read.
    void Load();
    // Saves, then replaces Data with a fresh copy read back: references into the old tree are
    // stale afterwards.
    void SaveAndLoad();

    int GetCoins() const;
    // Adds `coins` (a delta) and saves; with a label, it shows "X" and the new total.
    void SetCoins(int coins);
    void SetCoins(int coins, Text* text);
    // False for indices outside the tree.
    bool LevelIsUnlock(int Episodeindex, int Levelindex) const;
    // The scene of the current level; empty when the current position is outside the tree.
    std::string CurrentLevelScene() const;
    // In memory only; does nothing on the last level of the episode.
    void UnlockNextLevel();
    void UnlockAllLevels(int episode);
    void UnlockAllWeapons();
};
