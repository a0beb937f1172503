// Fuzzes the input script reader (--script FILE): any bytes give a script or located errors
// ("fuzz.json: ..."), never both and never neither.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> errors;
    auto script = InputScript::ParseText(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", errors);
    if (script.has_value() == !errors.empty()) {
        std::fprintf(stderr, "fuzz_input_script: %s with %zu errors\n",
                     script ? "a script" : "no script", errors.size());
        std::abort();
    }
    for (const std::string& e : errors)
        if (e.rfind("fuzz.json: ", 0) != 0) {
            std::fprintf(stderr, "fuzz_input_script: an error without its file: %s\n", e.c_str());
            std::abort();
        }
    return 0;
}
