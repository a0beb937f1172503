// Fuzzes the scene loader: each input is a scene file, loaded and placed into a fresh world with
// every type registered. A load that fails must leave nothing of what it built behind, and each of
// its messages must name the file and the place in it.
//
// The content folder is a temporary copy of the shipped one ($BRAKKA_CONTENT, else the default
// root) with two prefabs of our own added, so inputs can instance prefabs, nest them and override
// them. BRAKKA_FUZZ_VERBOSE=1 prints each load's messages (for reading a crash input);
// BRAKKA_FUZZ_FRAMES=N plays N frames after each clean load, so accepted data meets the game too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "game/types.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/scene_loader.h"

namespace fs = std::filesystem;

namespace {

// A turret with an inactive child branch and an event reaching into it.
constexpr std::string_view kTurretPrefab = R"({
  "id": "Turret", "tag": "Enemy", "layer": "Enemy",
  "components": [
    { "type": "Animator", "speed": 1.5 },
    { "type": "EventTriggers",
      "OnActivateEvent": [ { "target": "#Barrel", "call": "SceneObject.SetActive", "arg": true } ] } ],
  "children": [ { "id": "Barrel", "active": false, "children": [ { "id": "Tip" } ] } ] })";

// A prefab holding a turret instance with overrides, and references into that instance.
constexpr std::string_view kSquadPrefab = R"({
  "id": "Squad",
  "children": [
    { "id": "Lead", "prefab": "prefabs/fuzz_turret.json", "position": [1, 0, 0],
      "overrides": [ { "path": "Barrel", "active": true },
                     { "type": "Animator", "fields": { "applyRootMotion": true } } ] },
    { "id": "Goal",
      "components": [ { "type": "Activity", "Cash": 5, "PlayerInitPosition": "#Lead/Barrel/Tip",
        "OnComplete": [ { "target": "#Lead:Animator", "call": "Animator.SetTrigger", "arg": "Fire" } ]
      } ] } ] })";

struct Setup {
    fs::path root;  // the temporary content folder
    fs::path data;  // the world's data folder, emptied after every input
    std::unique_ptr<AssetDatabase> assets;
    bool verbose = false;
    int frames = 0;
};
Setup* gSetup = nullptr;

void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_scene_loader: %s: %s\n", what, detail.c_str());
    std::abort();
}

// "content/<file>: /json/pointer: ..." or "content/<file>: line L, column C: ...".
bool Located(std::string_view message) {
    if (message.substr(0, 8) != "content/") return false;
    const size_t colon = message.find(": ");
    if (colon == std::string_view::npos) return false;
    const std::string_view place = message.substr(colon + 2);
    return place.substr(0, 1) == "/" || place.substr(0, 5) == "line ";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterAllTypes();
    auto* s = new Setup;
    const char* shipped = std::getenv("BRAKKA_CONTENT");
    const fs::path from = shipped && *shipped ? shipped : AssetDatabase::DefaultContentRoot();
    s->root = fs::temp_directory_path() / ("brakka-fuzz-content-" + std::to_string(getpid()));
    s->data = s->root.string() + "-data";
    fs::remove_all(s->root);
    fs::create_directories(s->root / "prefabs");
    fs::copy(from, s->root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(s->root / "prefabs/fuzz_turret.json") << kTurretPrefab;
    std::ofstream(s->root / "prefabs/fuzz_squad.json") << kSquadPrefab;
    s->assets = std::make_unique<AssetDatabase>(s->root.string());
    if (!s->assets->buildListErrors().empty())
        Fail("the build list of the content copy does not load", s->assets->buildListErrors()[0]);
    const char* verbose = std::getenv("BRAKKA_FUZZ_VERBOSE");
    s->verbose = verbose && *verbose && *verbose != '0';
    if (const char* frames = std::getenv("BRAKKA_FUZZ_FRAMES")) s->frames = std::atoi(frames);
    gSetup = s;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(gSetup->root, ec);
        fs::remove_all(gSetup->data, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    Setup& s = *gSetup;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    LogCapture log;
    log.silence = !s.verbose;
    {
        World world;
        world.application().headless = true;
        world.application().persistentDataPath = s.data.string();
        // The input may name itself as a prefab: nothing parsed for the last one may stay.
        s.assets->ClearCache();
        // Scene files are read as files, through the same path the game takes.
        std::ofstream(s.root / "scenes/fuzz.json", std::ios::binary | std::ios::trunc) << text;
        LoadResult r = LoadSceneFile(world, *s.assets, "scenes/fuzz.json");
        if (s.verbose)
            for (auto& e : r.errors) std::fprintf(stderr, "%s\n", e.c_str());
        if (!r.ok) {
            if (r.errors.empty()) Fail("a failed load gave no message", "");
            if (!r.roots.empty()) Fail("a failed load handed back roots", "");
            if (world.objectCount() != 0)
                Fail("a failed load left objects behind", std::to_string(world.objectCount()));
        }
        for (auto& e : r.errors)
            if (!Located(e)) Fail("a message does not say where", e);
        if (r.ok)
            for (int i = 0; i < s.frames; ++i) world.Frame(1.0f / 30.0f);
    }
    std::error_code ec;
    if (fs::exists(s.data, ec)) fs::remove_all(s.data, ec);
    return 0;
}
