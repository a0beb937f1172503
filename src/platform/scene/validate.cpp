// Content validation in a scratch world that is thrown away afterwards.
#include "platform/scene/validate.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/world.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/scene_loader.h"

namespace fs = std::filesystem;

int ValidateContent(const std::string& contentRoot, std::vector<std::string>& messages) {
    const size_t first = messages.size();
    AssetDatabase assets(contentRoot);
    std::error_code ec;
    if (!fs::is_directory(assets.root(), ec)) {
        messages.push_back(assets.root() + ": no content folder");
        return 1;
    }

    // The build list, with its scene files required to exist.
    BuildList list;
    if (auto doc = assets.ReadJson(BuildList::kPath, messages)) {
        list = BuildList::FromJson(*doc, assets.Label(BuildList::kPath), messages, &assets);
        // The game starts at the first scene: without one it cannot start at all.
        if (list.scenes.empty() && messages.size() == first)
            messages.push_back(assets.Label(BuildList::kPath) +
                               ": /scenes: the list is empty; the game starts at its first scene");
    }
    // The build configuration is read before the first scene; a broken one stops the start. (A
    // folder without one runs with --config.)
    if (auto config = assets.Exists("config/build.json")
                          ? assets.ReadJson("config/build.json", messages)
                          : nullptr;
        config && !config->is_object())
        messages.push_back(assets.Label("config/build.json") +
                           ": /: the build configuration is an object");

    // The scratch world becomes current while it lives; the caller's world is current again after.
    World scratch;
    SceneLoadOptions build;
    build.place = false;
    for (size_t i = 0; i < list.scenes.size(); ++i) {
        Scene& scene =
            scratch.CreateScene(list.scenes[i].name, static_cast<int>(i), list.scenes[i].path);
        LoadResult r = LoadSceneFile(scratch, assets, list.scenes[i].path, &scene, build);
        messages.insert(messages.end(), r.errors.begin(), r.errors.end());
        scratch.UnloadScene(scene);
    }

    // Prefabs on their own: references into the scenes that use them are checked there.
    std::vector<std::string> prefabs;
    const fs::path prefabDir = fs::path(assets.root()) / "prefabs";
    if (fs::is_directory(prefabDir, ec))
        for (auto it = fs::recursive_directory_iterator(prefabDir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".json")
                prefabs.push_back(fs::relative(it->path(), assets.root(), ec).generic_string());
    std::sort(prefabs.begin(), prefabs.end());
    SceneLoadOptions open = build;
    open.allowOpenReferences = true;
    for (auto& p : prefabs) {
        Scene& scene = scratch.CreateScene(p);
        LoadResult r = LoadPrefabFile(scratch, assets, p, &scene, open);
        messages.insert(messages.end(), r.errors.begin(), r.errors.end());
        scratch.UnloadScene(scene);
    }
    return static_cast<int>(messages.size() - first);
}
