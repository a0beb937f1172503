// The records of the game-data file: coins, the current character, weapons and their unlocks,
// episodes of levels with scene names and unlocks. A new GameData is the default tree.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct PlayerData {
    int PlayerCoins = 0;

    PlayerData() = default;
    explicit PlayerData(int coins) : PlayerCoins(coins) {}
    bool operator==(const PlayerData&) const = default;
};

struct CharacterData {
    int CurrentCharacter = 0;

    CharacterData() = default;
    explicit CharacterData(int character) : CurrentCharacter(character) {}
    bool operator==(const CharacterData&) const = default;
};

struct WeaponSelectionData {
    std::string Name = "Weapon";
    bool unlock = false;

    WeaponSelectionData() = default;
    explicit WeaponSelectionData(bool unlocked) : unlock(unlocked) {}
    bool operator==(const WeaponSelectionData&) const = default;
};

struct WeaponCategoriesData {
    std::vector<WeaponSelectionData> Weapon;

    WeaponCategoriesData() = default;
    // `size` locked weapons.
    explicit WeaponCategoriesData(int size);
    bool operator==(const WeaponCategoriesData&) const = default;
};

struct WeaponData {
    int CurrentLightWeapon = 0;
    int CurrentHeavyWeapon = 0;
    int CurrentRangedWeapon = 0;
    std::vector<WeaponCategoriesData> m_Weapons;

    // Two categories of five weapons; the first of each is unlocked.
    WeaponData();
    bool operator==(const WeaponData&) const = default;
};

struct LevelData {
    std::string LevelSceneName;
    bool Unlock = false;

    LevelData() = default;
    LevelData(std::string sceneName, bool unlocked)
        : LevelSceneName(std::move(sceneName)), Unlock(unlocked) {}
    bool operator==(const LevelData&) const = default;
};

struct EpisodeData {
    int EpisodeTotalLevel = 0;
    bool Unlock = false;
    std::vector<LevelData> m_LevelData;  // EpisodeTotalLevel entries

    EpisodeData() = default;
    EpisodeData(int totalLevels, bool unlocked);
    bool operator==(const EpisodeData&) const = default;
};

struct GameData {
    PlayerData m_PlayerData;
    CharacterData m_CharacterData;
    WeaponData m_WeaponData;
    int CurrentEpisode = 0;
    int CurrentLevel = 0;
    std::vector<EpisodeData> m_EpisodeData;

    // The default tree: no coins, character 0, the default weapons and one unlocked episode of
    // ten levels "Level1".."Level10" with only the first unlocked.
    GameData();
    bool operator==(const GameData&) const = default;
};
