/*
 * Checks that getPointOfScore() lies the lane's fraction of the way from Start to End in all three
 * coordinates, and that fractions outside 0 to 1 give the lane's ends.
 */
#include <gtest/gtest.h>

#include "common/PositionStruct.h"

namespace {

TEST(PositionStructTest, ScoringPointIsTheClampedFractionOfTheWay) {
    const struct {
        float fraction;
        glm::vec3 expected;
    } cases[] = {
        {0.5f, {5, 2, 20}},
        {-1.0f, {0, 2, 0}},
        {2.0f, {10, 2, 40}},
        {0.25f, {2.5f, 2, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        const PositionStruct lane{{0, 2, 0}, {10, 2, 40}, c.fraction};
        EXPECT_NEAR(glm::distance(lane.getPointOfScore(), c.expected), 0.0f, 1e-5);
    }
}

} // namespace
