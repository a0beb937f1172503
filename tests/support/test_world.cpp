// The test fixture.
#include "support/test_world.h"

#include <cstdlib>
#include <filesystem>

#include "game/types.h"
#include "platform/scene/asset_database.h"

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brakka-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestWorld::TestWorld() : worldPtr(std::make_unique<World>()), world(*worldPtr) {
    RegisterAllTypes();
    world.application().persistentDataPath = dataDir.path();
    world.application().headless = true;
}

TestWorld::~TestWorld() {
    worldPtr.reset();
}

void TestWorld::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) world.Frame(dt);
}

void TestWorld::StepSeconds(float seconds, float dt) {
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    Step(frames, dt);
}

LoadResult TestWorld::LoadSceneString(const std::string& json, const std::string& contentRoot) {
    AssetDatabase assets(contentRoot);
    return LoadSceneText(world, assets, json, "scenes/test.json");
}
