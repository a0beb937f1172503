// Fuzzes the recording reader (--replay FILE): a refusal names the file and the place; what is
// read writes back and reads again to the same recording.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/input/input_recording.h"

namespace {
// Compares the plain fields and the sizes first and leaves at the first difference; the checks are
// then compared member by member.
bool Same(const InputRecording& a, const InputRecording& b) {
    if (a.build != b.build || a.content != b.content || a.seed != b.seed || a.scene != b.scene ||
        a.level != b.level || a.args != b.args || a.files != b.files || a.gameData != b.gameData ||
        a.frameTimes != b.frameTimes || a.input != b.input || a.checks.size() != b.checks.size() ||
        a.prefs.size() != b.prefs.size())
        return false;
    // The sizes are known to be equal here, so an index into a.checks is also in range for
    // b.checks.
    for (size_t i = 0; i < a.checks.size(); ++i)
        if (a.checks[i].frame != b.checks[i].frame || a.checks[i].hash != b.checks[i].hash ||
            a.checks[i].changed != b.checks[i].changed)
            return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto rec = InputRecording::Parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                     "fuzz.replay", error);
    // Refusing bad bytes is a normal outcome. Only the message is tested: it must start with the
    // label given to Parse, so an empty message aborts too.
    if (!rec) {
        if (error.rfind("fuzz.replay: ", 0) != 0) {
            std::fprintf(stderr, "fuzz_replay: a refusal without its file: %s\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    // Uses the reader's own output as the second input. If this parse fails, the test below stops
    // at `!again` and never dereferences the empty result.
    auto again = InputRecording::Parse(rec->ToJson(), "fuzz.replay", error);
    if (!again || !Same(*rec, *again)) {
        std::fprintf(stderr, "fuzz_replay: what was read does not read back: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
