// Animation curves: evaluation between, at and beyond keys, linear and smooth, and the reader's
// located errors.
#include <gtest/gtest.h>

#include "platform/animation/animation_curve.h"
#include "platform/reflect/load_context.h"

namespace {

// Checks curves from two sides: sampling ones built from keys, and reading them from JSON and
// sampling the result. Both tests walk tables of cases. In the reading test a fresh context
// collects one row's errors, and the sampled value then shows whether the curve was replaced.
TEST(AnimationCurve, EvaluatesLinearAndSmoothSegmentsAndHoldsBeyondTheEnds) {
    const AnimationCurve linear({{0, 0}, {0.5f, 1}, {1, 1}});
    const AnimationCurve smooth({{0, 0}, {1, 1}}, true);
    struct Case {
        // A reference is enough even for the default-constructed row: brace initialization extends
        // the temporary's life to that of the array.
        const AnimationCurve& curve;
        float t, value;
    };
    // The linear rows at 0.25 lie halfway from 0 to 1 over half a second, giving 0.5. The smooth
    // rows follow 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    const Case cases[] = {
        {linear, -1, 0},
        {linear, 0, 0},
        {linear, 0.25f, 0.5f},
        {linear, 0.75f, 1},
        {linear, 2, 1},
        {smooth, 0.25f, 0.15625f},
        {smooth, 0.5f, 0.5f},
        {smooth, 0.9f, 0.972f},
        {AnimationCurve(), 0.3f, 0},
        {AnimationCurve::Constant(2), 7, 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.value, 1e-5f) << c.t;
    // A step written as two keys at one time jumps there.
    const AnimationCurve step({{0, 1}, {0.5f, 1}, {0.5f, 0}, {1, 0}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.499f), 1);
    // At the shared time itself the later key wins.
    EXPECT_FLOAT_EQ(step.Evaluate(0.5f), 0);
}

TEST(AnimationCurve, ReadsBothFormsAndLocatesFaultsLeavingTheCurveAsItWas) {
    struct Case {
        const char* json;
        const char* error;  // "" when it reads
    };
    const Case cases[] = {
        {R"([[0, 1], [1, 0]])", ""},
        {R"({"keys": [[0, 1], [1, 0]], "smooth": true})", ""},
        {R"([[0, 1], [1]])", "/1: expected a key [time, value]"},
        {R"([[1, 1], [0.5, 0]])", "/1: keys must be in time order"},
        {R"({"keys": [[0, 1]], "smooth": 3})", "/smooth: expected true or false"},
        {R"({"key": [[0, 1]]})", "/key: a curve has no key 'key'"},
        {R"({"smooth": true})", "a curve needs \"keys\""},
        {R"(5)", "expected a curve"},
    };
    for (const Case& c : cases) {
        // No row's JSON yields 7, so reading 7 back proves that a failed read left the curve
        // untouched.
        AnimationCurve curve = AnimationCurve::Constant(7);
        PlainLoadContext ctx;
        Codec<AnimationCurve>::Read(curve, Json::parse(c.json), ctx);
        if (*c.error == 0) {
            EXPECT_TRUE(ctx.errors.empty()) << c.json;
            EXPECT_FLOAT_EQ(curve.Evaluate(0), 1) << c.json;
            continue;
        }
        // This asserts rather than expects because the next line indexes the first error.
        ASSERT_EQ(ctx.errors.size(), 1u) << c.json;
        EXPECT_NE(ctx.errors[0].find(c.error), std::string::npos) << ctx.errors[0];
        EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 7) << c.json;
    }
}

}  // namespace
