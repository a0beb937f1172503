// The preference store as a part of the frame: it becomes the process's store and writes its
// batch once at the end of every frame, when the application is paused and at shutdown.
#pragma once

#include <string>

#include "platform/core/world.h"
#include "platform/storage/preference_store.h"

class PreferenceSystem : public EngineSystem {
  public:
    // `path` is the store's file, usually <data folder>/PreferenceStore::kFileName.
    explicit PreferenceSystem(std::string path);

    PreferenceStore& store() { return store_; }

    void EndOfFrame() override;
    void ApplicationPause(bool paused) override;
    void Shutdown() override;

  private:
    PreferenceStore store_;  // clears itself as the current store when it goes
};
