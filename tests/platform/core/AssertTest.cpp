#include <gtest/gtest.h>

#include "platform/core/Assert.h"

namespace {

// The build the tests run is optimised; its assertions must still be evaluated, or a broken
// rule would pass every test unseen.
TEST(AssertDeathTest, AFailedAssertionAbortsWithItsMessageAndPlace) {
    if (!TAPSTOP_ASSERTIONS)
        GTEST_SKIP() << "a build without assertions";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int evaluated = 0;
    TAPSTOP_ASSERT(++evaluated == 1, "never fails");
    EXPECT_EQ(evaluated, 1) << "the condition is evaluated once";
    EXPECT_DEATH(
        TAPSTOP_ASSERT(evaluated == 2, "a rule only a programming mistake breaks"),
        "AssertTest.cpp:[0-9]+: assertion failed: a rule only a programming mistake breaks");
}

} // namespace
