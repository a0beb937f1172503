// The fixture of the front-end tests: a world with a preference store, a small content folder of
// its own, and the process-wide listener volume put back after each test.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/audio_listener.h"
#include "platform/storage/preference_system.h"
#include "support/test_world.h"

class FrontEnd : public TestWorld {
  protected:
    FrontEnd() { world.AddSystem<PreferenceSystem>(dataDir / "prefs.sqlite3"); }
    ~FrontEnd() override { AudioListener::SetVolume(1); }

    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path full = std::filesystem::path(content.path()) / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }

    // Loads a scene of these object entries and places it; the test fails on any load error.
    void Load(const std::string& objects) {
        LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [ )" + objects + " ] }");
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    }

    // Any live object by its path from the root ("Menu/Loading"), active or not.
    SceneObject& Named(const std::string& path) const {
        SceneObject* found = nullptr;
        world.ForEachObject([&](SceneObject& o) {
            if (!found && o.path() == path) found = &o;
        });
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    template <class T>
    T& Get(const std::string& path) const {
        T* c = Named(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }

    TempDir content;
};
