// Fuzzes the animation asset readers: the first byte picks a clip (even) or an animator
// controller (odd); the rest is the file. A refusal names the file; what loads is usable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    const std::string label = (data[0] & 1) ? "content/animation/fuzz.controller.json"
                                            : "content/animation/fuzz.clip.json";
    bool loaded = false;
    if (data[0] & 1) {
        if (auto c = AnimationAssets::ParseController(text, label, error)) {
            loaded = true;
            if (c->layers.empty()) std::abort();  // a controller has at least one layer
        }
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
