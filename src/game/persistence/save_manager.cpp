// Cash lives in the preference store, so every SaveManager of every scene reads the same balance.
#include "game/persistence/save_manager.h"

#include <cstdint>
#include <limits>

#include "game/persistence/pref_keys.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

Ref<SaveManager> SaveManager::Instance;

SaveManager* SaveManager::GetInstance() {
    return StoredOrFirstActive(Instance);
}

void SaveManager::Awake() {
    if (!Instance) Instance = this;
    UpdateCashText();
}

int SaveManager::Cash() const {
    return GetPref(PrefKeys::kCash);
}

void SaveManager::Cash(int value) {
    // Saturate instead of overflowing: a wrapped balance would turn a fortune into a debt.
    const int64_t sum = int64_t{Cash()} + value;
    const int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    SetPref(PrefKeys::kCash, static_cast<int>(sum < lo ? lo : sum > hi ? hi : sum));
    UpdateCashText();
}

void SaveManager::AddCash(int cash) {
    Cash(cash);
}

bool SaveManager::HaveCash(int cost) const {
    return Cash() >= cost;
}

void SaveManager::UpdateCashText() {
    if (Cashtxt.empty()) return;
    const std::string label = CashLabel();
    for (auto& t : Cashtxt)
        if (Text* text = t.get()) text->text = label;
}

void SaveManager::Init() {
    UpdateCashText();
}

std::string SaveManager::CashLabel() const {
    return "$" + std::to_string(Cash());
}
