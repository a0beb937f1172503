// The timeline phase for one cutscene of 20 tracks (faders, lights, activations, tweens, a camera
// track over two rigs, subtitles, animation on a body, post-processing, emission, signals, time
// dilation), three cross-fading clips on most, the playhead looping through them: cost per frame
// and heap allocations a steady frame makes.
#include <benchmark/benchmark.h>

#include <string>

#include "game/types.h"
#include "platform/animation/animator.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/render/lighting.h"
#include "platform/render/post_process.h"
#include "platform/render/renderer.h"
#include "platform/timeline/timeline.h"
#include "platform/ui/widgets.h"
#include "support/allocation_counter.h"

namespace {

// One frame at 60 Hz, given to the world's clock by hand because the benchmark calls the timeline
// system directly and runs no whole world frame.
constexpr float kStep = 1.0f / 60.0f;

// Three clips, each cross-fading into the next, with `data` in each.
std::string Clips(const std::string& data) {
    // The result is a JSON array built by pasting text, so `data` must already be valid JSON
    // members, without braces or a leading comma.
    std::string out = "[";
    for (int i = 0; i < 3; ++i) {
        // The starts are 0, 3 and 6, and with a duration of 3.5 the clips end at 3.5, 6.5 and 9.5.
        // Each overlap is 0.5 long, the same as easeIn, and the last end is the timeline's
        // duration below. Change one of these numbers and the others have to follow.
        const std::string start = std::to_string(i * 3.0);
        // Empty `data` drops the separator along with the members, since a trailing comma would
        // break the JSON. The activation tracks rely on this.
        out += std::string(i ? ", " : "") + R"({"start": )" + start +
               R"(, "duration": 3.5, "easeIn": 0.5)" + (data.empty() ? "" : ", " + data) + "}";
    }
    return out + "]";
}

// Nothing is escaped here, so type and name must be free of quotes and backslashes. The name is
// also the key under which the track's target is bound further down.
std::string Track(const std::string& type, const std::string& name, const std::string& clips) {
    return R"({"type": ")" + type + R"(", "name": ")" + name + R"(", "clips": )" + clips + "}";
}

void BM_CutsceneFrame(benchmark::State& state) {
    // Comes before the parse, because the track types named in the JSON have to be registered by
    // then.
    RegisterAllTypes();
    World world;
    world.MakeCurrent();
    std::string tracks;
    // Puts the separator before every track but the first, so the joined text fits between the
    // brackets of the tracks array as it is.
    auto add = [&](const std::string& t) { tracks += (tracks.empty() ? "" : ",\n") + t; };
    for (int i = 0; i < 4; ++i)
        add(Track("ScreenFaderTrack", "Fade" + std::to_string(i),
                  Clips(R"("template": {"color": [0, 0, 0, 0.5]})")));
    for (int i = 0; i < 2; ++i)
        add(Track("LightControlTrack", "Light" + std::to_string(i),
                  Clips(R"("template": {"color": [1, 0.5, 0.2, 1], "intensity": 2})")));
    for (int i = 0; i < 3; ++i)
        add(Track("ActivationTrack", "Show" + std::to_string(i), Clips("")));
    for (int i = 0; i < 2; ++i)
        add(Track("TransformTweenTrack", "Move" + std::to_string(i),
                  Clips(R"("startLocation": "From", "endLocation": "To")")));
    // Written out by hand because each clip names its own rig, which Clips cannot vary. The clips
    // keep the same 0.5 overlaps, so both rigs are involved from 3 to 3.5 and again from 6 to 6.5.
    add(R"({"type": "CameraRigTrack", "name": "Camera", "clips": [
        {"start": 0, "duration": 3.5, "VirtualCamera": "RigA"},
        {"start": 3, "duration": 3.5, "VirtualCamera": "RigB"},
        {"start": 6, "duration": 3.5, "VirtualCamera": "RigA"}]})");
    for (int i = 0; i < 2; ++i)
        add(Track("SubtitleTrack", "Sub" + std::to_string(i),
                  Clips(R"("template": {"text": "The harbour wakes", "fontSize": 40})")));
    for (int i = 0; i < 2; ++i)
        add(Track("AnimationTrack", "Body" + std::to_string(i),
                  Clips(R"("clip": "animation/attack1.clip.json")")));
    add(Track("PostProcessTrack", "Mood", Clips(R"("Profile": "postprocess/city.profile.json")")));
    add(Track("StandardMaterialEmissionTrack", "Glow",
              Clips(R"("template": {"materialIndex": 0, "color": [1, 0.2, 0, 1]})")));
    // Markers have a time but no duration, so Clips does not fit. One falls in each third of the
    // timeline, at 1, 4 and 7.
    add(R"({"type": "SignalTrack", "name": "Signals", "markers": [
        {"time": 1, "signal": "a"}, {"time": 4, "signal": "a"}, {"time": 7, "signal": "a"}]})");
    // A scale of 1 leaves time at its normal speed while the track still takes part in the frame.
    add(Track("TimeDilationTrack", "Slow", Clips(R"("template": {"timeScale": 1})")));
    std::string error;
    TimelineAssetRef asset =
        TimelineAssets::Parse(R"({"duration": 9.5, "tracks": [)" + tracks + "]}", "bench", error);
    if (!asset) return state.SkipWithError(error.c_str());
    // Guards the workload: with another number of tracks the cost per frame could not be compared
    // between runs.
    if (asset->tracks.size() != 20) return state.SkipWithError("not 20 tracks");

    SceneObject& d = world.CreateObject("Cutscene");
    auto* director = d.AddComponent<PlayableDirector>();
    director->playableAsset = asset;
    director->extrapolationMode = DirectorWrapMode::Loop;
    // A key is either a track's name or a name that clips use for an object, such as From, To or
    // RigA. It must match the JSON text exactly.
    auto bind = [&](const std::string& stream, Object* o) {
        director->SetGenericBinding(stream, o);
    };
    for (int i = 0; i < 4; ++i)
        bind("Fade" + std::to_string(i), world.CreateObject("Fader").AddComponent<Image>());
    for (int i = 0; i < 2; ++i)
        bind("Light" + std::to_string(i), world.CreateObject("Light").AddComponent<Light>());
    for (int i = 0; i < 3; ++i) bind("Show" + std::to_string(i), &world.CreateObject("Prop"));
    for (int i = 0; i < 2; ++i) bind("Move" + std::to_string(i), &world.CreateObject("Mover"));
    bind("From", &world.CreateObject("From"));
    // Moved away from where From stands, so the tweens have a distance to cover. Both Move tracks
    // share these two ends.
    SceneObject& to = world.CreateObject("To");
    to.transform().SetPosition({10, 0, 10});
    bind("To", &to);
    SceneObject& eye = world.CreateObject("Main Camera");
    auto* brain = eye.AddComponent<CameraBrain>();
    bind("Camera", brain);
    bind("RigA", world.CreateObject("RigA").AddComponent<VirtualCamera>());
    bind("RigB", world.CreateObject("RigB").AddComponent<VirtualCamera>());
    for (int i = 0; i < 2; ++i) {
        SceneObject& panel = world.CreateObject("Panel");
        panel.AddComponent<Image>();
        SceneObject& label = world.CreateObject("Label", nullptr, &panel.transform());
        bind("Sub" + std::to_string(i), label.AddComponent<Text>());
    }
    // Holds the second body's Animator once the loop is done, and the check after the warm-up asks
    // that one.
    Animator* animator = nullptr;
    for (int i = 0; i < 2; ++i) {
        SceneObject& body = world.CreateObject("Body");
        world.CreateObject("RightUpperArm", nullptr, &body.transform());
        bind("Body" + std::to_string(i), animator = body.AddComponent<Animator>());
    }
    bind("Mood", world.CreateObject("Volume").AddComponent<PostProcessVolume>());
    auto* mesh = world.CreateObject("Mesh").AddComponent<MeshRenderer>();
    std::string materialError;
    mesh->sharedMaterials = {Materials::Load("materials/fur.material.json", materialError)};
    bind("Glow", mesh);
    bind("Signals", world.CreateObject("Receiver").AddComponent<SignalReceiver>());

    director->Play();
    TimelineSystem& timelines = TimelineSystem::Of(world);
    // Both deltas are set once and stay fixed, so each evaluation gets the same step.
    world.clock().deltaTime = kStep;
    world.clock().unscaledDeltaTime = kStep;
    // 1200 steps of 1/60 s make 20 s, a little over two loops of 9.5 s, so each clip and the wrap
    // itself have been met before anything is counted.
    for (int i = 0; i < 1200; ++i) timelines.EvaluateTimelines();  // two passes: caches warm
    // Every track is live: the body is posed by its clips, the camera shows a shot.
    if (!director->isPlaying() || !animator->HasClipOverride() || !brain->HasTimelineShot())
        return state.SkipWithError("the cutscene is not driving its bindings");

    // Read after the setup, the warm-up and the checks, so that their allocations stay out of the
    // figure.
    const long before = gAllocations.load();
    for (auto _ : state) timelines.EvaluateTimelines();
    // An average over the measured frames, so a rare allocation shows as a fraction: 5 in 1000
    // frames give 0.005.
    state.counters["allocs_per_frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["tracks"] = static_cast<double>(asset->tracks.size());
    benchmark::DoNotOptimize(director->time());
}
BENCHMARK(BM_CutsceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
