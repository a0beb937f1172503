// The dialogue box typing: a frame of a world whose only work is the dialogue manager typing a
// long sentence into its label (one letter a frame), against the same world idle, and the heap
// allocations a typing frame makes (the label's text is reserved when the sentence starts).
#include <benchmark/benchmark.h>

#include <string>

#include "game/character/humanoid_behavior.h"
#include "game/scripting/dialogue.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"
#include "support/allocation_counter.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

struct Box {
    World world;
    DialogueManager* manager = nullptr;
    Dialogues talk;

    Box() {
        auto* name = world.CreateObject("Name").AddComponent<Text>();
        auto* line = world.CreateObject("Line").AddComponent<Text>();
        SceneObject& m = world.CreateUnplaced("Dialogue", nullptr);
        manager = m.AddComponent<DialogueManager>();
        manager->InitFromGameManager = false;
        manager->nameText = Ref<Text>(name);
        manager->dialogueText = Ref<Text>(line);
        world.Place({&m});
        auto* speaker = world.CreateObject("Speaker").AddComponent<HumanoidBehavior>();
        speaker->CharacterName = "Harbourmaster Odo";
        talk.Human = Ref<HumanoidBehavior>(speaker);
        talk.Focus = Ref<VirtualCamera>(world.CreateObject("Rig").AddComponent<VirtualCamera>());
        // Long enough that the timed frames never reach its end.
        std::string sentence;
        while (sentence.size() < 200'000) sentence += "The tide is turning, and the lamp is out. ";
        talk.dialogue.push_back({sentence, {}, {}});
        world.Frame(kStep);
    }
};

void BM_DialogueTypingFrame(benchmark::State& state) {
    Box box;
    box.manager->StartDialogue(box.talk);
    box.world.Frame(kStep);
    const long before = gAllocations.load();
    for (auto _ : state) box.world.Frame(kStep);
    state.counters["allocs_per_frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["typing"] = box.manager->typing() ? 1 : 0;  // 1: it typed all along
}
BENCHMARK(BM_DialogueTypingFrame)->Iterations(100000)->Unit(benchmark::kMicrosecond);

// The floor: the same world with the box closed.
void BM_DialogueIdleFrame(benchmark::State& state) {
    Box box;
    for (auto _ : state) box.world.Frame(kStep);
}
BENCHMARK(BM_DialogueIdleFrame)->Iterations(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
