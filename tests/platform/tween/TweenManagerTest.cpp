/*
 * Checks the easing curve on its own, then whole tweens that are advanced by hand, so the elapsed
 * time is exact and no clock is involved. Their callbacks record into locals of the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/tween/TweenManager.h"

namespace {

using platform::TweenCurve;
using platform::TweenManager;

TEST(TweenManagerTest, SineEaseInCurve) {
    EXPECT_FLOAT_EQ(TweenManager::evaluate(TweenCurve::SineEaseIn, 0.0f), 0.0f);
    EXPECT_NEAR(TweenManager::evaluate(TweenCurve::SineEaseIn, 0.5f),
                1.0f - std::cos(std::numbers::pi / 4), 1e-6);
    EXPECT_FLOAT_EQ(TweenManager::evaluate(TweenCurve::SineEaseIn, 1.0f), 1.0f);
}

TEST(TweenManagerTest, StepsThenEndsWithTheTargetValue) {
    TweenManager tweens;
    std::vector<float> values;
    int ends = 0;
    tweens.start(
        "k", 2.0f, 4.0f, 0.5f, TweenCurve::SineEaseIn, [&](float v) { values.push_back(v); },
        [&] { ++ends; });
    // Two quarter seconds fill the half second; the third comes after the end and must trigger
    // neither callback again.
    tweens.advance(0.25f);
    tweens.advance(0.25f);
    tweens.advance(0.25f);
    ASSERT_EQ(values.size(), 2u);
    // Halfway in time gives 2 + 2 * (1 - 0.7071), about 2.586.
    EXPECT_NEAR(values[0], 2.0f + 2.0f * (1.0f - std::cos(std::numbers::pi_v<float> / 4)), 1e-5);
    EXPECT_FLOAT_EQ(values[1], 4.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(tweens.running("k"));
}

TEST(TweenManagerTest, ANewTweenUnderARunningKeyStopsTheOld) {
    TweenManager tweens;
    int oldEnds = 0;
    float last = -1;
    tweens.start(
        "k", 0, 1, 1.0f, TweenCurve::Linear, [](float) {}, [&] { ++oldEnds; });
    tweens.advance(0.5f);
    tweens.start("k", 10, 20, 1.0f, TweenCurve::Linear, [&](float v) { last = v; });
    tweens.advance(0.5f);
    EXPECT_EQ(oldEnds, 0);
    // 10 + 10 * 0.5: the new tween counts from zero. Had it kept the old half second, it would
    // already read 20.
    EXPECT_FLOAT_EQ(last, 15.0f);
    EXPECT_EQ(tweens.count(), 1u);
}

} // namespace
