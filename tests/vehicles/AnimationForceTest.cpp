/*
 * Checks a component that pushes a rigid body along a world axis: when the push starts, which way
 * it goes, at what speed it lets go, and whether touching a tagged object ends it. Each test
 * passes the component's fields as JSON to load(), which builds the scene and sets the crate
 * pointer; nothing may read the velocity before that. With gravity and drag off, a change of
 * velocity away from the wall can come from the push alone, which is why exact comparisons work
 * here.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/physics/RigidBody.h"
#include "support/GameWorld.h"
#include "vehicles/animationforce.h"

namespace {

using nlohmann::json;

// A 1 kg box floating without gravity or drag, so only the push moves it, and a wall tagged as
// the test asks 5 units ahead of it.
class AnimationForceTest : public ::testing::Test {
protected:
    // Copies the given fields over a bare component entry, so a field a test leaves out keeps the
    // component's own default.
    void load(const json& fields, const std::string& wallTag = "Vehicle") {
        json pushed = {{"type", "animationforce"}};
        for (auto it = fields.begin(); it != fields.end(); ++it)
            pushed[it.key()] = it.value();
        json scene = json::parse(R"({"objects": [
            {"name": "Crate", "components": [
                {"type": "RigidBody", "mass": 1, "drag": 0, "useGravity": false},
                {"type": "BoxCollider", "size": [1, 1, 1]}
            ]},
            {"name": "Wall", "transform": {"position": [0, 0, 5]},
             "components": [{"type": "BoxCollider", "size": [10, 10, 1]}]}
        ]})");
        // Objects are addressed by position, 0 for the crate and 1 for the wall, so their order in
        // the scene text matters. The component goes in after the body and collider.
        scene["objects"][0]["components"].push_back(pushed);
        scene["objects"][1]["tag"] = wallTag;
        world.loadJson(scene);
        crate = world.find("Crate")->getComponent<animationforce>();
    }
    glm::vec3 velocity() const { return crate->rb->velocity(); }

    tapstop::test::GameWorld world;
    animationforce* crate = nullptr;
};

struct WaitCase {
    float wait;
    int idleFrames; // frames with no push yet
    // Whether the single frame after the idle ones leaves the crate moving along +Z.
    bool pushes;
};

class AnimationForceWaitTest : public AnimationForceTest,
                               public ::testing::WithParamInterface<WaitCase> {};

// Frames of 0.1 s: a wait of 0.25 is negative after the third frame's countdown, so the push
// begins with the fourth frame's physics steps.
TEST_P(AnimationForceWaitTest, PushesOnlyOnceTheWaitHasGoneBelowZero) {
    const WaitCase c = GetParam();
    load({{"wait", c.wait}});
    // With idleFrames at 0 this asks for no frames, so the check below sees the crate as loaded.
    world.step(c.idleFrames, 0.1);
    EXPECT_EQ(velocity(), glm::vec3(0.0f));
    world.step(1, 0.1);
    EXPECT_EQ(velocity().z > 0.0f, c.pushes);
}

// A wait of exactly 0 is not below zero and never gets there: 30 idle frames and one more bring no
// push. A negative wait pushes in the very first frame.
INSTANTIATE_TEST_SUITE_P(Waits, AnimationForceWaitTest,
                         ::testing::Values(WaitCase{0.0f, 30, false}, WaitCase{0.25f, 3, true},
                                           WaitCase{-1.0f, 0, true}));

struct DirectionCase {
    animationforce::Direction direction;
    glm::vec3 expected;
};

class AnimationForceDirectionTest : public AnimationForceTest,
                                    public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(AnimationForceDirectionTest, PushesAlongItsWorldDirectionWhateverItsOrientation) {
    const DirectionCase c = GetParam();
    load({{"wait", -1}, {"direction", static_cast<int>(c.direction)}, {"power", 4}});
    // Turned by 45 degrees, a push along the crate's own axis would go towards (0.71, 0, 0.71) for
    // Forward, far outside the tolerance.
    world.find("Crate")->transform().setEulerAngles({0, 45, 0});
    world.step(3, 0.1);
    // A crate that was never pushed fails as well: normalising a zero velocity gives NaN, and a
    // comparison with NaN is false.
    EXPECT_LT(glm::distance(glm::normalize(velocity()), c.expected), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, AnimationForceDirectionTest,
    ::testing::Values(DirectionCase{animationforce::Direction::Forward, {0, 0, 1}},
                      DirectionCase{animationforce::Direction::Back, {0, 0, -1}},
                      DirectionCase{animationforce::Direction::Left, {-1, 0, 0}},
                      DirectionCase{animationforce::Direction::Right, {1, 0, 0}}));

TEST_F(AnimationForceTest, AtASpeedEqualToPowerNoForceIsAddedBelowItIs) {
    load({{"wait", -1}, {"power", 10}, {"direction", "Left"}});
    world.step();
    // Exactly the power of 10 in the push direction, so five frames must leave the value
    // untouched.
    crate->rb->setVelocity({-10, 0, 0});
    world.step(5);
    EXPECT_EQ(velocity(), glm::vec3(-10, 0, 0)) << "the speed test is strict";
    // Just under the limit the push is added in full. The speed is tested before the push and not
    // clamped after it, so a single frame carries it past 10.
    crate->rb->setVelocity({-9.99f, 0, 0});
    world.step();
    EXPECT_LT(velocity().x, -10.0f);
}

struct TouchCase {
    const char* wallTag;
    bool stopAfterCrash;
    bool pushEnds;
};

class AnimationForceTouchTest : public AnimationForceTest,
                                public ::testing::WithParamInterface<TouchCase> {};

TEST_P(AnimationForceTouchTest, TouchingAVehicleEndsThePushForGoodWhenAskedTo) {
    const TouchCase c = GetParam();
    load({{"wait", -1}, {"power", 10}, {"stopAfterCrash", c.stopAfterCrash}}, c.wallTag);
    // The wall's near face is at z = 4.5 and the crate reaches 0.5 ahead of its centre, so they
    // touch at about z = 4. The loop gives up after 90 frames, and the assertion then ends the
    // test.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 90; ++i, world.step())
            if (crate->transform().position().z > 3.9f)
                return true;
        return false;
    }());
    // Lets the crate cover the last tenth of a unit and register the touch.
    world.step(10);
    EXPECT_EQ(crate->crash, c.pushEnds);
    // Carried back off the wall: a push still on drives it back at once, an ended one does not.
    crate->rb->setVelocity({0, 0, -5});
    world.step(5);
    // With no drag an ended push leaves exactly -5, while any push along +Z makes the value
    // larger.
    EXPECT_EQ(velocity().z > -5.0f, !c.pushEnds);
    // Switching the object off and on is what reuse from a pool would do; the crash flag has to
    // come through unchanged.
    crate->object().setActive(false);
    crate->object().setActive(true);
    EXPECT_EQ(crate->crash, c.pushEnds) << "never cleared";
}

// The second row touches a vehicle without being asked to stop, the third is asked to stop but
// touches something untagged. Both conditions are needed to end the push.
INSTANTIATE_TEST_SUITE_P(Touches, AnimationForceTouchTest,
                         ::testing::Values(TouchCase{"Vehicle", true, true},
                                           TouchCase{"Vehicle", false, false},
                                           TouchCase{"Untagged", true, false}));

} // namespace
