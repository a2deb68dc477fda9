/*
 * Checks when coroutines started by a component resume: once per frame, after a span of real time,
 * or after a span of scaled game time. The component counts its resumptions and sets flags, and
 * the tests step the world's clock and read them.
 */
#include <gtest/gtest.h>

#include "platform/scene/FieldCodec.h"

#include "support/TestWorld.h"

namespace {

using platform::Routine;

class Waiter : public platform::Component {
public:
    static void describe(platform::FieldTable<Waiter>&) {}
    int steps = 0;
    bool realDone = false;
    bool scaledDone = false;
    double realEnd = -1;

    Routine realWait(double seconds) {
        ++steps;
        co_await platform::WaitForRealSeconds{seconds};
        realDone = true;
        realEnd = engine().time().realtimeSinceStartup();
    }
    Routine scaledWait(double seconds) {
        co_await platform::WaitForSeconds{seconds};
        scaledDone = true;
    }
    // Has no end of its own and runs until the engine drops it. The count rises once at the start
    // and once per resumption.
    Routine counter() {
        for (;;) {
            ++steps;
            co_await platform::NextFrame{};
        }
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.registry().add<Waiter>("Waiter");
        world.load(R"({"objects": [{"name": "W", "components": [{"type": "Waiter"}]}]})");
        waiter = world.find("W")->getComponent<Waiter>();
    }
    tapstop::test::TestWorld world;
    Waiter* waiter = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartingCall) {
    waiter->startRoutine(waiter->realWait(1.0));
    EXPECT_EQ(waiter->steps, 1);
}

TEST_F(RoutineTest, RealWaitEndsOnTimeWhileTimeScaleIsZeroAndScaledWaitStandsStill) {
    world.engine->time().setTimeScale(0.0f);
    const double start = world.clock.now();
    waiter->startRoutine(waiter->realWait(1.0));
    waiter->startRoutine(waiter->scaledWait(0.5));
    // After 0.9 s the one-second wait is still pending, and after 1.1 s it is over. The scaled
    // wait gains nothing in 4.1 s of real time, then finishes within 0.6 s once the scale is 1.
    world.stepSeconds(0.9);
    EXPECT_FALSE(waiter->realDone);
    world.stepSeconds(0.2);
    EXPECT_TRUE(waiter->realDone);
    EXPECT_GE(waiter->realEnd - start, 1.0 - 1e-9);
    EXPECT_LT(waiter->realEnd - start, 1.0 + 1.0 / 30.0 + 1e-9)
        << "ends in the first frame past the delay";
    world.stepSeconds(3.0);
    EXPECT_FALSE(waiter->scaledDone);
    world.engine->time().setTimeScale(1.0f);
    world.stepSeconds(0.6);
    EXPECT_TRUE(waiter->scaledDone);
}

TEST_F(RoutineTest, ResumesOncePerFrameAndEndsWithItsObject) {
    waiter->startRoutine(waiter->counter());
    world.step(3);
    // One step inside startRoutine plus three frames make four.
    EXPECT_EQ(waiter->steps, 4);
    world.find("W")->setActive(false);
    world.step(3);
    EXPECT_EQ(waiter->steps, 4);
    // Deactivating the object removes the routine instead of pausing it, so reactivating has
    // nothing to resume.
    EXPECT_EQ(world.engine->routineCount(), 0u);
    world.path("W")->setActive(true);
    world.step(2);
    EXPECT_EQ(waiter->steps, 4) << "a stopped routine does not come back";
}

// One step at the start and two frames make three: routines end with the object's activity, not
// with the component's enabled flag.
TEST_F(RoutineTest, DisablingTheBehaviourAloneKeepsItsRoutinesRunning) {
    waiter->startRoutine(waiter->counter());
    waiter->setEnabled(false);
    world.step(2);
    EXPECT_EQ(waiter->steps, 3);
}

} // namespace
