// The space convention the scene data is authored in: left-handed, y up, z forward, Euler z-x-y.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/math.h"

namespace {

::testing::AssertionResult Near(vec3 a, vec3 b, float eps = 1e-4f) {
    if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(Math, EulerTurnsTheAxesTheWayTheSceneDataMeansThem) {
    struct Case {
        vec3 euler, v, want;
    };
    const vec3 f = math::kForward, r = math::kRight, u = math::kUp;
    const Case cases[] = {
        {{0, 90, 0}, f, r},  // yaw right
        {{0, -90, 0}, f, -r},
        {{90, 0, 0}, f, -u},  // pitch down
        {{0, 0, 90}, r, u},   // roll
        {{0, 180, 0}, f, -f},
        // Roll first, then pitch, then yaw: the forward axis only feels pitch and yaw.
        {{90, 90, 45}, f, -u},
        {{0, 90, 90}, r, u},
        {{90, 90, 0}, u, r},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(math::Euler(c.euler) * c.v, c.want))
            << c.euler.x << "," << c.euler.y << "," << c.euler.z;
}

TEST(Math, ToEulerGivesBackTheSameRotation) {
    const vec3 cases[] = {{0, 0, 0},   {10, 20, 30},  {-30, 200, 45},    {89.5f, 30, 20},
                          {90, 40, 0}, {-90, 10, 0},  {-89.7f, 120, 70}, {0, 359.9f, 0},
                          {180, 0, 0}, {45, -45, 170}};
    for (vec3 e : cases) {
        const quat q = math::Euler(e);
        const vec3 back = math::ToEuler(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        EXPECT_LT(math::Angle(math::Euler(back), q), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    EXPECT_TRUE(Near(math::ToEuler(math::Euler({10, 20, 30})), {10, 20, 30}, 1e-3f));
    EXPECT_TRUE(Near(math::ToEuler(math::Euler({-10, -20, -30})), {350, 340, 330}, 1e-3f));
}

TEST(Math, LookRotationPointsForwardAlongTheDirectionWithUpKeptUp) {
    const vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {3, 4, 5}, {-1, -2, 0.5f}, {0, 1, 0}, {0, -7, 0}};
    for (vec3 d : dirs) {
        const quat q = math::LookRotation(d);
        EXPECT_TRUE(Near(q * math::kForward, glm::normalize(d))) << d.x << "," << d.y << "," << d.z;
        EXPECT_NEAR(glm::dot(q * math::kRight, math::kUp), 0.0f, 1e-5f);  // never rolled
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    }
    EXPECT_LT(math::Angle(math::LookRotation({1, 0, 0}), math::Euler({0, 90, 0})), 0.01f);
    EXPECT_EQ(math::LookRotation({0, 0, 0}), math::kIdentity);
}

TEST(Math, HeadingOnlyQuaternionKeepsTheYawOfALook) {
    // The game flattens a look at something above or below to a heading: (0, q.y, 0, q.w).
    const vec3 dirs[] = {{1, 1, 1}, {-2, -3, 1}, {0, 0.5f, -1}, {5, -0.1f, 0}};
    for (vec3 d : dirs) {
        const quat q = math::LookRotation(d);
        const quat heading = glm::normalize(quat(q.w, 0, q.y, 0));
        EXPECT_TRUE(Near(heading * math::kForward, glm::normalize(vec3(d.x, 0, d.z))));
        EXPECT_TRUE(Near(heading * math::kUp, math::kUp));
    }
}

TEST(Math, InterpolationClampsItsFactor) {
    EXPECT_EQ(math::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_EQ(math::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_TRUE(Near(math::Lerp(vec3(0), vec3(2), 0.25f), vec3(0.5f)));
    EXPECT_LT(math::Angle(math::Slerp(math::kIdentity, math::Euler({0, 90, 0}), 2.0f),
                          math::Euler({0, 90, 0})),
              0.01f);
    EXPECT_NEAR(math::Angle(math::kIdentity, math::Euler({0, 0, 170})), 170.0f, 0.01f);
    EXPECT_NEAR(math::Angle(math::kIdentity, math::Euler({0, 0, 190})), 170.0f, 0.01f);
}

// Clips keep the arc between neighbouring keys; sampling through it must give the very bits a
// plain slerp gives, or animated characters drift from what they did before.
TEST(Math, SlerpThroughAKeptArcIsSlerpToTheBit) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angle(-180, 180), factor(-0.2f, 1.2f);
    auto bits = [](quat q) {
        uint32_t b[4];
        std::memcpy(b, &q, sizeof b);
        return std::vector<uint32_t>(b, b + 4);
    };
    std::vector<std::pair<quat, quat>> ends;
    for (int i = 0; i < 300; ++i) {
        const quat a = math::Euler({angle(rng), angle(rng), angle(rng)});
        ends.push_back({a, math::Euler({angle(rng), angle(rng), angle(rng)})});
        ends.push_back({a, -a});                                   // opposite signs, same turn
        ends.push_back({a, a * math::Euler({0, 0.001f * i, 0})});  // close: mixed straight
        ends.push_back({a, glm::normalize(a * 1.0001f)});          // the same turn, rescaled
    }
    for (auto [a, b] : ends) {
        const math::SlerpArc arc = math::Arc(a, b);
        for (float t : {0.0f, 1.0f, factor(rng), factor(rng), factor(rng)})
            ASSERT_EQ(bits(math::Slerp(a, arc, t)), bits(math::Slerp(a, b, t))) << t;
    }
}

}  // namespace
