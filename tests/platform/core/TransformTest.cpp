/*
 * Checks object poses, the Euler and quaternion conversions and the seeded random source. The
 * transform tests build a world of their own and go through scene objects, while the round trip
 * and the random test call the platform code directly. Poses are compared by the length of a
 * difference, within a small tolerance.
 */
#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "support/TestWorld.h"

namespace {

TEST(TransformTest, YawFollowsHeadingAndLookAt) {
    tapstop::test::TestWorld world;
    auto& o = world.engine->scene().createObject("O");
    struct Case {
        glm::vec3 target;
        float yaw;
    };
    // Yaw runs from +Z towards +X and is compared without wrapping, so a target on -X must give
    // 270 and not -90. Comparing forward() with the normalized target works only while the object
    // sits at the origin.
    for (const Case& c : {Case{{0, 0, 5}, 0.0f}, Case{{5, 0, 0}, 90.0f}, Case{{0, 0, -5}, 180.0f},
                          Case{{-5, 0, 0}, 270.0f}}) {
        o.transform().lookAt(c.target);
        EXPECT_NEAR(o.transform().yaw(), c.yaw, 1e-3) << c.target.x << "," << c.target.z;
        EXPECT_NEAR(glm::length(o.transform().forward() - glm::normalize(c.target)), 0.0f, 1e-5);
    }
}

TEST(TransformTest, WorldPoseComposesThroughParentsAndSurvivesReparenting) {
    tapstop::test::TestWorld world;
    auto& parent = world.engine->scene().createObject("P");
    auto& child = world.engine->scene().createObject("C", &parent);
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale(glm::vec3(2.0f));
    child.transform().setLocalPosition({0, 0, 1});
    // The offset (0, 0, 1) is scaled to (0, 0, 2), turned by the parent's yaw of 90 to (2, 0, 0),
    // then moved by (10, 0, 0) to x = 12.
    EXPECT_NEAR(glm::length(child.transform().position() - glm::vec3(12, 0, 0)), 0.0f, 1e-5);
    EXPECT_NEAR(child.transform().yaw(), 90.0f, 1e-3);
    // Detaching keeps the world pose, so the parent's scale of 2 must end up in the child's own
    // values.
    child.transform().setParent(nullptr);
    EXPECT_NEAR(glm::length(child.transform().position() - glm::vec3(12, 0, 0)), 0.0f, 1e-5);
    EXPECT_NEAR(child.transform().lossyScale().x, 2.0f, 1e-5);
    EXPECT_EQ(parent.transform().childCount(), 0);
}

TEST(TransformTest, EulerAnglesRoundTrip) {
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(80, 0, 45)}) {
        const glm::vec3 back = platform::quatToEuler(platform::eulerToQuat(e));
        EXPECT_NEAR(glm::length(back - e), 0.0f, 1e-3) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(RandomTest, RangesHonourTheirBoundsAndReplayFromASeed) {
    platform::Random a(7);
    platform::Random b(7);
    bool sawMin = false;
    bool sawMaxMinusOne = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = a.range(2, 5);
        EXPECT_EQ(v, b.range(2, 5));
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 4) << "the maximum itself is never drawn";
        sawMin = sawMin || v == 2;
        sawMaxMinusOne = sawMaxMinusOne || v == 4;
        const float f = a.range(4.0f, 6.0f);
        // Drawn and dropped to keep b in step with a; without it the next integers would come from
        // different places in the sequence.
        b.range(4.0f, 6.0f);
        ASSERT_GE(f, 4.0f);
        ASSERT_LE(f, 6.0f);
    }
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    // The upper bound is exclusive for integers, yet an empty range returns its minimum.
    EXPECT_EQ(a.range(3, 3), 3);
}

} // namespace
