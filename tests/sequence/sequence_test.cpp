// Timed sequences and delayed calls: when each wait resumes, what stops a sequence, what a
// stopped sequence leaves behind, and calls by name that outlive deactivation.
#include "platform/sequence/sequence.h"
#include "core/probe.h"

namespace {

// Counts the live locals of sequences: a stopped sequence must destroy what it holds.
struct Held {
    // The counter belongs to the caller and is kept by reference, so it must outlive each sequence
    // that carries a Held.
    explicit Held(int& live) : live_(live) { ++live_; }
    ~Held() { --live_; }
    // A copy would lower the counter on its death without having raised it, so copying is ruled
    // out.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    int& live_;
};

// All parameters are taken by value, because a coroutine keeps its own copy of them across a wait;
// references to the caller's temporary strings would dangle once the first wait returns control.
TimedSequence Mark(std::string before, sequence_detail::Awaiter wait, std::string after) {
    Journal::Add(before);
    co_await std::move(wait);
    Journal::Add(after);
}

// Ticks every frame until stopped, holding a counted local.
TimedSequence Ticker(std::string name, int& live) {
    // The count goes up only when the body starts to run. The loop below has no exit, so it goes
    // down again only when the suspended sequence itself is destroyed.
    Held held(live);
    for (;;) {
        co_await NextFrame();
        Journal::Add(name + ".tick");
    }
}

class Sequences : public ProbeWorld {};

TEST_F(Sequences, EachWaitResumesInItsPhase) {
    Probe& p = MakeProbe("P");
    // One frame runs and the journal is cleared, so that the lines logged at creation stay out of
    // the exact lists below.
    Step(1, 0.02f);
    Journal::Clear();
    bool ready = false;
    // LateUpdate comes after the point where Until checks its condition, so the flag set in one
    // frame is noticed in the next.
    p.lateUpdate = [&](Probe&) { ready = true; };
    p.StartSequence(Mark("frame", NextFrame(), "frame.done"));
    p.StartSequence(Mark("end", EndOfFrame(), "end.done"));
    p.StartSequence(Mark("physics", NextPhysicsStep(), "physics.done"));
    // Frames of 0.02 s reach 0.06 after three and 0.08 after four, so 0.07 falls clearly inside
    // the fourth frame and rounding cannot move it.
    p.StartSequence(Mark("wait", Wait(0.07f), "wait.done"));
    p.StartSequence(Mark("until", Until([&] { return ready; }), "until.done"));
    // Each runs at once up to its first wait.
    EXPECT_THAT(Journal::lines(), ElementsAre("frame", "end", "physics", "wait", "until"));

    Journal::Clear();
    Step(1, 0.02f);
    // The exact order is the point: physics waits resume after FixedUpdate, frame waits between
    // Update and LateUpdate, end-of-frame waits after LateUpdate.
    EXPECT_THAT(Journal::lines(), ElementsAre("P.FixedUpdate", "physics.done", "P.Update",
                                              "frame.done", "P.LateUpdate", "end.done"));
    Journal::Clear();
    Step(1, 0.02f);  // the condition became true after the sequence phase of the last frame
    // FixedUpdate lines are filtered out, since the number of physics steps in this frame does not
    // matter here.
    EXPECT_THAT(Journal::Without("FixedUpdate"),
                ElementsAre("P.Update", "until.done", "P.LateUpdate"));
    Step(1, 0.02f);
    EXPECT_EQ(Journal::Count("wait.done"), 0);
    Step(1, 0.02f);
    EXPECT_EQ(Journal::Count("wait.done"), 1);
    EXPECT_EQ(world.sequences().liveCount(), 0u);
}

TEST_F(Sequences, EndOfFrameAndPhysicsWaitsSeenFromInsideTheirPhase) {
    Probe& p = MakeProbe("P");
    // The lambda captures nothing and gets the factory as a parameter, which is copied into the
    // coroutine. A capture would live in the lambda object, not in the sequence. Calling the
    // factory twice makes the second wait start only once the first has resumed.
    auto twice = [](sequence_detail::Awaiter (*make)()) -> TimedSequence {
        co_await make();
        Journal::Add("first");
        co_await make();
        Journal::Add("second");
    };
    p.StartSequence(twice(&EndOfFrame));
    Step(1, 0.02f);
    EXPECT_EQ(Journal::Count("first"), 1);
    EXPECT_EQ(Journal::Count("second"),
              0);  // a wait made at the end of a frame is for the next one
    Step(1, 0.02f);
    EXPECT_EQ(Journal::Count("second"), 1);

    Journal::Clear();
    p.StartSequence(twice(&NextPhysicsStep));
    // Both waits must end within this single frame: the first step resumes the first wait, and the
    // wait made there is met by the second step. If it needed a new frame, "second" would still be
    // missing.
    Step(1, 0.05f);  // two steps: one wait each
    EXPECT_EQ(Journal::Count("second"), 1);
}

TEST_F(Sequences, ScaledWaitsStandStillAtTimeScaleZeroRealtimeWaitsGoOn) {
    Probe& p = MakeProbe("P");
    p.StartSequence(Mark("s", Wait(0.1f), "scaled.done"));
    p.StartSequence(Mark("r", WaitRealtime(0.1f), "realtime.done"));
    // Both sequences are already waiting when the scale drops, so this covers waits in progress as
    // well.
    Time::SetTimeScale(0);
    StepSeconds(0.5f);
    EXPECT_EQ(Journal::Count("scaled.done"), 0);
    EXPECT_EQ(Journal::Count("realtime.done"), 1);
    Time::SetTimeScale(1);
    // None of the 0.5 s spent at scale zero counted, so the scaled wait needs its full 0.1 s from
    // here; 0.12 leaves a margin.
    StepSeconds(0.12f);
    EXPECT_EQ(Journal::Count("scaled.done"), 1);
}

TEST_F(Sequences, WhatStopsASequenceAndWhatDoesNot) {
    struct Case {
        const char* name;
        std::function<void(World&, Probe&, SequenceId)> act;
        int ticksAfter;  // ticks in the three frames after the act
    };
    const Case cases[] = {
        {"deactivate object", [](World&, Probe& p, SequenceId) { p.gameObject().SetActive(false); },
         0},
        {"deactivate parent",
         [](World&, Probe& p, SequenceId) {
             // The probe's own object is left switched on; losing an active parent is enough to
             // stop its sequences.
             p.transform().parent()->gameObject().SetActive(false);
         },
         0},
        // A deferred destroy lets this frame's sequences run once more.
        {"destroy object", [](World& w, Probe& p, SequenceId) { w.Destroy(p.gameObject()); }, 1},
        {"destroy now", [](World& w, Probe& p, SequenceId) { w.DestroyNow(p.gameObject()); }, 0},
        {"destroy component", [](World& w, Probe& p, SequenceId) { w.DestroyNow(p); }, 0},
        {"stop all", [](World&, Probe& p, SequenceId) { p.StopAllSequences(); }, 0},
        {"stop by id", [](World&, Probe& p, SequenceId id) { p.StopSequence(id); }, 0},
        {"disable component", [](World&, Probe& p, SequenceId) { p.SetEnabled(false); }, 3},
        {"stop another id", [](World&, Probe& p, SequenceId id) { p.StopSequence(id + 1000); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal::Clear();
        SceneObject& parent = world.CreateObject("Parent");
        Probe& p = MakeProbe("P", &parent);
        // The ticker refers to this local, so no sequence may survive the loop pass. Destroying
        // the parent at the end of the pass sees to that.
        int live = 0;
        // Starting runs the ticker to its first wait, which raises the count to 1 without a tick;
        // the two frames that follow give exactly two.
        const SequenceId id = p.StartSequence(Ticker("T", live));
        ASSERT_NE(id, 0u);
        Step(2);
        EXPECT_EQ(Journal::Count("T.tick"), 2);
        c.act(world, p, id);
        Step(3);
        // For example, the deferred destroy gives 2 + 1 = 3 ticks, and a disabled component goes
        // on to 2 + 3 = 5.
        EXPECT_EQ(Journal::Count("T.tick"), 2 + c.ticksAfter);
        // Only a sequence that ticked in all three frames still holds its local. The one that ran
        // once more before the deferred destroy has released it by now.
        EXPECT_EQ(live, c.ticksAfter == 3 ? 1 : 0);
        // Some acts have already destroyed the probe, so cleanup goes through the parent and does
        // not touch p.
        world.DestroyNow(parent);
        EXPECT_EQ(live, 0);
        Step();
    }
    EXPECT_EQ(world.sequences().liveCount(), 0u);
}

TEST_F(Sequences, SequenceThatEndsItsOwnObjectStopsAtItsNextWait) {
    struct Case {
        const char* name;
        std::function<void(Probe&, SequenceId)> act;
    };
    const Case cases[] = {
        {"deactivates it", [](Probe& p, SequenceId) { p.gameObject().SetActive(false); }},
        {"destroys it", [](Probe& p, SequenceId) { p.world().Destroy(p.gameObject()); }},
        {"destroys it now", [](Probe& p, SequenceId) { p.world().DestroyNow(p.gameObject()); }},
        {"stops itself", [](Probe& p, SequenceId id) { p.StopSequence(id); }},
        {"stops everything", [](Probe& p, SequenceId) { p.StopAllSequences(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal::Clear();
        Probe& p = MakeProbe("P");
        p.label = "Self";
        // After the act p may refer to a destroyed probe; the Ref can be asked whether it still
        // exists.
        Ref<Probe> r(&p);
        int live = 0;
        // The body takes the id by reference because StartSequence returns it only after the body
        // has run to its first wait. That wait is what lets the body read the real id a frame
        // later instead of 0.
        SequenceId id = 0;
        auto body = [](Probe& self, const Case& what, SequenceId& myId,
                       int& count) -> TimedSequence {
            Held held(count);
            co_await NextFrame();
            what.act(self, myId);
            // Still inside the call that ended it: the component's memory must still be there.
            Journal::Add(self.label + ".after");
            co_await NextFrame();
            Journal::Add("resumed after the end");
        };
        id = p.StartSequence(body(p, c, id, live));
        // The first frame performs the act and logs the line after it; the other two give the
        // second wait its chance to resume wrongly.
        Step(3);
        EXPECT_EQ(Journal::Count("Self.after"), 1);
        EXPECT_EQ(Journal::Count("resumed after the end"), 0);
        // Even a sequence stopped from inside its own body must release its locals once it has
        // suspended.
        EXPECT_EQ(live, 0);
        // In the cases that only deactivate or stop, the object is still there and has to go
        // before the next case makes its own.
        if (r) world.DestroyNow(r->gameObject());
    }
}

TEST_F(Sequences, SequencesStartedFromSequences) {
    Probe& a = MakeProbe("A");
    Probe& b = MakeProbe("B");
    int liveA = 0, liveB = 0;
    auto outer = [](Probe& self, Probe& other, int& la, int& lb) -> TimedSequence {
        Journal::Add("outer.begin");
        self.StartSequence(Ticker("Inner", la));  // runs up to its first wait right here
        other.StartSequence(Ticker("Other", lb));
        Journal::Add("outer.started");
        co_await Wait(10);
    };
    a.StartSequence(outer(a, b, liveA, liveB));
    EXPECT_THAT(Journal::lines(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable",
                                              "outer.begin", "outer.started"));
    EXPECT_EQ(liveA, 1);
    Step(2);
    EXPECT_EQ(Journal::Count("Inner.tick"), 2);
    // A sequence belongs to the component it was started on, not to the sequence that made the
    // call. Inner stops with A at 2 ticks, while Other, started on B, goes on from 2 to 4.
    a.gameObject().SetActive(false);
    Step(2);
    EXPECT_EQ(Journal::Count("Inner.tick"), 2);
    EXPECT_EQ(Journal::Count("Other.tick"), 4);
    EXPECT_EQ(liveA, 0);
    EXPECT_EQ(liveB, 1);
    // A sequence started on an inactive object does not run at all.
    EXPECT_EQ(a.StartSequence(Ticker("Never", liveA)), 0u);
    // Had the body run even up to its first wait, its Held would have been constructed; the
    // returned 0 means nothing was started.
    EXPECT_EQ(liveA, 0);
    world.DestroyNow(b.gameObject());
    EXPECT_EQ(liveB, 0);
}

TEST_F(Sequences, DelayedCallsByNameOutliveDeactivationAndEndWithTheComponent) {
    Probe& p = MakeProbe("P");
    p.Invoke("Ping", 0.1f);
    // The single call and the repeat share one name, so IsInvoking and CancelInvoke below speak
    // for both.
    p.InvokeRepeating("Ping", 0.5f, 0.25f);
    EXPECT_TRUE(p.IsInvoking("Ping"));
    EXPECT_FALSE(p.IsInvoking("Boom"));
    p.gameObject().SetActive(false);
    StepSeconds(0.09f);
    EXPECT_EQ(Journal::Count("P.Ping"), 0);
    // About 0.14 s have passed in total, beyond the single call at 0.1 but well short of the first
    // repeat at 0.5.
    StepSeconds(0.05f);
    EXPECT_EQ(Journal::Count("P.Ping"), 1);
    StepSeconds(0.9f);  // the repeat runs at 0.5, 0.75, 1.0
    EXPECT_EQ(Journal::Count("P.Ping"), 4);
    p.CancelInvoke("Ping");
    EXPECT_FALSE(p.IsInvoking("Ping"));
    // Calls would have come at 1.25 and 1.5 s had the cancel left the repeat in place.
    StepSeconds(0.5f);
    EXPECT_EQ(Journal::Count("P.Ping"), 4);

    // The object is still inactive, and the call is accepted all the same. With no delay it runs
    // in the next frame, taking the count from 4 to 5, where the destroy must hold it.
    p.InvokeRepeating("Ping", 0, 0.1f);
    Ref<Probe> r(&p);
    Step();
    world.DestroyNow(p.gameObject());
    Step(20);
    EXPECT_EQ(Journal::Count("P.Ping"), 5);
    EXPECT_FALSE(r);
}

TEST_F(Sequences, DelayedCallThatDestroysItsOwnObject) {
    Probe& p = MakeProbe("P");
    Probe& q = MakeProbe("Q");
    p.Invoke("Boom", 0);
    // Both calls fall due in the same frame. Removing P's object while due calls are being run
    // must not lose the one waiting for Q.
    q.Invoke("Ping", 0);
    Step();
    EXPECT_EQ(Journal::Count("P.Boom"), 1);
    EXPECT_EQ(Journal::Count("Q.Ping"), 1);
    EXPECT_EQ(world.objectCount(), 1u);
}

TEST_F(Sequences, InvokeOfAnUnknownOperationIsALoggedError) {
    Probe& p = MakeProbe("P");
    p.Invoke("LevelComplet", 1);
    // The name is checked when the call is requested, so the error is there before any frame has
    // run and nothing is scheduled.
    EXPECT_TRUE(log.Contains("'Probe' has no operation 'LevelComplet'"));
    EXPECT_FALSE(p.IsInvoking("LevelComplet"));
    Step(100);
}

}  // namespace
