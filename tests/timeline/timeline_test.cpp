// The timeline framework: clip weights over fades and cross-fades, the director's wrap modes and
// events, evaluation at any time, bindings by stream name, markers, the built-in tracks, and bad
// timelines and bindings as located errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/types.h"
#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/reflect/registry.h"
#include "platform/timeline/timeline.h"
#include "platform/ui/widgets.h"
#include "support/test_world.h"

namespace {

// Counts the scene events that reach it.
class Tally : public Component {
  public:
    // Tests wire scene events to A and B by name and read these counts to see how often each
    // fired.
    int a = 0, b = 0;
    void A() { ++a; }
    void B() { ++b; }
};

class TimelineWorld : public TestWorld {
  protected:
    // The registry is shared by the whole program while a fixture is built for each test, so the
    // static flag registers Tally once. The content root is set anew each time, because every
    // fixture has its own folder.
    TimelineWorld() {
        static bool registered = false;
        if (!registered) {
            registered = true;
            Registry::Global()
                .Component<Tally>("Tally")
                .Operation("A", &Tally::A)
                .Operation("B", &Tally::B);
        }
        std::filesystem::create_directories(content / "timelines");
        TimelineAssets::SetContentRoot(content.path());
    }
    // The root is global and `content` is deleted right after this body, so it is reset before the
    // folder it names disappears.
    ~TimelineWorld() override { TimelineAssets::SetContentRoot(""); }

    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // cache is cleared.
    void Write(const std::string& name, const std::string& json) {
        std::ofstream(content / ("timelines/" + name)) << json;
        TimelineAssets::Clear();  // read again, not the last test's file of the same name
    }

    // A director "Dir" playing `timeline` with `director` settings, an image "Fader", a signal
    // receiver "Signals" and a tally; `extra` adds objects.
    LoadResult Load(const std::string& timeline, const std::string& director,
                    const std::string& extra = "") {
        // The file name is fixed because the scene text below refers to it.
        Write("t.timeline.json", timeline);
        // `director` is a list of JSON members without a leading comma, added here when it isn't
        // empty; `extra` must bring its own leading comma. "Dir" is the object at index 4, which
        // the error paths expected in BadBindingsAreLocatedErrors rely on, so new fixed objects
        // belong after it.
        return LoadSceneString(R"({"name": "T", "objects": [
          {"id": "Tally", "components": [{"type": "Tally"}]},
          {"id": "Fader", "components": [{"type": "Image", "color": [1, 1, 1, 1]}]},
          {"id": "Fader2", "components": [{"type": "Image", "color": [0, 0, 0, 1]}]},
          {"id": "Signals", "components": [{"type": "SignalReceiver", "reactions": [
            {"signal": "a", "reaction": [{"target": "#Tally:Tally", "call": "A"}]},
            {"signal": "b", "reaction": [{"target": "#Tally:Tally", "call": "B"}]}]}]},
          {"id": "Dir", "components": [{"type": "PlayableDirector",
            "playableAsset": "timelines/t.timeline.json")" +
                               (director.empty() ? "" : ", " + director) + "}]}" + extra + "]}");
    }
    void LoadOk(const std::string& timeline, const std::string& director,
                const std::string& extra = "") {
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper,
        // not the test that called it.
        const LoadResult r = Load(timeline, director, extra);
        ASSERT_TRUE(r.ok) << r.errors.front();
    }
    // These accessors dereference the lookup directly, so they need a scene that has loaded with
    // the named object in it.
    PlayableDirector& dir() { return *world.Find("Dir")->GetComponent<PlayableDirector>(); }
    Image& fader(const char* name = "Fader") { return *world.Find(name)->GetComponent<Image>(); }
    Tally& tally() { return *world.Find("Tally")->GetComponent<Tally>(); }

    TempDir content;
};

// A fader clip from white to red over the first `easeIn` seconds of [0, 2].
const char* kFade = R"({"tracks": [{"type": "ScreenFaderTrack", "name": "Fade", "clips": [
    {"start": 0, "duration": 2, "easeIn": 2, "template": {"color": [1, 0, 0, 1]}}]}]})";
