// Damping, heading-only looks, alignment and nearest-transform picks.
#include <gtest/gtest.h>

#include <cmath>

#include "game/character/as_methods.h"
#include "platform/core/scene_object.h"
#include "support/test_world.h"

namespace {

using AsMethods = TestWorld;

// Damp covers the share 1 - e^(-speed * dt) of the way to the target. With speed ln 2 and dt 1
// that is one half, so 2 + 8 * 0.5 = 6.
TEST_F(AsMethods, DampStaysBetweenSourceAndTarget) {
    struct Case {
        float speed, dt, expect;
    };
    // speed*dt = 0 keeps the source; a negative product clamps to the source; a huge one nears the
    // target.
    for (Case c : {Case{0, 1, 2}, Case{5, 0, 2}, Case{-3, 1, 2}, Case{std::log(2.0f), 1, 6},
                   Case{1e4f, 1, 10}}) {
        EXPECT_NEAR(ASMethods::Damp(2.0f, 10.0f, c.speed, c.dt), c.expect, 1e-4)
            << c.speed << "*" << c.dt;
    }
    // The vector form damps each component by the same share, here half of 4 and of -4.
    const vec3 v = ASMethods::Damp(vec3(0), vec3(4, 0, -4), std::log(2.0f), 1);
    EXPECT_NEAR(v.x, 2, 1e-4);
    EXPECT_NEAR(v.z, -2, 1e-4);
    // No tolerance here: even a huge product must not carry the result past the target.
    EXPECT_LE(ASMethods::Damp(0.0f, 1.0f, 1e9f, 1e9f), 1.0f);
}

TEST_F(AsMethods, LookAtTurnsAboutTheVerticalOnly) {
    SceneObject& o = world.CreateObject("o");
    o.transform().SetPosition({1, 0, 1});
    // From (1, 0, 1) the target lies 10 along x and 500 up. Without the height only +x is left, a
    // yaw of 90 degrees.
    ASMethods::LookAt(vec3(11, 500, 1), &o.transform());  // far above: only the heading counts
    const quat high = o.transform().rotation();
    ASMethods::LookAt(vec3(11, 0, 1), &o.transform());
    EXPECT_LT(math::Angle(high, o.transform().rotation()), 0.01f);
    EXPECT_LT(math::Angle(high, math::Euler({0, 90, 0})), 0.01f);  // facing +x
    const vec3 f = o.transform().forward();
    EXPECT_NEAR(f.y, 0, 1e-5);

    // The object still has its yaw of 90 degrees from above. The expected yaw of 0 shows that
    // LookAtX replaces the whole rotation and not just the pitch.
    ASMethods::LookAtX(vec3(1, -10, 11), &o.transform());  // 45 degrees down, heading dropped
    EXPECT_LT(math::Angle(o.transform().rotation(), math::Euler({45, 0, 0})), 0.01f);
}

TEST_F(AsMethods, SmoothedLookConvergesAtTheSameRateAtAnyFrameRate) {
    // Each run turns a fresh object that starts 90 degrees away from the target. The world's frame
    // comes before the look because LookAt is given no time step and depends on the world's clock.
    auto turnFor = [&](float dt, int frames) {
        SceneObject& o = world.CreateObject("o");
        for (int i = 0; i < frames; ++i) {
            world.Frame(dt);
            ASMethods::LookAt(vec3(10, 0, 0), &o.transform(), 2.0f);
        }
        return math::Angle(o.transform().rotation(), math::Euler({0, 90, 0}));
    };
    // 15 frames at 30 per second and 60 at 120 both last half a second. At rate 2 the angle left
    // is 90 * e^-1, about 33 degrees.
    const float at30 = turnFor(1.0f / 30, 15);
    const float at120 = turnFor(1.0f / 120, 60);
    EXPECT_NEAR(at30, at120, 0.5f);
    EXPECT_NEAR(at30, 90.0f * std::exp(-1.0f),
                2.0f);  // half a second at rate 2: e^-1 of the way left
}

TEST_F(AsMethods, ClosestPicksTheStrictlyNearestAndKeepsTheEarlierOnTies) {
    auto& a = world.CreateObject("a").transform();
    auto& b = world.CreateObject("b").transform();
    auto& c = world.CreateObject("c").transform();
    a.SetPosition({5, 0, 0});
    b.SetPosition({-5, 0, 0});
    c.SetPosition({0, 0, 9});
    EXPECT_EQ(ASMethods::GetClosestTranfrom({}, vec3(0)), nullptr);
    // a and b are both 5 away and c is 9 away, so the order in the list decides between a and b.
    EXPECT_EQ(ASMethods::GetClosestTranfrom({&c, &a, &b}, vec3(0)), &a);
    EXPECT_EQ(ASMethods::GetClosestTranfrom({&c, &b, &a}, vec3(0)), &b);
    // A transform measured from itself is not left out: c is at distance 0 and wins.
    EXPECT_EQ(ASMethods::GetClosestTranfrom({&a, &b, &c}, &c), &c);
    EXPECT_EQ(ASMethods::BoolCondition(true, 1.5f, 3.0f), 1.5f);
    EXPECT_EQ(ASMethods::BoolCondition<Transform*>(false, &a, &b), &b);
}

TEST_F(AsMethods, AlignUsesTheLocalPoseOfTheAlignmentTransformAsWorldPose) {
    SceneObject& parent = world.CreateObject("p");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    SceneObject& mark = world.CreateObject("mark", nullptr, &parent.transform());
    // Under the parent's yaw of 90 degrees the mark stands at (12, 1, 0) in the world, well apart
    // from its local (0, 1, 2), so the two poses can't be confused.
    mark.transform().SetLocalPosition({0, 1, 2});
    SceneObject& target = world.CreateObject("t");
    auto* align = target.AddComponent<Align>();
    align->AlignTransform(&mark.transform());
    EXPECT_EQ(target.transform().position(), vec3(0, 1, 2));  // not the mark's world position
    EXPECT_NE(mark.transform().position(), vec3(0, 1, 2));

    // UnParent keeps the world pose; on a root it changes nothing.
    SceneObject& child = world.CreateObject("child", nullptr, &parent.transform());
    child.transform().SetLocalPosition({0, 0, 3});
    // The child's world position is (13, 0, 0). UnParent has to rewrite the local pose to keep it
    // there once the parent's offset and turn are gone.
    const vec3 before = child.transform().position();
    auto* a2 = child.AddComponent<Align>();
    a2->UnParent();
    EXPECT_EQ(child.transform().parent(), nullptr);
    EXPECT_LT(glm::length(child.transform().position() - before), 1e-4f);
    a2->UnParent();
    EXPECT_LT(glm::length(child.transform().position() - before), 1e-4f);
}

}  // namespace
