// Fuzzes the animation and timeline asset readers: the first byte picks a clip, an animator
// controller or a timeline (by its remainder of 3); the rest is the file. A refusal names the
// file; what loads is usable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/types.h"
#include "platform/animation/animation_clip.h"
#include "platform/animation/animator_controller.h"
#include "platform/timeline/timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterAllTypes(), true);  // the timeline's track types
    (void)registered;
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    static const std::string labels[3] = {"content/animation/fuzz.clip.json",
                                          "content/animation/fuzz.controller.json",
                                          "content/timelines/fuzz.timeline.json"};
    const int kind = data[0] % 3;
    const std::string& label = labels[kind];
    bool loaded = false;
    if (kind == 1) {
        if (auto c = AnimationAssets::ParseController(text, label, error)) {
            loaded = true;
            if (c->layers.empty()) std::abort();  // a controller has at least one layer
        }
    } else if (kind == 2) {
        loaded = TimelineAssets::Parse(text, label, error) != nullptr;
    } else if (auto clip = AnimationAssets::ParseClip(text, label, error)) {
        loaded = true;
        (void)clip->RootOffset(2.25f, true);
    }
    if (!loaded && error.rfind(label, 0) != 0) {
        std::fprintf(stderr, "fuzz_animation: a refusal without its file: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
