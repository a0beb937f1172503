// The tween engine: easing curves, scaled and real time, delays, loops, the handle's controls,
// targets that die mid-flight, and tweens by id.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

namespace {

// Tolerance for values that are the sum of many frame times; where a tween must land exactly, the
// tests use EXPECT_EQ instead.
constexpr float kEps = 1e-4f;

// One sample on a curve: at progress t the eased value must be expected.
struct EaseCase {
    Ease ease;
    float t, expected;
};

// Mid values worked out by hand from each curve's formula; Back and Elastic leave 0..1.
const EaseCase kEaseCases[] = {
    {Ease::Linear, 0.3f, 0.3f},          {Ease::InSine, 0.5f, 0.2928932f},
    {Ease::OutSine, 0.5f, 0.7071068f},   {Ease::InOutSine, 0.25f, 0.1464466f},
    {Ease::InQuad, 0.5f, 0.25f},         {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InCubic, 0.5f, 0.125f},       {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.25f, 0.0625f},  {Ease::InBack, 0.5f, -0.0876975f},
    {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::InOutBack, 0.25f, -0.0996818f},
    {Ease::OutBounce, 0.5f, 0.765625f},  {Ease::OutBounce, 0.9f, 0.988125f},
    {Ease::OutElastic, 0.5f, 1.015625f},
};

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndHitsItsMidValues) {
    for (const EaseCase& c : kEaseCases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        // The ends are checked again for each row, so adding a curve to the table covers its 0 and
        // 1 as well.
        EXPECT_NEAR(EaseValue(c.ease, 0), 0, 1e-6f);
        EXPECT_NEAR(EaseValue(c.ease, 1), 1, 1e-6f);
        // For example InOutQuad at 0.75 lies in the slowing half: 1 - 2 * 0.25 * 0.25 = 0.875.
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << "t=" << c.t;
    }
    // Outside 0..1 (and NaN) the curve holds its ends instead of extrapolating.
    EXPECT_EQ(EaseValue(Ease::OutBack, -0.5f), 0);
    EXPECT_EQ(EaseValue(Ease::InBack, 1.5f), 1);
    // NaN equals nothing, itself included, so this would fail if the NaN came through.
    EXPECT_EQ(EaseValue(Ease::Linear, std::nanf("")), 0);
}

class TweenTest : public TestWorld {
  protected:
    // A float tween over `seconds`, linear, recording into `x`.
    Tween Linear(float& x, float to, float seconds) {
        // Getter and setter hold x by reference, so x must outlive every frame in which the tween
        // can still run. The start value is not passed in; the tween reads it through the getter.
        return Tween::To([&x] { return x; }, [&x](float v) { x = v; }, to, seconds)
            .SetEase(Ease::Linear);
    }
};

TEST_F(TweenTest, TheFirstTweenAddsTheSystemToTheWorld) {
    // The system is created on demand, so a world that has never had a tween carries none.
    EXPECT_EQ(world.GetSystem<TweenSystem>(), nullptr);
    float x = 0;
    Linear(x, 1, 1);
    ASSERT_NE(world.GetSystem<TweenSystem>(), nullptr);
    EXPECT_EQ(&TweenSystem::Current(), world.GetSystem<TweenSystem>());
    // The tween counts as active from its creation, before any frame has run.
    EXPECT_EQ(TweenSystem::Current().activeCount(), 1u);
}

TEST_F(TweenTest, RunsInScaledTimeSoTimeScaleZeroFreezesItButNotRealTimeTweens) {
    float scaled = 0, real = 0;
    Tween a = Linear(scaled, 10, 1);
    // SetUpdate(true) puts this tween on real time; its twin above stays on scaled time.
    Tween b = Linear(real, 10, 1).SetUpdate(true);
    StepSeconds(0.5f);
    EXPECT_NEAR(scaled, 5, kEps);
    EXPECT_NEAR(real, 5, kEps);

    Time::SetTimeScale(0);
    StepSeconds(0.25f);
    EXPECT_NEAR(scaled, 5, kEps);
    EXPECT_NEAR(real, 7.5f, kEps);
    // A tween frozen by the time scale is still playing. That differs from Pause, after which
    // IsPlaying is false.
    EXPECT_TRUE(a.IsPlaying());

    Time::SetTimeScale(2);
    // Both end in this stretch: the scaled one goes from 5 to 10 in 0.25 * 2 = 0.5 s, the real one
    // from 7.5 to 10 in 0.25 s.
    StepSeconds(0.25f);  // half a second of scaled time
    EXPECT_NEAR(scaled, 10, kEps);
    EXPECT_FALSE(a.IsActive()) << "auto-kill drops a finished tween";
    EXPECT_NEAR(real, 10, kEps);
    EXPECT_FALSE(b.IsActive());
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
    float x = 0;
    Linear(x, 10, 1).SetDelay(0.5f);
    StepSeconds(0.25f);
    EXPECT_EQ(x, 0);
    x = 4;  // moved by someone else during the delay: the tween starts from here
    // The first 0.25 s uses up the rest of the delay and the other 0.5 s is half the run, so x = 4
    // + 6 * 0.5 = 7.
    StepSeconds(0.75f);
    EXPECT_NEAR(x, 4 + (10 - 4) * 0.5f, kEps);
    StepSeconds(0.5f);
    EXPECT_NEAR(x, 10, kEps);
}