// A bare JSON member, so a test can append further director settings after a comma.
const char* kFadeBound = R"("bindings": [{"stream": "Fade", "target": "#Fader:Image"}])";

// Parses the timeline without a world and checks the blend lengths it derives, then the weights
// they produce over time.
TEST(TimelineClip, WeightsAcrossFadesAndCrossFades) {
    RegisterAllTypes();
    std::string error;
    // A eases in and out over 1 s; B starts a second before A ends: they cross-fade there.
    TimelineAssetRef t = TimelineAssets::Parse(
        R"({"tracks": [{"type": "ActivationTrack", "name": "X", "clips": [
            {"start": 0, "duration": 4, "easeIn": 1, "easeOut": 1},
            {"start": 3, "duration": 3, "easeIn": 0.5}]}]})",
        "t.json", error);
    ASSERT_TRUE(t) << error;
    const TimelineClip& a = t->tracks[0]->clips[0];
    const TimelineClip& b = t->tracks[0]->clips[1];
    // A runs over [0, 4) and B over [3, 6), so they share one second, which becomes both A's
    // blend-out and B's blend-in.
    EXPECT_DOUBLE_EQ(a.blendOut, 1);
    EXPECT_DOUBLE_EQ(b.blendIn, 1);  // the overlap wins over B's own ease-in
    // The JSON gives no duration, so it comes from the end of the last clip: 3 + 3 = 6.
    EXPECT_DOUBLE_EQ(t->duration, 6);
    // Inside the overlap the two weights add up to 1: at 3.25 a quarter of it has passed, giving
    // 0.75 and 0.25. At 4 A has ended and B has full weight, which it keeps to 5.99 because it has
    // no ease-out.
    struct Case {
        double t;
        float a, b;
    } cases[] = {{-0.1, 0, 0}, {0, 0, 0},          {0.5, 0.5, 0},   {1, 1, 0}, {2.5, 1, 0},
                 {3, 1, 0},    {3.25, .75f, .25f}, {3.5, .5f, .5f}, {4, 0, 1}, {5.99, 0, 1}};
    for (const Case& c : cases) {
        EXPECT_NEAR(a.WeightAt(c.t), c.a, 1e-5) << "A at " << c.t;
        EXPECT_NEAR(b.WeightAt(c.t), c.b, 1e-5) << "B at " << c.t;
    }
    EXPECT_EQ(b.WeightAt(6), 0);        // a clip is [start, end) ...
    EXPECT_EQ(b.WeightAt(6, true), 1);  // ... but holds on a timeline's last frame
}

// No extrapolationMode is given, so this covers the director's default behaviour at the end of a
// timeline.
TEST_F(TimelineWorld, NoneStopsAtTheEndOnceAndGivesBack) {
    LoadOk(kFade, std::string(kFadeBound) +
                      R"(, "stopped": [{"target": "#Tally:Tally", "call": "A"}],
                         "played": [{"target": "#Tally:Tally", "call": "B"}])");
    dir().Play();
    // No frame has run yet, so the event must come from within Play() itself.
    EXPECT_EQ(tally().b, 1);
    StepSeconds(1);
    EXPECT_NEAR(fader().color.g, 0.5f, 0.02f);  // halfway from white to red
    // 2.5 s have now been played, past the 2 s end of the clip.
    StepSeconds(1.5f);
    EXPECT_EQ(dir().state(), PlayState::Stopped);
    EXPECT_EQ(tally().a, 1);
    EXPECT_DOUBLE_EQ(dir().time(), 0);
    EXPECT_EQ(fader().color, (Color{1, 1, 1, 1}));  // the fader's own colour is back
    // Frames after the end must not raise the stopped event a second time.
    StepSeconds(1);
    EXPECT_EQ(tally().a, 1);
}

