// Fuzzes the build configuration readers: the scene list (content/build.json: scenes and layers,
// what the game starts from) and the game's configuration (content/config/build.json: ids,
// addresses, analytics and the ad simulation), through the JSON reader the game uses. Every
// message names the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/ads/ad_ids.h"
#include "platform/ads/ads.h"
#include "platform/scene/asset_database.h"
#include "platform/scene/build_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> errors;
    const std::string label = "content/build.json";
    auto doc = AssetDatabase::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size),
                                        label, errors);
    if (doc) {
        BuildList list = BuildList::FromJson(*doc, label, errors);
        for (size_t i = 0; i < list.scenes.size(); ++i) (void)list.LayerOf(list.scenes[i].name);
        if (doc->is_object()) {
            AdIds::Load(*doc, label, errors);
            ads::Simulation sim = ads::Simulation::Default();
            if (doc->contains("adSimulation"))
                ads::Simulation::Parse((*doc)["adSimulation"], label, sim, errors);
        }
    }
    for (const std::string& e : errors)
        if (e.rfind(label + ": ", 0) != 0) {
            std::fprintf(stderr, "fuzz_build_config: an error without its file: %s\n", e.c_str());
            std::abort();
        }
    return 0;
}