struct LoopCase {
    const char* what;
    int loops;
    LoopType type;
    float at;        // seconds after the start
    float expected;  // of a linear 0 -> 1 over 1 s
    // When true, OnComplete must have run exactly once and auto-kill must have dropped the tween.
    bool finished;
};

// With one-second loops the whole part of the time is the loop index and the fraction the progress
// in it. Odd yoyo loops run backwards: at 101.25 s the index is 101, so the value is 1 - 0.25 =
// 0.75. Times past the last loop hold the end value.
const LoopCase kLoopCases[] = {
    {"restart mid second loop", 3, LoopType::Restart, 1.25f, 0.25f, false},
    {"restart lands on the end", 3, LoopType::Restart, 3.5f, 1, true},
    {"yoyo comes back", 2, LoopType::Yoyo, 1.25f, 0.75f, false},
    {"even yoyo ends at the start", 2, LoopType::Yoyo, 2.5f, 0, true},
    {"odd yoyo ends at the end", 3, LoopType::Yoyo, 3.5f, 1, true},
    {"endless yoyo, backwards", -1, LoopType::Yoyo, 101.25f, 0.75f, false},
    {"endless restart", -1, LoopType::Restart, 100.5f, 0.5f, false},
};

TEST_F(TweenTest, LoopsRestartOrYoyoAndCompleteOnceAtTheEnd) {
    for (const LoopCase& c : kLoopCases) {
        SCOPED_TRACE(c.what);
        for (float dt : {1.0f / 60.0f, 0.25f}) {  // small steps, and steps that jump loop ends
            float x = 0;
            int completions = 0;
            Tween t = Tween::Value(0, 1, 1, [&x](float v) { x = v; })
                          .SetEase(Ease::Linear)
                          .SetLoops(c.loops, c.type)
                          .OnComplete([&] { ++completions; });
            StepSeconds(c.at, dt);
            // Looser than kEps because the longest row adds up about 6075 frames of 1/60 s.
            EXPECT_NEAR(x, c.expected, 1e-3f) << "dt=" << dt;
            EXPECT_EQ(completions, c.finished ? 1 : 0);
            EXPECT_EQ(t.IsActive(), !c.finished);
            // The endless rows are still running here, and their callbacks refer to x and
            // completions, which end with this pass. Without the kill, the next pass would step a
            // tween that writes to dead variables.
            t.Kill();
        }
    }
}