// The director stays in its playing state past the end, so the stopped event and the return of the
// image's colour wait for an explicit Stop().
TEST_F(TimelineWorld, HoldStaysOnTheLastFrame) {
    LoadOk(kFade, std::string(kFadeBound) + R"(, "extrapolationMode": "Hold",
                  "stopped": [{"target": "#Tally:Tally", "call": "A"}])");
    dir().Play();
    StepSeconds(3);
    EXPECT_EQ(dir().state(), PlayState::Playing);
    // 3 s were stepped, but time is clamped to the 2 s length. The clip keeps its full weight
    // there, which is why the image is exactly red.
    EXPECT_DOUBLE_EQ(dir().time(), 2);
    EXPECT_EQ(fader().color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(tally().a, 0);
    dir().Stop();
    EXPECT_EQ(tally().a, 1);
    EXPECT_EQ(fader().color, (Color{1, 1, 1, 1}));
}

TEST_F(TimelineWorld, LoopStartsOver) {
    LoadOk(kFade, std::string(kFadeBound) + R"(, "extrapolationMode": "Loop")");
    dir().Play();
    StepSeconds(2.5f);
    EXPECT_EQ(dir().state(), PlayState::Playing);
    // 2.5 s in a 2 s loop leaves 0.5 s, a fade weight of 0.25 and so a green of 0.75. The
    // tolerance of 0.02 is a little over one frame of 1/60 s.
    EXPECT_NEAR(dir().time(), 0.5, 0.02);
    EXPECT_NEAR(fader().color.g, 0.75f, 0.02f);
}

TEST_F(TimelineWorld, EvaluatesAnyTimeForwardOrBack) {
    LoadOk(kFade, kFadeBound);
    // The times jump back and forth on purpose: the colour may depend on the time alone, not on
    // what was evaluated before. At 1.5 the weight is 0.75, so green is 0.25; at 2.0, the very
    // end, the clip must still hold and give 0.
    for (double t : {1.5, 0.5, 1.0, 0.0, 2.0}) {
        dir().SetTime(t);
        dir().Evaluate();
        const float expected = 1 - static_cast<float>(t) / 2;
        EXPECT_NEAR(fader().color.g, expected, 1e-5) << "at " << t;
    }
    EXPECT_EQ(dir().state(), PlayState::Stopped);  // evaluating is not playing
    // Pause holds the frame; time stands still until resumed.
    dir().Play();
    StepSeconds(0.5f);
    dir().Pause();
    const double paused = dir().time();
    StepSeconds(1);
    // Compared exactly, because a paused director must not add even one frame's time.
    EXPECT_DOUBLE_EQ(dir().time(), paused);
    dir().Resume();
    Step();
    EXPECT_GT(dir().time(), paused);
}

TEST_F(TimelineWorld, BindsByStreamNameAndRebindsAtRunTime) {
    LoadOk(kFade, kFadeBound);
    EXPECT_EQ(dir().GetGenericBinding("Fade"), &fader());
    dir().Play();
    StepSeconds(0.5f);
    // Rebinding happens in mid-play, with no Stop() or new Play() in between.
    dir().SetGenericBinding("Fade", &fader("Fader2"));
    StepSeconds(0.5f);
    // One second in, the fade from white to red gives a green of 0.5. Fader2's own black would
    // give 0, so the blend still starts from white.
    EXPECT_NEAR(fader("Fader2").color.g, 0.5f, 0.02f);
    // Read after the rebinding has taken effect. The test asks only that the first image stops
    // changing, not that it returns to white.
    const float left = fader().color.g;
    StepSeconds(0.5f);
    EXPECT_EQ(fader().color.g, left);  // the first image is no longer driven
}

TEST_F(TimelineWorld, UnscaledTimeIgnoresTheTimeScale) {
    LoadOk(kFade, std::string(kFadeBound) + R"(, "timeUpdateMode": "UnscaledGameTime")");
    // With a scale of 0 game time stands still, so any progress of the director must come from
    // unscaled time.
    Time::SetTimeScale(0);
    dir().Play();
    StepSeconds(1);
    EXPECT_NEAR(dir().time(), 1, 0.02);
    // The scale is global and would freeze later tests. EXPECT does not leave the test, so this
    // line runs even when the check above fails.
    Time::SetTimeScale(1);
}

// A signal track has markers and no clips, so the timeline states its own duration.
TEST_F(TimelineWorld, MarkersFireWhenPassedAndRetroactiveOnesOnAJump) {
    LoadOk(R"({"duration": 4, "tracks": [{"type": "SignalTrack", "name": "S", "markers": [
               {"time": 0.5, "signal": "a"},
               {"time": 1.5, "signal": "b", "retroactive": true},
               {"time": 2.5, "signal": "a"}]}]})",
           R"("bindings": [{"stream": "S", "target": "#Signals"}])");
    dir().Play();
    // Plays from 0 to 1, which passes the marker at 0.5 and stops short of the one at 1.5.
    StepSeconds(1);
    EXPECT_EQ(tally().a, 1);
    EXPECT_EQ(tally().b, 0);
    dir().SetTime(3);  // jumps over b (retroactive) and the second a (not)
    // The jump takes effect in the next frame: the retroactive marker at 1.5 is made up for, the
    // plain one at 2.5 is skipped.
    Step();
    EXPECT_EQ(tally().a, 1);
    EXPECT_EQ(tally().b, 1);
    dir().SetTime(0.2);  // back: the first a fires again when played over
    // Plays from 0.2 to 0.7, over the marker at 0.5 again, which brings `a` to 2.
    StepSeconds(0.5f);
    EXPECT_EQ(tally().a, 2);
    dir().SetTime(1);
    dir().Evaluate();  // evaluating in place fires nothing
    EXPECT_EQ(tally().a, 2);
}

