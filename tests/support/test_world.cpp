// The test fixture.
#include "support/test_world.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "game/types.h"
#include "platform/scene/asset_database.h"

// mkdtemp replaces the X's in place, so it gets the string's own buffer, and `tmpl` then holds the
// real path.
TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brakka-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

// The error_code overload reports a failed removal without throwing, which a destructor must not
// do.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path.string();
}

TestWorld::TestWorld() : worldPtr(std::make_unique<World>()), world(*worldPtr) {
    RegisterAllTypes();
    world.application().persistentDataPath = dataDir.path();
    world.application().headless = true;
}

TestWorld::~TestWorld() {
    // The world is destroyed first, while the log capture and the data folder still exist.
    worldPtr.reset();
}

void TestWorld::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) world.Frame(dt);
}

void TestWorld::StepSeconds(float seconds, float dt) {
    // Rounds to the nearest frame, so a quotient such as 89.9999 for 1.5 s at 1/60 s gives 90
    // frames, not 89.
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    Step(frames, dt);
}

LoadResult TestWorld::LoadSceneString(const std::string& json, const std::string& contentRoot) {
    AssetDatabase assets(contentRoot);
    return LoadSceneText(world, assets, json, "scenes/test.json");
}
