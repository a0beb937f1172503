// Reading content/build.json.
#include "platform/scene/build_list.h"

#include <unordered_map>

#include "platform/scene/asset_database.h"

// Turns the parsed build list JSON into scenes, layer names and ignored layer pairs, and looks up
// their indices by name. FromJson does not stop at the first problem: it reports each one with a
// JSON pointer and carries on with what is usable. Layers are read before the collision pairs,
// because the pairs are resolved to numbers through LayerOf. Lookups are linear, match exactly and
// give -1 for an unknown name.
int BuildList::IndexOf(std::string_view sceneName) const {
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == sceneName) return static_cast<int>(i);
    return -1;
}

// Unnamed layers are stored as empty strings, so an empty name must not match them and gives -1.
// When a name is listed twice, the lower number wins.
int BuildList::LayerOf(std::string_view layerName) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (!layers[i].empty() && layers[i] == layerName) return static_cast<int>(i);
    return -1;
}

BuildList BuildList::FromJson(const nlohmann::json& j, const std::string& label,
                              std::vector<std::string>& errors, const AssetDatabase* assets) {
    BuildList out;
    auto error = [&](const std::string& pointer, const std::string& message) {
        errors.push_back(label + ": " + pointer + ": " + message);
    };
    if (!j.is_object()) {
        error("/", "the build list is an object {\"scenes\": [...], \"layers\": [...]}");
        return out;
    }
    // An unknown key is reported but does not stop the known ones from being read.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "scenes" && it.key() != "layers" && it.key() != "ignoreCollisions")
            error("/" + it.key(), "the build list has no key '" + it.key() + "'");

    if (!j.contains("scenes") || !j["scenes"].is_array()) {
        error("/scenes", "the build list needs a \"scenes\" list");
    } else {
        // Maps each name to its position in the JSON list, which can differ from its index in
        // out.scenes once an entry has been dropped.
        std::unordered_map<std::string, size_t> seen;
        const auto& list = j["scenes"];
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = "/scenes/" + std::to_string(i);
            const auto& e = list[i];
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
                !e.contains("path") || !e["path"].is_string()) {
                error(at,
                      "a scene entry is {\"name\": \"...\", \"path\": \"scenes/....json\"}, got " +
                          e.dump());
                continue;
            }
            // Keeps the checks going after a problem, so one pass reports all that is wrong with
            // the entry.
            bool ok = true;
            for (auto k = e.begin(); k != e.end(); ++k)
                if (k.key() != "name" && k.key() != "path") {
                    error(at + "/" + k.key(), "a scene entry has no key '" + k.key() + "'");
                    ok = false;
                }
            Entry entry{e["name"].get<std::string>(), e["path"].get<std::string>()};
            if (entry.name.empty()) {
                error(at + "/name", "a scene needs a name");
                ok = false;
            } else if (auto d = seen.find(entry.name); d != seen.end()) {
                error(at + "/name", "the scene name '" + entry.name +
                                        "' is listed twice (first at /scenes/" +
                                        std::to_string(d->second) + ")");
                ok = false;
            } else {
                // The name is taken even if the path fails below, so a later entry with the same
                // name is still reported as a duplicate.
                seen.emplace(entry.name, i);
            }
            if (std::string why = AssetDatabase::CheckPath(entry.path); !why.empty()) {
                error(at + "/path", why);
                ok = false;
            } else if (assets && !assets->Exists(entry.path)) {
                error(at + "/path", "no file " + assets->Label(entry.path));
                ok = false;
            }
            // A dropped entry moves the later ones down: if /scenes/0 is broken, /scenes/1 gets
            // build index 0.
            if (ok) out.scenes.push_back(std::move(entry));
        }
    }

    if (j.contains("layers")) {
        const auto& list = j["layers"];
        if (!list.is_array()) {
            error("/layers", "the layers are a list of names, got " + list.dump());
        } else if (list.size() > static_cast<size_t>(kMaxLayers)) {
            // A list of 33 names is refused whole rather than cut at 32. out.layers then stays
            // empty, so each well-formed pair in ignoreCollisions is reported as well.
            error("/layers", "there are at most " + std::to_string(kMaxLayers) +
                                 " layers, the list has " + std::to_string(list.size()));
        } else {
            std::unordered_map<std::string, size_t> seen;
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string at = "/layers/" + std::to_string(i);
                if (!list[i].is_string()) {
                    error(at, "a layer name is a string, got " + list[i].dump());
                    // The empty placeholder keeps the numbering: in ["A", 5, "B"] the layer B is
                    // still number 2.
                    out.layers.emplace_back();
                    continue;
                }
                std::string name = list[i].get<std::string>();
                // An empty name leaves the number unnamed (usable by number only).
                if (!name.empty()) {
                    if (auto d = seen.find(name); d != seen.end())
                        error(at, "the layer '" + name + "' is listed twice (first at /layers/" +
                                      std::to_string(d->second) + ")");
                    else
                        seen.emplace(name, i);
                }
                // A repeated name is reported but still stored, since leaving it out would shift
                // the numbers of the layers after it.
                out.layers.push_back(std::move(name));
            }
        }
    }
    if (j.contains("ignoreCollisions")) {
        const auto& list = j["ignoreCollisions"];
        if (!list.is_array()) {
            error("/ignoreCollisions",
                  "the ignored collisions are a list of layer pairs [[\"A\", \"B\"]], got " +
                      list.dump());
        } else {
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string at = "/ignoreCollisions/" + std::to_string(i);
                const auto& e = list[i];
                if (!e.is_array() || e.size() != 2 || !e[0].is_string() || !e[1].is_string()) {
                    error(at, "a pair of layer names [\"A\", \"B\"], got " + e.dump());
                    continue;
                }
                // Needs out.layers to be filled already, so this block has to stay after the one
                // for the layers.
                const int a = out.LayerOf(e[0].get<std::string>());
                const int b = out.LayerOf(e[1].get<std::string>());
                if (a < 0) error(at + "/0", "no layer '" + e[0].get<std::string>() + "'");
                if (b < 0) error(at + "/1", "no layer '" + e[1].get<std::string>() + "'");
                // Both names must resolve. The pair keeps the order it was written in, and
                // repeated pairs are not merged.
                if (a >= 0 && b >= 0) out.ignoredCollisions.emplace_back(a, b);
            }
        }
    }
    return out;
}
