// Cutscene mode on a small gameplay-like scene: starting, skipping and ending a cutscene, the
// hand-over of the player, and the game's own tracks (subtitles, post-processing, emission, agent
// control).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/camera/camera_manager.h"
#include "game/character/controller_input_manager.h"
#include "game/cutscenes/cutscene_tracks.h"
#include "game/cutscenes/timeline_manager.h"
#include "game/ui/ui_manager.h"
#include "game/weapons/ai_controller.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/camera/camera_brain.h"
#include "platform/ik/grounder_ik.h"
#include "platform/ik/look_at_ik.h"
#include "platform/render/renderer.h"
#include "platform/timeline/timeline.h"
#include "platform/ui/button.h"
#include "platform/ui/widgets.h"
#include "support/test_world.h"

namespace {

// Runs whole cutscenes against a small scene built from JSON and checks what they leave behind.
// Load writes the timeline to a temporary content folder and loads the scene around it. A test
// then starts the cutscene through the TimelineController, and moves it on either by stepping the
// world or by setting the director's time and evaluating at that exact moment. The results are
// read straight from the live components: who has control, which objects are active, and what the
// tracks wrote to labels, volumes, materials and agents. The content root is shared static state,
// so the fixture sets it on entry and resets it on exit.
class Cutscenes : public TestWorld {
  protected:
    // The folder has to exist before Load runs, because opening an output file does not create
    // missing directories. The member content is already built when this body starts, so its path
    // can be used here.
    Cutscenes() {
        std::filesystem::create_directories(content / "timelines");
        TimelineAssets::SetContentRoot(content.path());
    }
    // This body runs before the member content is destroyed, so the static root stops pointing at
    // the temporary folder while that folder's owner still exists.
    ~Cutscenes() override { TimelineAssets::SetContentRoot(""); }

