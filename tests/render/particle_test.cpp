// Particle systems: emission by rate and burst, per-particle emit parameters, lifetime expiry,
// gravity and size over life, the cap, and copies made from a template.
#include <gtest/gtest.h>

#include "platform/render/particle_system.h"
#include "support/test_world.h"

namespace {

// Steps particle systems through simulated time and compares their counts, positions and colours
// with figures worked out from rate, burst and lifetime. Four tests get an idle system from Make,
// set its fields and then start it with Play or Emit, so no particle is born under half-set
// values. The last two load scene text instead, one to copy a template and one to read back the
// loader's errors.
class ParticleTest : public TestWorld {
  protected:
    ParticleSystem& Make(vec3 position = vec3(0)) {
        SceneObject& o = world.CreateObject("Effect");
        o.SetActive(false);  // so it does not play on enable before it is set up
        o.transform().SetPosition(position);
        auto* ps = o.AddComponent<ParticleSystem>();
        // With this off, switching the object back on below enables the system without starting a
        // run, so the caller begins with no particles.
        ps->playOnAwake = false;
        o.SetActive(true);
        return *ps;
    }
};

TEST_F(ParticleTest, RateAndBurstEmitWithinTheRunAndParticlesOutliveIt) {
    ParticleSystem& ps = Make();
    ps.duration = 1;
    ps.rateOverTime = 30;
    ps.burstCount = 5;
    ps.startLifetime = 0.5f;
    ps.Play();
    EXPECT_EQ(ps.particleCount(), 5) << "the burst comes with Play";
    StepSeconds(0.2f);
    EXPECT_NEAR(ps.particleCount(), 11, 1);  // 6 by the rate so far
    // Now 1.1 s in, past the 1 s run. With a 0.5 s lifetime the burst is gone and the survivors
    // were born after 0.6 s: 0.4 s at 30 a second makes 12.
    StepSeconds(0.9f);
    EXPECT_FALSE(ps.isPlaying());
    // Those born in the last 0.4 s of the run are still alive.
    EXPECT_NEAR(ps.particleCount(), 12, 1);
    EXPECT_TRUE(ps.IsAlive());
    // At 1.6 s even a particle born at the very end of the run has passed its last moment, 1.5 s.
    StepSeconds(0.5f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleTest, EmitParamsSetEachParticleAndTheRestComesFromTheMainSettings) {
    ParticleSystem& ps = Make({3, 0, 0});
    ps.startColor = {0, 0, 1, 1};
    ps.startSize = 2;
    ps.startSpeed = 0;
    // Size is left unset here, so both red particles must take startSize, 2, while position,
    // rotation and colour override the system's own.
    EmitParams p;
    p.position = vec3(1, 2, 3);
    p.rotation = 45;
    p.startColor = Color{1, 0, 0, 1};
    ps.Emit(p, 2);
    ps.Emit(1);
    ASSERT_EQ(ps.particleCount(), 3);
    for (int i = 0; i < 2; ++i) {
        const Particle& q = ps.particles()[i];
        EXPECT_EQ(q.position, vec3(1, 2, 3));
        EXPECT_EQ(q.rotation, 45);
        EXPECT_EQ(q.color, (Color{1, 0, 0, 1}));
        EXPECT_EQ(q.size, 2);
    }
    EXPECT_EQ(ps.particles()[2].position, vec3(3, 0, 0)) << "at the object without a position";
    EXPECT_EQ(ps.particles()[2].color, (Color{0, 0, 1, 1}));
    EXPECT_FALSE(ps.isPlaying()) << "emitting does not start a run";
}

TEST_F(ParticleTest, GravityBendsTheFlightAndSizeFollowsTheLifeCurve) {
    ParticleSystem& ps = Make();
    ps.gravityModifier = 1;
    ps.startLifetime = 2;
    // The size factor falls in a line from 1 at birth to 0 at death, so one second into a
    // two-second life it is 0.5.
    ps.sizeOverLifetime = 0;
    EmitParams p;
    p.velocity = vec3(2, 0, 0);
    ps.Emit(p, 1);
    StepSeconds(1);
    ASSERT_EQ(ps.particleCount(), 1);
    const Particle& q = ps.particles()[0];
    EXPECT_NEAR(q.position.x, 2, 0.05f);
    // Stepping adds an error of about half of g times the step: at 60 steps a second that is 0.08,
    // inside the 0.15 allowed.
    EXPECT_NEAR(q.position.y, -0.5f * 9.81f, 0.15f);  // stepped per frame, close to the curve
    EXPECT_NEAR(q.velocity.y, -9.81f, 0.01f);
    EXPECT_NEAR(q.size, 0.5f, 0.02f) << "halfway from full size to none";
}

TEST_F(ParticleTest, TheCapDropsWhatIsBeyondItAndStopClearsEverything) {
    ParticleSystem& ps = Make();
    ps.maxParticles = 3;
    ps.Emit(10);
    EXPECT_EQ(ps.particleCount(), 3);
    ps.Play();
    ps.Stop();
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

// Hit sparks are copies of a switched-off template: each copy runs its own particles and, with
// the Destroy stop action, removes itself when they are gone.
TEST_F(ParticleTest, CopiesOfATemplateRunOnTheirOwnAndRemoveThemselves) {
    LoadResult r = LoadSceneString(R"({ "name": "Test", "objects": [
        { "id": "Spark", "active": false, "components": [ { "type": "ParticleSystem",
            "duration": 0.2, "rateOverTime": 0, "burstCount": 6, "startLifetime": 0.4,
            "startSpeed": 3, "shapeAngle": 30, "stopAction": "Destroy",
            "material": "materials/dust.material.json" } ] } ] })");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    SceneObject& templ = *r.roots[0];
    // The copy is switched off like its template, so it plays once SetActive turns it on.
    SceneObject* a = world.Instantiate(templ, {5, 0, 0}, math::kIdentity);
    a->SetActive(true);
    StepSeconds(0.1f);
    // The second copy starts 0.1 s after the first, and that gap lets the checks below catch one
    // gone and the other still there.
    SceneObject* b = world.Instantiate(templ, {-5, 0, 0}, math::kIdentity);
    b->SetActive(true);
    auto& pa = *a->GetComponent<ParticleSystem>();
    auto& pb = *b->GetComponent<ParticleSystem>();
    EXPECT_EQ(pa.particleCount(), 6);
    EXPECT_EQ(pb.particleCount(), 6);
    EXPECT_EQ(templ.GetComponent<ParticleSystem>()->particleCount(), 0);
    EXPECT_EQ(pa.material, templ.GetComponent<ParticleSystem>()->material) << "shared";
    for (const Particle& q : pa.particles()) {
        EXPECT_GT(q.position.y, 0) << "leaves along the object's up axis";
        // At speed 3 a spark covers 0.3 in 0.1 s, so it cannot have drifted further than that
        // sideways.
        EXPECT_NEAR(q.position.x, 5, 0.3f);
    }
    // The copies destroy themselves, so they are watched through Refs, which turn false, rather
    // than through raw pointers that would dangle.
    Ref<SceneObject> first(a), second(b);
    // The first copy is now 0.45 s old, past its 0.4 s lifetime; the second is 0.35 s old and
    // still has its sparks.
    StepSeconds(0.35f);
    EXPECT_FALSE(first) << "done: its particles died after the run";
    EXPECT_TRUE(second);
    StepSeconds(0.2f);
    EXPECT_FALSE(second);
    EXPECT_TRUE(templ.alive());
}

}  // namespace

