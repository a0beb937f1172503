// A world whose animation content folder is a temporary one the test writes controllers and clips
// into, with a probe component that counts the animation events it hears and a recording hook.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "support/test_world.h"

// Gives animator tests a world, a temporary content folder and components that record what the
// animator does to them. A test writes clip files with Write, passes controller JSON to Make,
// steps the world, then reads the probes or the hook log. The probes and the hook are registered
// by name, which is how event functions and controller JSON reach them. The hook log is static, so
// it is shared by all hook instances and has to be emptied for a new test.
struct EventProbe : Component {
    std::vector<std::string> heard;
    void JumpCH() { heard.push_back("JumpCH"); }
    void Hit(int n) { heard.push_back("Hit" + std::to_string(n)); }
    void Say(std::string s) { heard.push_back(s); }
};

// Sums the root motion it is handed without moving the object, so a test can tell motion delivered
// to a handler from motion applied to the transform.
struct MoveProbe : Component, IAnimatorMoveHandler {
    vec3 total{0};
    int calls = 0;
    void OnAnimatorMove(vec3 d) override {
        total += d;
        ++calls;
    }
};

struct RecordingHook : StateHook {
    // Shared by all instances because hooks are named in controller JSON and a test holds no
    // pointer to them.
    static std::vector<std::string>& log() {
        static std::vector<std::string> l;
        return l;
    }
    std::string tag;
    void OnStateEnter(Animator&, const AnimatorStateInfo& s) override { Add("enter", s); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& s) override { Add("update", s); }
    void OnStateExit(Animator&, const AnimatorStateInfo& s) override { Add("exit", s); }
    void Add(const char* what, const AnimatorStateInfo& s) {
        std::string line = std::string(what) + ":" + std::string(s.name) + ":" + tag;
        // Only neighbouring repeats collapse. While two states update in turn during a fade, their
        // lines alternate and are all kept, which lets tests see the overlap.
        if (log().empty() || log().back() != line) log().push_back(line);  // updates once per run
    }
};

class AnimationTest : public TestWorld {
  protected:
    AnimationTest() {
        Registry& r = Registry::Global();
        r.Component<EventProbe>("AnimTestEventProbe")
            .Operation("JumpCH", &EventProbe::JumpCH)
            .Operation("Hit", &EventProbe::Hit)
            .Operation("Say", &EventProbe::Say);
        r.Component<MoveProbe>("AnimTestMoveProbe");
        RegisterStateHook<RecordingHook>(r, "RecordingHook").Field("tag", &RecordingHook::tag);
        // The log outlives a fixture, so lines from the previous test would otherwise show up in
        // this one.
        RecordingHook::log().clear();
        AnimationAssets::SetContentRoot(content.path());
    }
    // The destructor body runs before the members are destroyed, so the content root stops
    // pointing at the folder while the folder still exists.
    ~AnimationTest() override { AnimationAssets::SetContentRoot(""); }

    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path full = content / path;
        std::filesystem::create_directories(full.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before a load that follows.
        std::ofstream(full) << text;
    }

    // An object with an animator playing `controllerJson` (written as
    // animation/test.controller.json).
    Animator& Make(const std::string& controllerJson) {
        Write("animation/test.controller.json", controllerJson);
        AnimationAssets::Clear();  // the same path holds a new controller
        std::string error;
        AnimatorControllerRef c =
            AnimationAssets::LoadController("animation/test.controller.json", error);
        EXPECT_TRUE(c) << error;
        SceneObject& o = world.CreateObject("Hero");
        Animator* a = o.AddComponent<Animator>();
        a->SetController(c);
        return *a;
    }

    TempDir content;
};
