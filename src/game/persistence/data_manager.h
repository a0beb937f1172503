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

    // False when the file was not written (the disk refused, or the file is kept untouched).
    bool Save();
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

  private:
    // The file at start could not be read, or is from a newer build: it is never written over.
    bool keepFile_ = false;
};

// The gameplay scene's way to the keeper. Its own DataManager gives way to the one that came from
// an earlier scene and removes itself, so a scene event aimed at it would reach nothing and the
// coins of every level after the first would be lost; this relay finds the keeper that survived.
class GameDataRelay : public Component {
  public:
    // DataManager::SetCoins on the class-wide keeper; nothing when there is none.
    void SetCoins(int coins);
};
