// Commits the preference batch at the moments the game may be left: each frame end, pause, exit.
#include "platform/storage/preference_system.h"

PreferenceSystem::PreferenceSystem(std::string path) : store_(std::move(path)) {
    PreferenceStore::SetCurrent(&store_);
}

// Commit() returns at once when nothing changed, so a quiet frame costs one branch.
void PreferenceSystem::EndOfFrame() {
    store_.Commit();
}

void PreferenceSystem::ApplicationPause(bool paused) {
    if (paused) store_.Commit();
}

void PreferenceSystem::Shutdown() {
    store_.Commit();
}
