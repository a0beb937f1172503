// The default game-data tree.
#include "game/persistence/game_data.h"

namespace {
constexpr int kWeaponCategories = 2;
constexpr int kWeaponsPerCategory = 5;
constexpr int kDefaultLevels = 10;
}  // namespace

// A negative size gives an empty list; cast directly to size_t, -1 would ask for an enormous one.
WeaponCategoriesData::WeaponCategoriesData(int size)
    : Weapon(static_cast<size_t>(size > 0 ? size : 0)) {}

WeaponData::WeaponData() {
    m_Weapons.reserve(kWeaponCategories);
    for (int c = 0; c < kWeaponCategories; ++c) {
        WeaponCategoriesData& category = m_Weapons.emplace_back(kWeaponsPerCategory);
        // Index 0 exists only while kWeaponsPerCategory is at least 1.
        category.Weapon[0].unlock = true;
    }
}

EpisodeData::EpisodeData(int totalLevels, bool unlocked)
    : EpisodeTotalLevel(totalLevels),
      Unlock(unlocked),
      m_LevelData(static_cast<size_t>(totalLevels > 0 ? totalLevels : 0)) {}

// Scene names count from 1 and indices from 0: i = 0 gives the unlocked "Level1", i = 9 the locked
// "Level10".
GameData::GameData() {
    EpisodeData& episode = m_EpisodeData.emplace_back(kDefaultLevels, true);
    for (int i = 0; i < kDefaultLevels; ++i)
        episode.m_LevelData[static_cast<size_t>(i)] =
            LevelData("Level" + std::to_string(i + 1), i == 0);
}