namespace {
// Scene data that would flood every frame is refused where it is written.
TEST_F(ParticleTest, CountsAndListsBeyondTheirBoundsAreLocatedErrors) {
    std::string many = "[";
    for (int i = 0; i < 100000; ++i) many += i ? ",[0,0,0.5]" : "[0,0,0.5]";
    many += "]";
    struct Case {
        std::string component;
        std::string error;
    };
    for (const Case& c : {
             Case{R"({ "type": "ParticleSystem", "maxParticles": 100000000 })",
                  "/objects/0/components/0/maxParticles: expected a count from 0 to 10000, got "
                  "100000000"},
             Case{R"({ "type": "ParticleSystem", "rateOverTime": 1e9 })",
                  "/objects/0/components/0/rateOverTime: expected particles per second from 0 "
                  "to 10000"},
             Case{R"({ "type": "LineRenderer", "positions": )" + many + " }",
                  "/objects/0/components/0/positions: a list of 100000 entries; at most 1024 are "
                  "taken"},
         }) {
        // The text must yield exactly one error. The component is about a megabyte in the list
        // case, so failure messages are cut short with substr.
        LoadResult r = LoadSceneString(R"({ "objects": [ { "id": "A", "components": [ )" +
                                       c.component + " ] } ] }");
        ASSERT_EQ(r.errors.size(), 1u) << c.component.substr(0, 80);
        EXPECT_NE(r.errors[0].find(c.error), std::string::npos) << r.errors[0].substr(0, 300);
    }
}
}  // namespace
