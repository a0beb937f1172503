// The persistence components as scene data sees them: their names and the operations that
// buttons and scene events may call.
#include "game/persistence/persistence_types.h"

#include "game/persistence/data_manager.h"
#include "game/persistence/save_manager.h"
#include "platform/reflect/registry.h"
#include "platform/ui/ui.h"

void RegisterPersistenceTypes(Registry& r) {
    r.Component<SaveManager>("SaveManager")
        .Field("Cashtxt", &SaveManager::Cashtxt)
        .Operation("AddCash", &SaveManager::AddCash)
        .Operation("HaveCash", &SaveManager::HaveCash)
        .Operation("UpdateCashText", &SaveManager::UpdateCashText)
        .Operation("Init", &SaveManager::Init)
        .Instance(&SaveManager::InstanceComponent);

    // LevelIsUnlock takes two indices, more than a scene event can pass: code calls it directly.
    r.Component<DataManager>("DataManager")
        .Operation("Initialized", &DataManager::Initialized)
        .Operation("Save", &DataManager::Save)
        .Operation("Load", &DataManager::Load)
        .Operation("SaveAndLoad", &DataManager::SaveAndLoad)
        .Operation("GetCoins", &DataManager::GetCoins)
        .Operation("SetCoins", static_cast<void (DataManager::*)(int)>(&DataManager::SetCoins))
        .Operation("CurrentLevelScene", &DataManager::CurrentLevelScene)
        .Operation("UnlockNextLevel", &DataManager::UnlockNextLevel)
        .Operation("UnlockAllLevels", &DataManager::UnlockAllLevels)
        .Operation("UnlockAllWeapons", &DataManager::UnlockAllWeapons)
        .Instance(&DataManager::InstanceComponent);
    r.Component<GameDataRelay>("GameDataRelay").Operation("SetCoins", &GameDataRelay::SetCoins);
}