TEST_F(TimelineWorld, ActivationFollowsClipsThenItsPostPlaybackState) {
    LoadOk(R"({"duration": 3, "tracks": [{"type": "ActivationTrack", "name": "Obj",
               "postPlaybackState": "Inactive", "clips": [{"start": 1, "duration": 1}]}]})",
           R"("bindings": [{"stream": "Obj", "target": "#Tally"}])");
    // The director sits on another object, so switching this one off does not stop the timeline.
    SceneObject& o = *world.Find("Tally");
    dir().Play();
    // The clip starts at 1 s, so the object is outside it at time 0 and Play() must already have
    // switched it off.
    EXPECT_FALSE(o.activeSelf());
    StepSeconds(1.5f);
    EXPECT_TRUE(o.activeSelf());
    o.SetActive(true);
    // 3.5 s have passed, beyond the 3 s duration. The object was active before playing, so putting
    // back its old state would give true; false is what postPlaybackState asks for.
    StepSeconds(2);
    EXPECT_EQ(dir().state(), PlayState::Stopped);
    EXPECT_FALSE(o.activeSelf());
}

// Rig A is shown over [0, 2) and B over [1, 3). Both rigs are inactive in the scene, so Main alone
// is left to take the camera when the timeline ends. The clips name "A" and "B", which are bound
// in the same list as the track.
TEST_F(TimelineWorld, CameraShotsCrossFadeAndHandBack) {
    LoadOk(R"({"tracks": [{"type": "CameraRigTrack", "name": "Camera", "clips": [
               {"start": 0, "duration": 2, "VirtualCamera": "A"},
               {"start": 1, "duration": 2, "VirtualCamera": "B"}]}]})",
           R"("bindings": [{"stream": "Camera", "target": "#Cam:CameraBrain"},
                           {"stream": "A", "target": "#RigA"}, {"stream": "B", "target": "#RigB"}])",
           R"(, {"id": "Cam", "components": [{"type": "Camera"},
                  {"type": "CameraBrain", "updateMethod": "SmartUpdate", "defaultBlend": {"style": "Cut"}}]},
              {"id": "Main", "position": [0, 0, -50], "components": [{"type": "VirtualCamera"}]},
              {"id": "RigA", "active": false, "position": [0, 10, 0], "components": [{"type": "VirtualCamera"}]},
              {"id": "RigB", "active": false, "position": [20, 10, 0], "components": [{"type": "VirtualCamera"}]})");
    Transform& cam = world.Find("Cam")->transform();
    dir().Play();
    StepSeconds(0.5f);
    EXPECT_NEAR(cam.position().x, 0, 1e-3);
    EXPECT_NEAR(cam.position().y, 10, 1e-3);
    StepSeconds(1);  // t = 1.5: halfway through the cross-fade
    // Halfway between x = 0 and x = 20. The camera moves about 0.33 per frame here, so 0.5 allows
    // for one frame's difference.
    EXPECT_NEAR(cam.position().x, 10, 0.5);
    StepSeconds(2);
    EXPECT_EQ(dir().state(), PlayState::Stopped);
    // The brain's default blend is a cut, so the camera is at Main's z of -50 at once and not on
    // its way there.
    EXPECT_NEAR(cam.position().z, -50, 1e-3);  // the live rig again (a cut back)
}

