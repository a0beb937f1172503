// The frame: its phases in order, physics steps for the time that passed, time scale, profile.
#include <chrono>
#include <thread>

#include "core/probe.h"

namespace {

// Writes each phase hook it gets into the journal.
class PhaseSystem : public EngineSystem {
  public:
    // An optional hook that lets a test spend time inside Render; when it is empty only the
    // journal line is written.
    std::function<void()> onRender;
    void PhysicsStep(float) override { Journal::Add("Sys.PhysicsStep"); }
    void SampleInput() override { Journal::Add("Sys.SampleInput"); }
    void EvaluateTimelines() override { Journal::Add("Sys.EvaluateTimelines"); }
    void AdvanceAnimators() override { Journal::Add("Sys.AdvanceAnimators"); }
    void Render() override {
        Journal::Add("Sys.Render");
        if (onRender) onRender();
    }
    void EndOfFrame() override { Journal::Add("Sys.EndOfFrame"); }
    void ApplicationPause(bool paused) override {
        Journal::Add(paused ? "Sys.Pause" : "Sys.Resume");
    }
};

class Frame : public ProbeWorld {};

TEST_F(Frame, PhasesRunInOrder) {
    world.AddSystem<PhaseSystem>();
    MakeProbe("P");
    Journal::Clear();
    // A frame of 0.02 s is exactly one physics step, so each fixed phase appears once. The journal
    // is cleared beforehand to drop what making the probe wrote.
    Step(1, 0.02f);
    EXPECT_THAT(Journal::lines(),
                ElementsAre("P.Start", "P.FixedUpdate", "Sys.PhysicsStep", "Sys.SampleInput",
                            "P.Update", "Sys.EvaluateTimelines", "Sys.AdvanceAnimators",
                            "P.LateUpdate", "Sys.Render", "Sys.EndOfFrame"));
    Journal::Clear();
    world.ApplicationPause(true);
    EXPECT_THAT(Journal::lines(), ElementsAre("P.Pause", "Sys.Pause"));
}

TEST_F(Frame, PhysicsStepsFollowScaledTimeUpToTheLimit) {
    struct Case {
        float dt, timeScale;
        int frames, steps;
    };
    // In the third row the first 0.05 s gives two steps of 0.02 and leaves 0.01; the second frame
    // then has 0.06 and gives three.
    const Case cases[] = {
        {0.02f, 1, 10, 10},      // one step a frame
        {1.0f / 60, 1, 60, 50},  // 50 steps a second whatever the frame rate
        {0.05f, 1, 2, 5},        // 2 then 3, the remainder carried over
        {0.5f, 1, 3, 15},        // a long frame is capped at 0.1 s: 5 steps
        {0.04f, 0.5f, 10, 10},   // half speed
        {0.02f, 0, 10, 0},       // paused
    };
    for (const Case& c : cases) {
        // Each case gets a new world, so no leftover time from the last one adds a step.
        auto w = std::make_unique<World>();
        Probe* p = w->CreateObject("P").AddComponent<Probe>();
        int fixedUpdates = 0, steps = 0;
        float fixedDelta = 0;
        p->fixedUpdate = [&](Probe&) {
            ++fixedUpdates;
            // Inside FixedUpdate deltaTime must read the fixed step of 0.02 and not the length of
            // the frame, which differs from it in most rows.
            fixedDelta = Time::deltaTime();
        };
        w->clock().timeScale = c.timeScale;
        for (int i = 0; i < c.frames; ++i) {
            w->Frame(c.dt);
            steps += w->profile().physicsSteps;
            EXPECT_LE(w->profile().physicsSteps, 5);
        }
        EXPECT_EQ(steps, c.steps) << "dt " << c.dt << " scale " << c.timeScale;
        EXPECT_EQ(fixedUpdates, c.steps);
        if (c.steps) {
            EXPECT_FLOAT_EQ(fixedDelta, 0.02f);
        }
        // The lambda refers to locals of this pass that are destroyed before w, which was declared
        // first, so it is removed while they still exist.
        p->fixedUpdate = nullptr;
    }
}

TEST_F(Frame, TimeScaleZeroStillUpdatesWithAZeroStep) {
    Probe& p = MakeProbe("P");
    Step(3);
    const double before = world.clock().time;
    Time::SetTimeScale(0);
    Step(5);
    // 3 frames at normal speed and 5 at scale zero make 8 updates. The scaled time stands still
    // after the third, while the real time and the frame count cover all 8.
    EXPECT_EQ(Journal::Count("P.Update"), 8);
    EXPECT_EQ(p.lastDelta, 0.0f);
    EXPECT_EQ(world.clock().time, before);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 8.0f / 60, 1e-5);
    EXPECT_EQ(Time::frameCount(), 8);
    Time::SetTimeScale(-1);  // clamped
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(Frame, ProfileChargesEachPhaseItsOwnTime) {
    using namespace std::chrono_literals;
    auto& sys = world.AddSystem<PhaseSystem>();
    Probe& p = MakeProbe("P");
    p.update = [](Probe&) { std::this_thread::sleep_for(3ms); };
    p.lateUpdate = [](Probe&) { std::this_thread::sleep_for(3ms); };
    sys.onRender = [] { std::this_thread::sleep_for(3ms); };
    // 0.05 s gives two physics steps, so the physics phase also runs in the frame being measured.
    Step(1, 0.05f);
    const FrameProfile& f = world.profile();
    EXPECT_EQ(f.physicsSteps, 2);
    // sleep_for waits at least the time asked, so 3 ms is a sure lower bound, while an upper bound
    // would depend on the machine.
    EXPECT_GE(f.update, 3.0);
    EXPECT_GE(f.lateUpdate, 3.0);
    EXPECT_GE(f.render, 3.0);
    EXPECT_GE(f.total, f.update + f.lateUpdate + f.render);
    // No sleep happens in these phases, so each must come out shorter than update; one charged
    // with a neighbour's time would not.
    for (double phase : {f.physics, f.input, f.sequences, f.timeline, f.animation, f.endOfFrame}) {
        EXPECT_GE(phase, 0.0);
        EXPECT_LT(phase, f.update);
    }
}

}  // namespace
