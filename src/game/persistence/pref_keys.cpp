// Integer preferences through the process's store.
#include "game/persistence/pref_keys.h"

#include "platform/storage/preference_store.h"

// Looks up the current store afresh on each call, so no pointer to it is kept, and passes a null
// key on as the empty string.
int GetPref(const char* key) {
    PreferenceStore* store = PreferenceStore::Current();
    return store ? store->GetInt(key ? key : "") : 0;
}

int GetPrefOr(const char* key, int fallback) {
    PreferenceStore* store = PreferenceStore::Current();
    return store ? store->GetInt(key ? key : "", fallback) : fallback;
}

void SetPref(const char* key, int value) {
    if (PreferenceStore* store = PreferenceStore::Current()) store->SetInt(key ? key : "", value);
}