    // The scene around a cutscene: a player with IK and a handler, the HUD's skip and next
    // buttons and a subtitle label on a panel, the camera, music tagged "BGM", a volume, a
    // renderer with two materials, and the director "Dir" playing `timeline` with its cutscene
    // object "Dir/Cut" (TimelineEvents `events`).
    void Load(const std::string& timeline, const std::string& bindings,
              const std::string& events = R"("SkipAble": true)") {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the scene load reads it.
        std::ofstream(content / "timelines/c.timeline.json") << timeline;
        // Each Load writes to the same file name, so a timeline remembered under that name has to
        // be dropped before the new scene asks for it.
        TimelineAssets::Clear();
        // The arguments are spliced in as raw JSON. The extra bindings are one or more
        // comma-separated objects without the enclosing brackets, or an empty string, and they
        // follow the fixed "Cut" entry. The events are the members that follow "type" in the
        // TimelineEvents object, without braces, and must not be empty or a trailing comma would
        // remain. Both "Dir" and "Cut" start inactive.
        const LoadResult r = LoadSceneString(R"({"name": "T", "objects": [
          {"id": "GameManager", "components": [{"type": "GameManager", "Player": "#Player:Animator"}]},
          {"id": "Player", "components": [
             {"type": "Animator", "controller": "animation/hero.controller.json"},
             {"type": "ControllerInputManager"}, {"type": "CharacterController", "m_Character": "#Player/Model:Animator"},
             {"type": "TimelineHandler"}, {"type": "LookAtIK"}],
           "children": [{"id": "Model", "components": [{"type": "Animator"}, {"type": "GrounderIK"}]}]},
          {"id": "HUD", "components": [{"type": "UIManager", "TimeLineSkipButton": "#HUD/Skip",
             "NextLevelBtn": "#HUD/Next:Button"}],
           "children": [
             {"id": "Skip", "components": [{"type": "Button"}]},
             {"id": "Next", "components": [{"type": "Button"}]},
             {"id": "Panel", "components": [{"type": "Image", "sprite": "ui/panel.png", "enabled": false}],
              "children": [{"id": "Label", "active": false,
                            "components": [{"type": "Text", "text": "idle", "fontSize": 30, "color": [0, 0, 1, 1]}]}]}]},
          {"id": "Cam", "components": [{"type": "Camera"}, {"type": "CameraBrain", "updateMethod": "FixedUpdate"}]},
          {"id": "CameraManager", "components": [{"type": "CameraManager", "CameraBrain": "#Cam:CameraBrain"}]},
          {"id": "TimelineManager", "components": [{"type": "TimelineManager", "SkipButton": "#HUD/Skip:Button"}]},
          {"id": "Music", "tag": "BGM", "components": [{"type": "AudioSource", "playOnAwake": false}]},
          {"id": "Volume", "components": [{"type": "PostProcessVolume", "sharedProfile": "postprocess/city.profile.json"}]},
          {"id": "Mesh", "components": [{"type": "MeshRenderer",
             "materials": ["materials/fur.material.json", "materials/skin.material.json"]}]},
          {"id": "Enemy", "components": [{"type": "AIController"}]},
          {"id": "Goal", "position": [5, 0, 5]},
          {"id": "Dir", "active": false, "components": [
             {"type": "PlayableDirector", "playableAsset": "timelines/c.timeline.json", "bindings": [
               {"stream": "Cut", "target": "#Dir/Cut"})" +
                                             (bindings.empty() ? "" : ", " + bindings) + R"(]},
             {"type": "TimelineController", "timelineDirector": "#Dir:PlayableDirector"}],
           "children": [{"id": "Cut", "active": false, "components": [{"type": "TimelineEvents", )" +
                                             events + R"(}]}]}]})");
        // ASSERT_TRUE returns from the function it stands in, so Load has to be void. The message
        // is built on failure alone, so the error list may be empty when the load succeeds.
        ASSERT_TRUE(r.ok) << r.errors.front();
        Step();  // the game manager runs the initialisers
    }

    // A cutscene of `seconds` whose object is active throughout and put away at the end.
    static std::string Cutscene(double seconds, const std::string& moreTracks = "") {
        // std::to_string gives six decimals, so 2 becomes 2.000000, and the same text serves as
        // the timeline's length and the clip's. Any text in moreTracks must begin with a comma, as
        // it is appended right after the first track.
        const std::string d = std::to_string(seconds);
        return R"({"duration": )" + d +
               R"(, "tracks": [{"type": "ActivationTrack", "name": "Cut", "postPlaybackState": "Inactive",
                  "clips": [{"start": 0, "duration": )" +
               d + "}]}" + moreTracks + "]}";
    }

    // The walk also reaches inactive objects, which matters because "Dir" is inactive until it is
    // played. If a name occurred twice, the last one visited would win.
    PlayableDirector* director() {
        SceneObject* o = nullptr;
        world.ForEachObject([&](SceneObject& s) {
            if (s.name == "Dir") o = &s;
        });
        return o ? o->GetComponent<PlayableDirector>() : nullptr;
    }
    // The name must exist in the loaded scene, because the result is dereferenced without a check.
    // The same holds for the component type asked of get.
    SceneObject& object(const char* name) {
        SceneObject* o = nullptr;
        world.ForEachObject([&](SceneObject& s) {
            if (s.name == name) o = &s;
        });
        return *o;
    }
    template <class T>
    T& get(const char* name) {
        return *object(name).GetComponent<T>();
    }
    // Starting goes through the controller and not the director, since the controller also rebinds
    // the player and camera streams and wires the skip button.
    void Play() { get<TimelineController>("Dir").Play(); }
    TimelineManager& manager() { return *TimelineManager::Instance(); }
    bool canControl() { return get<ControllerInputManager>("Player").CanControl; }

    TempDir content;
};

TEST_F(Cutscenes, ModeGoesOnAndOffAroundTheCutscene) {
    Load(Cutscene(2), "");
    Animator& body = get<Animator>("Player");
    // Without a controller at the start, the later check that the cutscene took it away would pass
    // for the wrong reason.
    ASSERT_TRUE(body.GetController());
    Play();
    EXPECT_TRUE(manager().IsTimelinePlaying());
    EXPECT_FALSE(canControl());
    EXPECT_FALSE(get<LookAtIK>("Player").enabled());
    EXPECT_FALSE(get<GrounderIK>("Model").enabled());
    EXPECT_FALSE(body.GetController());  // the timeline drives the body
    EXPECT_EQ(get<CameraBrain>("Cam").updateMethod, CameraBrain::UpdateMethod::SmartUpdate);
    EXPECT_TRUE(get<AudioSource>("Music").mute);
    EXPECT_TRUE(object("Skip").activeSelf());
    // The extra 0.2 s carries the world clearly past the 2 s end, so the result does not hang on
    // where the last frame falls.
    StepSeconds(2.2f);
    EXPECT_FALSE(manager().IsTimelinePlaying());
    EXPECT_TRUE(canControl());
    EXPECT_TRUE(get<LookAtIK>("Player").enabled());
    EXPECT_TRUE(get<GrounderIK>("Model").enabled());
    EXPECT_TRUE(body.GetController());
    // FixedUpdate is the value the scene data gave the brain, so this shows the earlier setting
    // coming back after SmartUpdate.
    EXPECT_EQ(get<CameraBrain>("Cam").updateMethod, CameraBrain::UpdateMethod::FixedUpdate);
    EXPECT_FALSE(get<AudioSource>("Music").mute);
    EXPECT_FALSE(object("Skip").activeSelf());
}

TEST_F(Cutscenes, ASkipLandsAFifthOfASecondBeforeTheEndAndEndsOnce) {
    Load(Cutscene(5), "");
    int ends = 0;
    Play();
    director()->AddStoppedListener([&](PlayableDirector&) { ++ends; });
    StepSeconds(1);
    get<Button>("Skip").Click();
    EXPECT_NEAR(director()->time(), 4.9, 1e-9);  // a 5 s cutscene skipped at 1 s goes on at 4.9
    Step();
    EXPECT_TRUE(director()->isPlaying());
    StepSeconds(0.2f);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(canControl());
    EXPECT_FALSE(object("Cut").activeSelf());
}

// For a 1 s cutscene the skip target is 0.9, but the playhead is already at 0.99. The skip must
// leave it there, and the next step then covers the last 0.01 s and ends the cutscene.
TEST_F(Cutscenes, ASkipInTheLastFrameNeitherReplaysNorEndsTwice) {
    Load(Cutscene(1), "");
    int ends = 0, starts = 0;
    Play();
    director()->AddStoppedListener([&](PlayableDirector&) { ++ends; });
    // This listener is added after Play, so the normal start is not counted and any count above 0
    // would mean a replay.
    director()->AddPlayedListener([&](PlayableDirector&) { ++starts; });
    director()->SetTime(0.99);
    manager().SkipCutscene();  // not back to 0.9
    EXPECT_NEAR(director()->time(), 0.99, 1e-9);
    Step();
    EXPECT_EQ(ends, 1);
    manager().SkipCutscene();  // after the end: nothing to skip
    get<Button>("Skip").Click();
    // Half a second is long enough for a cutscene wrongly resumed at 0.9 to end again and raise
    // the counter.
    StepSeconds(0.5f);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(object("Cut").activeSelf());
    EXPECT_FALSE(manager().IsTimelinePlaying());
}

TEST_F(Cutscenes, NoSkipButtonWhenTheCutsceneIsNotSkippable) {
    Load(Cutscene(1), "", R"("SkipAble": false)");
    Play();  // wires the button all the same
    EXPECT_FALSE(object("Skip").activeSelf());
    // The cutscene lasts 1 s, so this looks at the button while it is still running and catches
    // one that is shown late.
    StepSeconds(0.5f);
    EXPECT_FALSE(object("Skip").activeSelf());
}

TEST_F(Cutscenes, TheEndGivesControlBackEvenAfterAPanelTookIt) {
    Load(
        Cutscene(1), "",
        R"("SkipAble": true, "OnTimelineEnd": [{"target": "#HUD/Next", "call": "SetActive", "arg": true}])");
    // Focus is taken before the cutscene starts, so merely putting back the state found at the
    // start would leave the panel holding it. The end has to clear the focus itself.
    UIManager::Instance()->Focus(true);  // a mission panel
    Play();
    StepSeconds(1.2f);
    EXPECT_TRUE(canControl());
    EXPECT_FALSE(UIManager::Instance()->isFocus);
    EXPECT_TRUE(object("Next").activeSelf());
    // The OnTimelineEnd handler has just set the next-level button active, and NextButton is
    // expected to hide it again.
    get<TimelineEvents>("Cut").NextButton();
    EXPECT_FALSE(object("Next").activeSelf());
}

TEST_F(Cutscenes, PlayerAndCameraStreamsAreRebound) {
    // Authored against nothing: the controller binds the live player body and camera brain.
    Load(Cutscene(2, R"(, {"type": "AnimationTrack", "name": "Player", "clips": [
                       {"start": 0, "duration": 2, "clip": "animation/idle.clip.json"}]},
                     {"type": "CameraRigTrack", "name": "Camera"},
                     {"type": "ActivationTrack", "name": "Other", "clips": [{"start": 0, "duration": 1}]})"),
         R"({"stream": "Other", "target": "#Goal"})");
    // The data binds just "Cut" and "Other", so the targets found for "Player" and "Camera" can
    // only come from this call. The body is the Animator on "Model", the one the scene's
    // m_Character refers to, and not the one on "Player".
    Play();
    EXPECT_EQ(director()->GetGenericBinding("Player"), &get<Animator>("Model"));
    EXPECT_EQ(director()->GetGenericBinding("Camera"), &get<CameraBrain>("Cam"));
    EXPECT_EQ(director()->GetGenericBinding("Other"), &object("Goal"));  // as the data has it
    EXPECT_TRUE(get<Animator>("Model").HasClipOverride());
}

// ---------------------------------------------------------------------------------------------
// The game's tracks

TEST_F(Cutscenes, SubtitlesShowBlendAndHide) {
    Load(Cutscene(4, R"(, {"type": "SubtitleTrack", "name": "Sub", "clips": [
            {"start": 0, "duration": 2, "template": {"text": "one", "fontSize": 20, "Background": "ui/a.png"}},
            {"start": 1, "duration": 2, "template": {"text": "two", "fontSize": 40, "color": [1, 0, 0, 1]}}]})"),
         R"({"stream": "Sub", "target": "#HUD/Panel/Label:Text"})");
    Text& label = get<Text>("Label");
    Image& panel = get<Image>("Panel");
    Play();
    // Setting the time and evaluating samples the timeline at an exact moment, so the blend
    // weights below do not depend on frame length.
    director()->SetTime(0.5);
    director()->Evaluate();  // one clip at full weight
    EXPECT_TRUE(object("Label").activeSelf());
    EXPECT_EQ(label.text, "one");
    // The first clip gives no colour, so this is the default white, which also enters the blend
    // below.
    EXPECT_EQ(label.color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(label.fontSize, 20);
    EXPECT_TRUE(panel.enabled());
    EXPECT_EQ(panel.sprite, "ui/a.png");
    // The clips overlap from 1 to 2, so at 1.7 the second weighs 0.7 and the first 0.3. Green is
    // 0.3 × 1 + 0.7 × 0 = 0.3 and the font size is 0.3 × 20 + 0.7 × 40 = 34. Alpha is not the mix
    // of two opaque colours, which would be 1, but the 0.7 weight of the clip whose text is shown.
    director()->SetTime(1.7);
    director()->Evaluate();  // cross-fading at 0.3 and 0.7
    EXPECT_EQ(label.text, "two");
    EXPECT_NEAR(label.color.r, 1, 1e-5);
    EXPECT_NEAR(label.color.g, 0.3f, 1e-5);
    EXPECT_NEAR(label.color.a, 0.7f, 1e-5);
    EXPECT_EQ(label.fontSize, 34);
    director()->SetTime(3.5);
    director()->Evaluate();  // nothing under the playhead
    EXPECT_FALSE(object("Label").activeSelf());
    EXPECT_EQ(label.text, "idle");
    EXPECT_FALSE(panel.enabled());
    EXPECT_EQ(panel.sprite, "ui/panel.png");
    // The gap has already put the label back, so the playhead returns to a clip first to give Stop
    // something to undo.
    director()->SetTime(0.5);
    director()->Evaluate();
    director()->Stop();  // the label as the cutscene found it
    EXPECT_EQ(label.text, "idle");
    EXPECT_EQ(label.fontSize, 30);
    EXPECT_EQ(label.color, (Color{0, 0, 1, 1}));
    EXPECT_FALSE(object("Label").activeSelf());
    EXPECT_FALSE(panel.enabled());
}

TEST_F(Cutscenes, PostProcessingProfilesSwitchClipByClip) {
    Load(Cutscene(4, R"(, {"type": "PostProcessTrack", "name": "PP", "clips": [
            {"start": 0, "duration": 2, "Profile": "postprocess/city.profile.json"},
            {"start": 1, "duration": 2, "Profile": "postprocess/monster.profile.json"}]})"),
         R"({"stream": "PP", "target": "#Volume"})");
    PostProcessVolume& v = get<PostProcessVolume>("Volume");
    Play();
    // Reads profile, which is separate from the sharedProfile set in the scene data. That one
    // names the city profile too, so the "none" at 3.5, past both clips, shows that the track
    // empties its own field.
    auto at = [&](double t) {
        director()->SetTime(t);
        director()->Evaluate();
        return v.profile ? v.profile.path() : std::string("none");
    };
    EXPECT_EQ(at(0.5), "postprocess/city.profile.json");
    EXPECT_EQ(at(1.5), "postprocess/monster.profile.json");  // the later clip wins the overlap
    EXPECT_EQ(at(3.5), "none");
}

TEST_F(Cutscenes, EmissionGlowsOnAnInstanceAndGivesTheMaterialsBack) {
    Load(Cutscene(2, R"(, {"type": "StandardMaterialEmissionTrack", "name": "Glow", "clips": [
            {"start": 0, "duration": 2, "easeIn": 2, "template": {"materialIndex": 1, "color": [1, 0.2, 0, 1]}}]})"),
         R"({"stream": "Glow", "target": "#Mesh"})");
    Renderer& r = get<MeshRenderer>("Mesh");
    // A copy of the references, taken before the track touches the list, so the later comparisons
    // tell whether a slot holds the same material.
    const std::vector<MaterialRef> shared = r.sharedMaterials;
    Play();
    // Halfway through the 2 s ease-in the weight is 0.5, so the red of 1 arrives as 0.5. It must
    // show on a replacement in slot 1, with slot 0 left alone.
    director()->SetTime(1);
    director()->Evaluate();
    EXPECT_EQ(r.sharedMaterials[0], shared[0]);
    EXPECT_NE(r.sharedMaterials[1], shared[1]);
    EXPECT_NEAR(r.sharedMaterials[1]->GetColor(k_EmissionColorName).r, 0.5f, 1e-5);
    // The shared material may lack the emission property or hold some other value, but it must not
    // carry the animated 0.5.
    EXPECT_FALSE(shared[1]->HasProperty(k_EmissionColorName) &&
                 shared[1]->GetColor(k_EmissionColorName).r == 0.5f);
    director()->Stop();
    EXPECT_EQ(r.sharedMaterials, shared);
}

TEST_F(Cutscenes, EmissionClipsThatDisagreeOnTheMaterialChangeNothing) {
    Load(Cutscene(2, R"(, {"type": "StandardMaterialEmissionTrack", "name": "Glow", "clips": [
            {"start": 0, "duration": 1, "template": {"materialIndex": 0, "color": [1, 0, 0, 1]}},
            {"start": 1, "duration": 1, "template": {"materialIndex": 1, "color": [1, 0, 0, 1]}}]})"),
         R"({"stream": "Glow", "target": "#Mesh"})");
    Renderer& r = get<MeshRenderer>("Mesh");
    const std::vector<MaterialRef> shared = r.sharedMaterials;
    Play();
    // At 1.5 s the second clip alone is under the playhead, yet nothing may change, so the
    // disagreement counts for the whole track and not just where clips overlap.
    StepSeconds(1.5f);
    EXPECT_EQ(r.sharedMaterials, shared);
}

TEST_F(Cutscenes, AgentControlLeavesAnAgentOffTheMeshWhereItWas) {
    // The clip's destination is the name of a stream, which the second binding resolves to the
    // object "Goal".
    Load(Cutscene(2, R"(, {"type": "AgentControlTrack", "name": "AI", "clips": [
            {"start": 0, "duration": 2, "destination": "Goal"}]})"),
         R"({"stream": "AI", "target": "#Enemy"}, {"stream": "Goal", "target": "#Goal"})");
    AIController& ai = get<AIController>("Enemy");
    Transform* before = ai.target.get();
    Play();
    StepSeconds(1);
    EXPECT_EQ(ai.target.get(), before);  // no navigation agent on a mesh: no new target
}

}  // namespace