TEST_F(TimelineWorld, AnimationTrackPosesTheBodyWhileItsClipPlays) {
    LoadOk(R"({"duration": 2, "tracks": [{"type": "AnimationTrack", "name": "Body", "clips": [
               {"start": 0, "duration": 0.7, "clip": "animation/attack1.clip.json"}]}]})",
           R"("bindings": [{"stream": "Body", "target": "#Body:Animator"}])",
           R"(, {"id": "Body", "components": [{"type": "Animator"}],
                "children": [{"id": "Arm", "name": "RightUpperArm"}]})");
    Transform& arm = *world.Find("Body")->transform().Find("RightUpperArm");
    Animator& a = *world.Find("Body")->GetComponent<Animator>();
    dir().Play();
    // 0.28 s is the clip's swing at 0.4 of its 0.7 s.
    dir().SetTime(0.28);
    // A step of 0.0001 s lets the animator pose the body while the time stays practically at 0.28.
    Step(1, 0.0001f);
    EXPECT_TRUE(a.HasClipOverride());
    const quat swing = math::Euler({-80, 20, 0});
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // above 0.999 means the two are within about 5 degrees.
    EXPECT_GT(std::abs(glm::dot(arm.localRotation(), swing)), 0.999f);
    // At about 1.28 s the 0.7 s clip is over but the 2 s timeline is still playing, so the
    // override must end with its clip and not with the director.
    StepSeconds(1);
    EXPECT_FALSE(a.HasClipOverride());
}

// ---------------------------------------------------------------------------------------------
// Bad data