TEST_F(TweenTest, OneLongFrameCanEndEveryLoopAtOnce) {
    float x = 0;
    int completions = 0;
    // Five loops of 0.1 s take 0.5 s, far less than the ten-second frame below. Loops 1, 3 and 5
    // run forwards, so the value ends at 1, and OnComplete runs once for the whole tween, not once
    // per loop.
    Tween::Value(0, 1, 0.1f, [&x](float v) { x = v; }).SetLoops(5, LoopType::Yoyo).OnComplete([&] {
        ++completions;
    });
    Step(1, 10);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CompleteLandsOnTheEndAndCallsOnCompleteOnce) {
    float x = 0;
    int completions = 0;
    // Auto-kill is off so that the handle stays active after completion and IsComplete can still
    // be asked.
    Tween t = Linear(x, 10, 1).SetDelay(5).SetAutoKill(false).OnComplete([&] { ++completions; });
    Step();
    t.Complete();  // even before the delay is over
    EXPECT_EQ(x, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    t.Complete();
    // Kill(true) asks for completion first, but this tween is already complete, so OnComplete does
    // not run a second time. The kill still drops the tween.
    t.Kill(true);
    StepSeconds(1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillStopsWhereItIsUnlessAskedToComplete) {
    float a = 0, b = 0;
    int completions = 0;
    Tween ta = Linear(a, 10, 1).OnComplete([&] { ++completions; });
    Tween tb = Linear(b, 10, 1).OnComplete([&] { ++completions; });
    StepSeconds(0.5f);
    ta.Kill();
    // Completing on a kill happens inside the call: b is at 10 before another frame runs, and the
    // one completion counted comes from here.
    tb.Kill(true);
    EXPECT_NEAR(a, 5, kEps);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    StepSeconds(1);
    EXPECT_NEAR(a, 5, kEps);
    ta.Restart();  // a dead handle does nothing
    Step();
    EXPECT_NEAR(a, 5, kEps);
}

TEST_F(TweenTest, RestartJumpsBackToTheStartValueAndReplaysTheDelay) {
    float x = 2;
    int completions = 0;
    // Auto-kill would drop the tween at its end and leave the handle with nothing to restart.
    Tween t = Linear(x, 10, 1).SetDelay(0.5f).SetAutoKill(false).OnComplete([&] { ++completions; });
    StepSeconds(1.5f);
    EXPECT_EQ(x, 10);
    x = 7;  // a restart does not read the start again
    t.Restart();
    EXPECT_EQ(x, 2);
    EXPECT_TRUE(t.IsPlaying());
    // The delay takes the first 0.5 s again, which leaves half the run: 2 + (10 - 2) * 0.5 = 6.
    StepSeconds(1);
    EXPECT_NEAR(x, 6, kEps);
    StepSeconds(0.5f);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, PauseHoldsAndPlayGoesOn) {
    float x = 0;
    Tween t = Linear(x, 10, 1);
    StepSeconds(0.25f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsActive());
    StepSeconds(1);
    EXPECT_NEAR(x, 2.5f, kEps);
    t.Play();
    // The second spent paused does not count: 0.25 s before and 0.25 s after make half the run, so
    // x is 5.
    StepSeconds(0.25f);
    EXPECT_NEAR(x, 5, kEps);
}

TEST_F(TweenTest, ZeroDurationLandsOnTheEndInTheNextFrame) {
    float x = 0;
    int completions = 0;
    // Endless loops of no length would never finish, so a zero duration has to end the tween once,
    // whatever the loop count says.
    Linear(x, 3, 0).SetLoops(-1).OnComplete([&] { ++completions; });
    Step();
    EXPECT_EQ(x, 3);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TransformHelpersMoveTurnTheShortWayAndScale) {
    SceneObject& parent = world.CreateObject("Parent");
    parent.transform().SetPosition({10, 0, 0});
    SceneObject& o = world.CreateObject("Box", nullptr, &parent.transform());
    Transform& t = o.transform();
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalEulerAngles({0, 350, 0});
    // Move works in world space. The parent stands at x = 10, so the box already has the target's
    // x and should move in y alone; read as a local target, x would drift away from 10.
    Tween::Move(t, {10, 4, 0}, 1).SetEase(Ease::Linear);
    Tween::LocalRotate(t, {0, 10, 0}, 1).SetEase(Ease::Linear);
    Tween::Scale(t, {3, 3, 3}, 1).SetEase(Ease::Linear);
    StepSeconds(0.5f);
    EXPECT_NEAR(t.position().y, 2, kEps);
    EXPECT_NEAR(t.position().x, 10, kEps);
    EXPECT_LT(math::Angle(t.localRotation(), math::Euler({0, 0, 0})), 0.01f)
        << "350 -> 10 passes through 0, not 180";
    EXPECT_NEAR(t.localScale().x, 2, kEps);
    StepSeconds(0.5f);
    EXPECT_LT(math::Angle(t.localRotation(), math::Euler({0, 10, 0})), 0.01f);
}

TEST_F(TweenTest, RelativeAndFromTweensOffsetAndSwapTheEnds) {
    Transform& t = world.CreateObject("Box").transform();
    t.SetLocalPosition({2, 0, 0});
    // Relative adds to the start, 2 + 1 = 3. The tests of this kind that look just at the end can
    // leave the default ease in place.
    Tween::LocalMove(t, {1, 0, 0}, 1).SetRelative();
    StepSeconds(1);
    EXPECT_NEAR(t.localPosition().x, 3, kEps);

    // From swaps the ends: the given 9 becomes the start and the current 3 the end.
    Tween::LocalMove(t, {9, 0, 0}, 1).From();
    EXPECT_EQ(t.localPosition().x, 9) << "a From tween jumps to its start at once";
    StepSeconds(1);
    EXPECT_NEAR(t.localPosition().x, 3, kEps);

    // A relative turn goes the whole way round as written, not the short way.
    Tween::LocalRotate(t, {0, 360, 0}, 1).SetRelative().SetEase(Ease::Linear);
    StepSeconds(0.5f);
    EXPECT_LT(math::Angle(t.localRotation(), math::Euler({0, 180, 0})), 0.01f);
}

TEST_F(TweenTest, RotateByAddsItsTurnToWhateverElseTurnsTheTransform) {
    Transform& t = world.CreateObject("Axe").transform();
    // Each loop adds another 90 degrees instead of starting over, so two loops of 0.5 s turn 180
    // in one second.
    Tween::RotateBy(t, {90, 0, 0}, 0.5f).SetLoops(2);
    // Something else turns it about y meanwhile; both turns survive.
    StepSeconds(0.25f);
    // The y turn goes on the left while the x turn keeps adding on the right, which gives the
    // product in expected. A tween that wrote absolute rotations would wipe this turn out in its
    // next frame.
    t.SetLocalRotation(math::Euler({0, 30, 0}) * t.localRotation());
    StepSeconds(0.75f);
    const quat expected = math::Euler({0, 30, 0}) * math::Euler({180, 0, 0});
    EXPECT_LT(math::Angle(t.localRotation(), expected), 0.05f);
}

TEST_F(TweenTest, FadeDrivesGroupAlphaAndOnlyTheAlphaOfImagesAndLabels) {
    SceneObject& o = world.CreateObject("Panel");
    auto* group = o.AddComponent<CanvasGroup>();
    auto* image = o.AddComponent<Image>();
    auto* text = o.AddComponent<Text>();
    image->color = {1, 0, 0, 1};
    text->color = {0, 0, 1, 0};
    Tween::Fade(*group, 0, 1).SetEase(Ease::Linear);
    Tween::Fade(*image, 0.5f, 1).SetEase(Ease::Linear);
    Tween::Fade(*text, 1, 1).SetEase(Ease::Linear);
    StepSeconds(0.5f);
    EXPECT_NEAR(group->alpha, 0.5f, kEps);
    EXPECT_NEAR(image->color.a, 0.75f, kEps);
    EXPECT_NEAR(text->color.a, 0.5f, kEps);
    EXPECT_EQ(image->color.r, 1);
    EXPECT_EQ(text->color.b, 1);

    // The image's fade still has half a second to run and writes alpha too. ColorTo lasts longer,
    // so the final colour is its own.
    Tween::ColorTo(*image, {0, 1, 0, 1}, 1).SetEase(Ease::Linear);
    StepSeconds(1);
    EXPECT_EQ(image->color, (Color{0, 1, 0, 1}));
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedMidFlightIsDroppedUntouched) {
    SceneObject& gone = world.CreateObject("Gone");
    SceneObject& later = world.CreateObject("Later");
    auto* group = later.AddComponent<CanvasGroup>();
    int completions = 0;
    Tween move = Tween::Move(gone.transform(), {5, 0, 0}, 1).OnComplete([&] { ++completions; });
    Tween fade = Tween::Fade(*group, 0, 1).OnComplete([&] { ++completions; });
    float x = 0;
    // A plain float tween has no object of its own; SetTarget ties its life to one, so it is
    // dropped with it.
    Tween bound = Linear(x, 1, 1).SetTarget(gone);
    StepSeconds(0.5f);
    world.DestroyNow(gone);
    world.Destroy(later);  // at the end of the frame
    // Destroy takes effect at the end of this first frame, so the second is the first to run with
    // Later already gone.
    Step();
    Step();
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(bound.IsActive());
    // These handles are dead, so asking them to complete must not run OnComplete late.
    move.Complete();
    fade.Kill(true);
    StepSeconds(1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(TweenSystem::Current().activeCount(), 0u);
}

TEST_F(TweenTest, OnCompleteMayChainTweensThatStartWithTheNextFrame) {
    float a = 0, b = 0, spare = 0;
    Tween second;
    Tween first = Linear(a, 1, 0.5f).OnComplete([&] {
        second = Linear(b, 1, 0.5f);
        Linear(a, 0, 0.5f);  // and a third, on the value just finished
    });
    Linear(spare, 1, 1).Kill();  // a free slot after the first, which the chained one takes
    // The chained tween sits in a slot the running update has yet to reach, so the update must
    // skip it on purpose; otherwise b would already have moved.
    StepSeconds(0.5f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0) << "made during the update: not advanced by it";
    EXPECT_TRUE(second.IsPlaying());
    StepSeconds(0.25f);
    EXPECT_NEAR(b, 0.5f, kEps);
    EXPECT_NEAR(a, 0.5f, kEps);
    EXPECT_FALSE(first.IsActive());
}

TEST_F(TweenTest, CallbacksMayKillTweensIncludingTheirOwn) {
    float a = 0, b = 0;
    Tween other = Linear(b, 1, 1);
    Tween self;
    // The callback refers to self, so the variable is declared first and assigned here. With
    // auto-kill off, it is the Kill in the callback that ends the tween.
    self = Linear(a, 1, 0.5f).SetAutoKill(false).OnComplete([&] {
        other.Kill();
        self.Kill();
        for (int i = 0; i < 600; ++i) Linear(b, 1, 1);  // new chunks while the update walks
    });
    StepSeconds(0.5f);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(other.IsActive());
    // Just the 600 new tweens remain, so both killed ones have been taken off the count.
    EXPECT_EQ(TweenSystem::Current().activeCount(), 600u);

    // A setter that kills its own tween still owns its captures until it returns.
    float c = 0;
    Tween quitter;
    quitter = Tween::To([&c] { return c; },
                        [&c, &quitter](float v) {
                            c = v;
                            if (v >= 0.5f) {
                                quitter.Kill();
                                c += 100;
                            }
                        },
                        1, 1)
                  .SetEase(Ease::Linear);
    StepSeconds(0.75f);
    EXPECT_FALSE(quitter.IsActive());
    // The setter adds 100 in the first frame that reaches 0.5. That frame can overshoot slightly,
    // hence the wider tolerance; a further call would have left a larger value.
    EXPECT_NEAR(c, 100.5f, 0.02f);
}

TEST_F(TweenTest, ByIdAndByTargetTouchOnlyWhatMatches) {
    Transform& t = world.CreateObject("Box").transform();
    float open = 0, close = 0;
    Linear(open, 1, 1).SetId("Open");
    Linear(close, 1, 1).SetId("Close");
    Tween move = Tween::Move(t, {1, 0, 0}, 1);
    StepSeconds(0.5f);

    EXPECT_EQ(Tween::Pause("Open"), 1);
    StepSeconds(0.25f);
    EXPECT_NEAR(open, 0.5f, kEps);
    EXPECT_NEAR(close, 0.75f, kEps);
    EXPECT_EQ(Tween::Play("Open"), 1);
    // The restart takes effect at once: open is back at 0 without a frame in between.
    EXPECT_EQ(Tween::Restart("Open"), 1);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(Tween::Complete("Close"), 1);
    EXPECT_EQ(close, 1);
    EXPECT_EQ(Tween::Kill("Nothing"), 0);

    EXPECT_TRUE(Tween::IsTweening(t.gameObject()));
    // The float tweens have no target, so only the move on this transform is counted and killed.
    EXPECT_EQ(Tween::KillAll(t), 1);
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(Tween::Kill("Open", true), 1);
    EXPECT_EQ(open, 1);
}

TEST_F(TweenTest, HandlesOutliveTheirWorld) {
    Tween t;
    {
        // Tween::Value takes no world; with this second world alive, the new tween joins it and
        // not the fixture's.
        World other;
        float x = 0;
        t = Tween::Value(0, 1, 1, [&x](float v) { x = v; });
        other.Frame(0.5f);
        // One frame of 0.5 s is half the run, and OutQuad gives 1 - 0.5 * 0.5 = 0.75.
        EXPECT_NEAR(x, 0.75f, kEps);  // the default ease, OutQuad
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(t.IsActive());
    // By now x is gone as well, so completing here must not reach the setter.
    t.Kill(true);
    t.Restart();
    EXPECT_EQ(world.GetSystem<TweenSystem>(), nullptr) << "the other world's tween stayed there";
}

}  // namespace
