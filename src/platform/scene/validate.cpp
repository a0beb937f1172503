// Content validation in a scratch world that is thrown away afterwards.
#include "platform/scene/validate.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/scene_loader.h"

namespace fs = std::filesystem;

namespace {

// Content folders whose files scene data names by path; a string that starts with one of them
// and ends in a file extension is a reference to a file that must be there.
constexpr std::string_view kAssetFolders[] = {
    "ui/",       "audio/",       "materials/",  "animation/", "prefabs/",
    "textures/", "postprocess/", "characters/", "fonts/",     "scripts/"};

bool LooksLikeAssetPath(const std::string& s) {
    if (s.size() > 260 || s.find("://") != std::string::npos) return false;
    const bool underFolder = std::any_of(std::begin(kAssetFolders), std::end(kAssetFolders),
                                         [&](std::string_view f) { return s.starts_with(f); });
    const size_t dot = s.rfind('.');
    return underFolder && dot != std::string::npos && dot + 1 < s.size() &&
           s.find('/', dot) == std::string::npos;
}

std::string KindOf(const std::string& path) {
    if (path.ends_with(".png")) return "picture";
    if (path.ends_with(".wav")) return "sound";
    if (path.ends_with(".clip.json")) return "clip";
    if (path.ends_with(".material.json")) return "material";
    return "file";
}

// Every string of `doc` that names a content file, checked to exist as a regular file inside
// the content folder; each miss names the referring file, the place in it and the missing file.
void CheckReferencedFiles(const AssetDatabase& assets, const std::string& file,
                          const nlohmann::json& doc, std::vector<std::string>& messages) {
    const fs::path root = fs::weakly_canonical(assets.root());
    auto walk = [&](auto& self, const nlohmann::json& v, const std::string& pointer) -> void {
        if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it)
                self(self, it.value(), pointer + "/" + it.key());
        } else if (v.is_array()) {
            for (size_t i = 0; i < v.size(); ++i)
                self(self, v[i], pointer + "/" + std::to_string(i));
        } else if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            if (!LooksLikeAssetPath(s)) return;
            std::error_code ec;
            const fs::path target = fs::weakly_canonical(root / s, ec);
            const auto [end, _] = std::mismatch(root.begin(), root.end(), target.begin());
            const bool inside = !ec && end == root.end();
            if (!inside)
                messages.push_back(assets.Label(file) + ": " + pointer + ": '" + s +
                                   "' leaves the content folder");
            else if (!fs::is_regular_file(target, ec))
                messages.push_back(assets.Label(file) + ": " + pointer + ": no " + KindOf(s) + " " +
                                   assets.Label(s));
        }
    };
    walk(walk, doc, "");
}

}  // namespace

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
    if (auto doc = assets.ReadJson(BuildList::kPath, messages))
        list = BuildList::FromJson(*doc, assets.Label(BuildList::kPath), messages, &assets);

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

    // Pictures, sounds, clips and materials that scenes, prefabs and assets name must exist.
    std::vector<std::string> dataFiles;
    for (auto it = fs::recursive_directory_iterator(assets.root(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            dataFiles.push_back(fs::relative(it->path(), assets.root(), ec).generic_string());
    std::sort(dataFiles.begin(), dataFiles.end());
    for (const std::string& f : dataFiles) {
        std::vector<std::string> ignored;  // unreadable files are reported where they are loaded
        if (auto doc = assets.ReadJson(f, ignored)) CheckReferencedFiles(assets, f, *doc, messages);
    }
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
