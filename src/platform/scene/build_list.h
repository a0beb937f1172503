// The build list, content/build.json: the scenes in build order (index 0 starts the game) and the
// names of the 32 object layers and the pairs of layers that pass through each other.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class AssetDatabase;

struct BuildList {
    static constexpr const char* kPath = "build.json";  // content-relative
    static constexpr int kMaxLayers = 32;

    struct Entry {
        std::string name;
        std::string path;  // content-relative, "scenes/gameplay.json"
    };
    std::vector<Entry> scenes;
    std::vector<std::string> layers;  // index = layer number
    // Pairs of layer numbers whose objects never touch ("ignoreCollisions": [["Weapon", "Enemy"]]).
    std::vector<std::pair<int, int>> ignoredCollisions;

    int IndexOf(std::string_view sceneName) const;
    // The layer number of a name; -1 when the list has no such layer.
    int LayerOf(std::string_view layerName) const;

    // Reads the list from its JSON. Every problem is appended to `errors`, located; entries that
    // are broken are left out, the rest is kept. With `assets`, listed scene files must exist.
    static BuildList FromJson(const nlohmann::json& j, const std::string& label,
                              std::vector<std::string>& errors,
                              const AssetDatabase* assets = nullptr);
};
