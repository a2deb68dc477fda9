#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "support/TestWorld.h"

namespace tapstop::test {
namespace {

TEST(InputBackTest, TheBackKeyIsSeenDuringTheNextFrameOnly) {
    TestWorld w;
    platform::Input& input = w.engine->input();
    EXPECT_FALSE(input.backPressed());
    input.pressBack();
    // Not before the frame starts: a behaviour in the middle of a frame sees a steady value.
    EXPECT_FALSE(input.backPressed());
    w.step();
    EXPECT_TRUE(input.backPressed());
    w.step();
    EXPECT_FALSE(input.backPressed());
    // Two presses between frames are one press.
    input.pressBack();
    input.pressBack();
    w.step();
    EXPECT_TRUE(input.backPressed());
    w.step();
    EXPECT_FALSE(input.backPressed());
}

} // namespace
} // namespace tapstop::test