TEST(TimelineAsset, BrokenTimelinesAreLocatedErrors) {
    // A plain TEST has no TestWorld constructor to register the types, and the parser looks up
    // track types by name.
    RegisterAllTypes();
    // Each entry pairs a timeline with a part of the message it must give, mostly the JSON path of
    // the fault and the reason. For example, an ease-in of 0.8 and an ease-out of 0.5 make 1.3 s
    // in a 1 s clip, and a clip over [1, 2) lies inside one over [0, 4).
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"tracks": [{"type": "ActivationTrack", "name": "X", "clips": [{"start": 0, "duration": -1}]}]})",
         "t.json: /tracks/0/clips/0/duration: expected a positive number of seconds"},
        {R"({"tracks": [{"type": "ActivationTrack", "name": "X", "clips": [{"start": 0}]}]})",
         "/tracks/0/clips/0: a clip needs its \"duration\""},
        {R"({"tracks": [{"type": "ActivationTrack", "name": "X", "clips": [{"start": 0, "duration": 1, "easeIn": 0.8, "easeOut": 0.5}]}]})",
         "/tracks/0/clips/0: easeIn and easeOut together are longer than the clip"},
        {R"({"tracks": [{"type": "ActivationTrack", "name": "X", "clips": [{"start": 0, "duration": 4}, {"start": 1, "duration": 1}]}]})",
         "/tracks/0/clips/1: the clip lies inside the clip before it"},
        {R"({"tracks": [{"type": "ActivationTrack", "name": "X", "clips": [{"start": 2, "duration": 1}, {"start": 0, "duration": 1}]}]})",
         "/tracks/0/clips/1: clips are listed in the order they start"},
        {R"({"tracks": [{"type": "NoSuchTrack", "name": "X"}]})",
         "/tracks/0/type: no track type 'NoSuchTrack'"},
        {R"({"tracks": [{"type": "ActivationTrack"}]})", "/tracks/0: a track needs a \"name\""},
        {R"({"duration": 1, "tracks": [{"type": "ActivationTrack", "name": "X"}, {"type": "AudioTrack", "name": "X"}]})",
         "/tracks/1/name: another track is already named 'X'"},
        {R"({"tracks": [{"type": "ScreenFaderTrack", "name": "X", "clips": [{"duration": 1, "colour": [1, 0, 0, 1]}]}]})",
         "/tracks/0/clips/0/colour: 'ScreenFaderClip' has no field 'colour'"},
        {R"({"tracks": [{"type": "AudioTrack", "name": "X", "clips": [{"duration": 1, "clip": "audio/none.wav"}]}]})",
         "audio/none.wav"},
        {R"({"tracks": []})", "the timeline is empty"},
        {R"({"tracks": [{"type": "SignalTrack", "name": "S", "markers": [{"time": -2, "signal": "a"}]}]})",
         "/tracks/0/markers/0: a marker's time is seconds from 0 to 3600"},
        {R"([1, 2])", "t.json: /: a timeline is an object"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(TimelineAssets::Parse(c.json, "t.json", error)) << c.json;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(TimelineWorld, BadBindingsAreLocatedErrors) {
    // The timeline is the valid kFade in every case, so the error must come from the director's
    // own settings. The index 4 in the first path is the place of "Dir" in the scene that Load()
    // builds.
    struct Case {
        std::string director;
        const char* expected;
    } cases[] = {
        {R"("bindings": [{"stream": "Nope", "target": "#Fader:Image"}])",
         "/objects/4/components/0/bindings/0/target: '#Fader:Image': "
         "content/timelines/t.timeline.json has no track or clip reference named 'Nope'"},
        {R"("bindings": [{"stream": "Fade", "target": "#Tally"}])",
         "bindings/0/target: '#Tally': track 'Fade' (ScreenFaderTrack) drives a Image: the "
         "object has no Image"},
        {R"("bindings": [{"stream": "Fade", "target": "#Fader:Image"}, {"stream": "Fade"}])",
         "bindings/1/stream: 'Fade' is bound twice"},
        {R"("bindings": [{"target": "#Fader:Image"}])", "bindings/0: a binding names the track's"},
        {R"("initialTime": -3)", "initialTime: expected seconds from 0 to 3600"},
    };
    for (const Case& c : cases) {
        const LoadResult r = Load(kFade, c.director);
        // ASSERT, not EXPECT: a load that succeeded may have no errors, and front() needs at least
        // one.
        ASSERT_FALSE(r.ok) << c.director;
        EXPECT_NE(r.errors.front().find(c.expected), std::string::npos) << r.errors.front();
    }
    // A clip reference the director leaves unbound.
    const LoadResult r = Load(R"({"tracks": [{"type": "CameraRigTrack", "name": "Camera", "clips": [
                  {"duration": 1, "VirtualCamera": "Shot"}]}]})",
                              R"("bindings": [{"stream": "Camera", "target": "#Cam:CameraBrain"}])",
                              R"(, {"id": "Cam", "components": [{"type": "CameraBrain"}]})");
    // The track's own stream "Camera" is bound, so what remains missing is the rig its clip refers
    // to as "Shot".
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.errors.front().find("needs the clip reference 'Shot' bound here"),
              std::string::npos)
        << r.errors.front();
    // A director naming a timeline that is broken carries the timeline's own place.
    Write("broken.timeline.json", R"({"tracks": [{"type": "ActivationTrack", "name": "X",
                                       "clips": [{"duration": -1}]}]})");
    // Loaded directly, because Load() would point the director at its own t.timeline.json.
    const LoadResult b = LoadSceneString(R"({"name": "T", "objects": [{"id": "D", "components": [
        {"type": "PlayableDirector", "playableAsset": "timelines/broken.timeline.json"}]}]})");
    ASSERT_FALSE(b.ok);
    // The message chains three places: the field in the scene, the timeline file it names, and the
    // faulty value inside that file.
    EXPECT_NE(b.errors.front().find("/objects/0/components/0/playableAsset: "
                                    "content/timelines/broken.timeline.json: "
                                    "/tracks/0/clips/0/duration"),
              std::string::npos)
        << b.errors.front();
}

}  // namespace
