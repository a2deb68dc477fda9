/*
 * Runs small physics scenes and checks which contact and trigger reports reach each object, how
 * often and in what order. A test loads its objects as JSON, advances a number of physics steps of
 * 0.02 s and reads the lines of an object's ContactLog: "hit X" for a solid contact, "enter X" and
 * "exit X" for a trigger. The lines pile up from the load on, so later checks include the earlier
 * reports. The end of a solid contact leaves no line; parting shows only in a second hit.
 */
#include <algorithm>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTestSupport.h"

namespace {

using Lines = std::vector<std::string>;
using tapstop::test::kGround;

class ContactReportTest : public tapstop::test::PhysicsTest {};

int count(const Lines& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST_F(ContactReportTest, ContactBeginsOncePerTouchAndAgainAfterParting) {
    // A two-collider body: its parts touch the floor together but make one pair with it.
    load(std::string(kGround) + R"(, {"name": "Cart", "transform": {"position": [0, 1, 0]},
        "components": [{"type": "RigidBody"}, {"type": "BoxCollider", "size": [2, 1, 1]},
            {"type": "ContactLog"}],
        "children": [{"name": "Bumper", "transform": {"position": [0.5, 0, 0]},
            "components": [{"type": "BoxCollider", "size": [2, 1, 1]},
                {"type": "ContactLog"}]}]})");
    // 150 steps are 3 s, far longer than the fall of 0.5 m from the cart's underside to the floor.
    // A single hit therefore also shows that resting on the floor is not reported again.
    steps(150);
    EXPECT_EQ(log("Cart"), (Lines{"hit Ground"}));
    // The floor may hear the pair under the name of either collider, so the two counts are added;
    // together they must give one.
    EXPECT_EQ(count(log("Ground"), "hit Cart") + count(log("Ground"), "hit Bumper"), 1);
    EXPECT_TRUE(log("Cart/Bumper").empty()) << "reports go to the body's object";

    const platform::Collision& seen =
        object("Cart").getComponent<tapstop::test::ContactLog>()->collisions[0];
    // object and rigidBody describe the other side of the contact. The cart finds no body on the
    // floor, while the floor's own report below carries the cart's body.
    EXPECT_EQ(seen.object, &object("Ground"));
    EXPECT_EQ(seen.rigidBody, nullptr);
    ASSERT_FALSE(seen.contacts.empty());
    for (const platform::ContactPoint& p : seen.contacts) {
        EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f) << "the normal points from the floor to the cart";
        EXPECT_NEAR(p.point.y, 0.0f, 0.03f);
    }
    // The velocity is that of the other side minus one's own: zero for the floor minus a downward
    // speed gives a positive y.
    EXPECT_GT(seen.relativeVelocity.y, 1.0f) << "the floor rises towards the falling cart";
    const platform::Collision& floor =
        object("Ground").getComponent<tapstop::test::ContactLog>()->collisions[0];
    EXPECT_EQ(floor.rigidBody, &body("Cart"));
    // The floor sees the same contact with the normal turned round, since for each side it points
    // from the other object to itself.
    EXPECT_NEAR(floor.contacts[0].normal.y, -1.0f, 1e-3f);

    // Lifts the cart clear of the floor to end the contact. Its speed is cleared too, so it falls
    // from rest with its underside at 2.5 m.
    body("Cart").setPosition({0, 3, 0});
    body("Cart").setVelocity({0, 0, 0});
    steps(150);
    EXPECT_EQ(log("Cart"), (Lines{"hit Ground", "hit Ground"}));
}

TEST_F(ContactReportTest, TwoBodiesReportEachOtherInSerialOrder) {
    load(R"({"name": "Left", "transform": {"position": [-2, 0.5, 0]},
        "components": [{"type": "RigidBody", "useGravity": false, "velocity": [3, 0, 0]},
            {"type": "BoxCollider"}, {"type": "ContactLog"}]},
        {"name": "Right", "transform": {"position": [2, 0.5, 0]},
        "components": [{"type": "RigidBody", "useGravity": false, "velocity": [-3, 0, 0]},
            {"type": "BoxCollider"}, {"type": "ContactLog"}]})");
    // The centres start 4 m apart and close at 6 m/s, so they would coincide after 0.67 s. The 60
    // steps last 1.2 s, enough for the boxes to meet.
    steps(60);
    EXPECT_EQ(log("Left"), (Lines{"hit Right"}));
    EXPECT_EQ(log("Right"), (Lines{"hit Left"}));
    const auto& hits = object("Left").getComponent<tapstop::test::ContactLog>()->collisions;
    const auto it = std::find_if(hits.begin(), hits.end(), [&](const platform::Collision& c) {
        return c.object == &object("Right");
    });
    ASSERT_NE(it, hits.end());
    EXPECT_EQ(it->rigidBody, &body("Right"));
    // Seen from Left, the other velocity minus its own is -3 - 3 = -6. The wide tolerance allows
    // for speed that the collision itself changes.
    EXPECT_NEAR(it->relativeVelocity.x, -6.0f, 1.0f);
    EXPECT_NEAR(it->contacts[0].normal.x, -1.0f, 1e-3f);
}

struct TriggerCase {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // JSON objects separated by commas, without the list around them.
    std::string objects;
    int steps;
    // Lines per object path after the run.
    std::vector<std::pair<std::string, Lines>> expected;
};

class TriggerReports : public ContactReportTest,
                       public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerReports, EnterAndExitReachBothSides) {
    const TriggerCase& c = GetParam();
    load(c.objects);
    steps(c.steps);
    // Compares whole lists, so an extra report or a wrong order fails as well. Objects that are
    // not named in the case are not checked.
    for (const auto& [path, lines] : c.expected)
        EXPECT_EQ(log(path), lines) << path;
}

// A ball gliding along +X at 5 m/s from x = -4, with the given children.
std::string ball(const std::string& children = "") {
    // In 100 steps, 2 s, the ball covers 10 m, from x = -4 to x = 6. It passes whatever stands at
    // x = 0, so both the enter and the exit fall within the run.
    return R"({"name": "Ball", "transform": {"position": [-4, 0, 0]},
        "components": [{"type": "RigidBody", "useGravity": false, "velocity": [5, 0, 0]},
        {"type": "SphereCollider", "radius": 0.5}, {"type": "ContactLog"}])" +
           (children.empty() ? std::string() : ", \"children\": [" + children + "]") + "}";
}

// In TriggerMeetsTrigger the zone reaches from x = -0.5 to 0.5. The sensor, radius 0.8, touches it
// at x = -1.3 and the ball, radius 0.5, at x = -1; on the way out the ball leaves at 1 and the
// sensor at 1.3, hence the nested order. The static post stands 2 m beside the ball's path, so
// only the sensor meets it: sensor and ball both hear of it, and the post hears the sensor's name.
// The car's trigger overlaps its own body and must stay silent about it.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerReports,
    ::testing::Values(
        TriggerCase{"BodyThroughStaticTrigger",
                    R"({"name": "Gate", "components": [{"type": "BoxCollider", "isTrigger": true},
                        {"type": "ContactLog"}]}, )" +
                        ball(),
                    100,
                    {{"Gate", {"enter Ball", "exit Ball"}}, {"Ball", {"enter Gate", "exit Gate"}}}},
        TriggerCase{"BodyTriggerChildPassesAStaticCollider",
                    ball(R"({"name": "Sensor", "transform": {"position": [0, 0, 2]},
                        "components": [{"type": "BoxCollider", "isTrigger": true},
                            {"type": "ContactLog"}]})") +
                        R"(, {"name": "Post", "transform": {"position": [0, 0, 2]},
                        "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
                            {"type": "ContactLog"}]})",
                    100,
                    {{"Ball/Sensor", {"enter Post", "exit Post"}},
                     {"Ball", {"enter Post", "exit Post"}},
                     {"Post", {"enter Sensor", "exit Sensor"}}}},
        TriggerCase{"TriggerMeetsTrigger",
                    ball(R"({"name": "Sensor", "components": [{"type": "SphereCollider",
                        "isTrigger": true, "radius": 0.8}, {"type": "ContactLog"}]})") +
                        R"(, {"name": "Zone", "layer": 30, "components": [{"type": "BoxCollider",
                    "isTrigger": true, "size": [1, 3, 3]}, {"type": "ContactLog"}]})",
                    100,
                    {{"Ball/Sensor", {"enter Zone", "exit Zone"}},
                     {"Zone", {"enter Sensor", "enter Ball", "exit Ball", "exit Sensor"}}}},
        TriggerCase{"TriggerChildNeverReportsItsOwnBody",
                    std::string(kGround) +
                        R"(, {"name": "Car", "transform": {"position": [0, 0.5, 0]},
                        "components": [{"type": "RigidBody"},
                            {"type": "BoxCollider", "size": [2, 1, 4]}, {"type": "ContactLog"}],
                        "children": [{"name": "Tap", "layer": 5, "components": [
                            {"type": "CapsuleCollider", "isTrigger": true, "radius": 0.4,
                                "height": 4, "direction": 2},
                            {"type": "ContactLog"}]}]})",
                    50,
                    {{"Car/Tap", {}}, {"Car", {"hit Ground"}}}}),
    [](const ::testing::TestParamInfo<TriggerCase>& c) { return std::string(c.param.name); });

// Pairs nobody listens to skip their tests; a listener that joins while a trigger overlaps must
// still hear it from the next step on, whichever side of the pair it joins.
struct LateListenerCase {
    const char* name;
    // Path of the object that is given a ContactLog once the overlap already exists.
    const char* listener;
    // All the enters first, then as many exits: the test takes the first half as what is due after
    // one step.
    Lines expected;
};

class LateListener : public ContactReportTest,
                     public ::testing::WithParamInterface<LateListenerCase> {};

TEST_P(LateListener, HearsATriggerItJoinsInside) {
    const LateListenerCase& c = GetParam();
    // A cart gliding along +X at 2 m/s through a trigger zone, a tap capsule riding on it; no one
    // listens at first.
    load(R"({"name": "Zone", "components": [{"type": "BoxCollider", "isTrigger": true,
            "size": [1, 3, 3]}]},
        {"name": "Cart", "transform": {"position": [-5, 0, 0]},
            "components": [{"type": "RigidBody", "useGravity": false, "velocity": [2, 0, 0]},
                {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}],
            "children": [{"name": "Tap", "components": [{"type": "CapsuleCollider",
                "isTrigger": true, "radius": 0.8, "height": 2}]}]})");
    // At x = -0.2 both parts are inside the zone.
    steps(120);
    // A reference to the list inside the new component, so it shows later reports without being
    // fetched again.
    const auto& lines = object(c.listener).addComponent<tapstop::test::ContactLog>().lines;
    steps(1);
    const Lines enters(c.expected.begin(), c.expected.begin() + c.expected.size() / 2);
    EXPECT_EQ(lines, enters) << "the step after joining";
    // The cart is at x = -0.16 after 121 steps, and another 150 take it 6 m on to 5.84, well clear
    // of the zone, so the exits are in.
    steps(150);
    EXPECT_EQ(lines, c.expected);
}

// On the zone's side both enters fall in the step after joining, but the exits come apart. The
// cart's box leaves when its centre is past 0.5 + 0.25 = 0.75, while the capsule, with a radius of
// 0.8, stays in until at least 1.3.
INSTANTIATE_TEST_SUITE_P(
    Physics, LateListener,
    ::testing::Values(LateListenerCase{"OnTheTrigger", "Cart/Tap", {"enter Zone", "exit Zone"}},
                      // The body's object hears both its parts: the box and the riding capsule.
                      LateListenerCase{"OnTheBody",
                                       "Cart",
                                       {"enter Zone", "enter Zone", "exit Zone", "exit Zone"}},
                      LateListenerCase{"OnTheOtherSide",
                                       "Zone",
                                       {"enter Cart", "enter Tap", "exit Cart", "exit Tap"}}),
    [](const ::testing::TestParamInfo<LateListenerCase>& c) { return std::string(c.param.name); });

TEST_F(ContactReportTest, LeavingTheWorldInsideATriggerProducesAnExit) {
    // A box resting inside a trigger volume, then deactivated, its collider disabled, destroyed.
    load(
        R"({"name": "Zone", "components": [{"type": "BoxCollider", "isTrigger": true,
            "size": [4, 4, 4]},
        {"type": "ContactLog"}]},
        {"name": "Crate", "components": [{"type": "RigidBody", "useGravity": false},
            {"type": "BoxCollider"}, {"type": "ContactLog"}]})");
    // Gravity is off for the crate, so it stays inside the zone and each later line comes from a
    // change made here, not from movement.
    steps(2);
    EXPECT_EQ(log("Zone"), (Lines{"enter Crate"}));
    EXPECT_EQ(log("Crate"), (Lines{"enter Zone"}));
    object("Crate").setActive(false);
    steps(2);
    EXPECT_EQ(log("Zone"), (Lines{"enter Crate", "exit Crate"}));
    // Coming back counts as a new overlap, so both sides get a second enter.
    object("Crate").setActive(true);
    steps(2);
    EXPECT_EQ(log("Zone"), (Lines{"enter Crate", "exit Crate", "enter Crate"}));
    EXPECT_EQ(log("Crate"), (Lines{"enter Zone", "enter Zone"}))
        << "an inactive object hears nothing";

    // Disabling the collider alone, with object and body still active, must end the overlap within
    // one step.
    object("Crate").getComponent<platform::BoxCollider>()->setEnabled(false);
    steps(1);
    EXPECT_EQ(log("Zone").back(), "exit Crate");
    object("Crate").getComponent<platform::BoxCollider>()->setEnabled(true);
    steps(1);
    EXPECT_EQ(log("Zone").back(), "enter Crate");

    object("Crate").destroy();
    // The destruction takes effect here, and no physics step follows. The exit must therefore come
    // from freeing the object itself.
    world.engine->endFrame();
    EXPECT_EQ(log("Zone").back(), "exit Crate") << "owed at once when the object is freed";
}

TEST_F(ContactReportTest, PairsThatKeepTouchingBeginOnceWhileOthersComeAndGo) {
    // Four crates rest on the floor and a ball on the first; moved onto the last, the ball ends
    // one pair and begins another in the same step, so the set of pairs changes but not its
    // size, while the crates keep touching the floor throughout.
    std::string objects = kGround;
    // i * 4 - 6 puts the crates at x = -6, -2, 2 and 6, so the ball at -6 starts above R0 and R3
    // is the one at 6.
    for (int i = 0; i < 4; ++i)
        objects += R"(, {"name": "R)" + std::to_string(i) + R"(", "transform": {"position": [)" +
                   std::to_string(i * 4 - 6) + R"(, 0.5, 0]}, "components": [{"type":
                   "RigidBody"}, {"type": "BoxCollider"}, {"type": "ContactLog"}]})";
    objects += R"(, {"name": "Ball", "transform": {"position": [-6, 1.4, 0]}, "components": [
        {"type": "RigidBody"}, {"type": "SphereCollider", "radius": 0.3}, {"type": "ContactLog"}]})";
    load(objects);
    steps(200);
    // The height at which the ball came to rest on R0. Reusing it sets the ball down on R3 in the
    // same way, without a second drop.
    const glm::vec3 resting = body("Ball").position();
    body("Ball").setPosition({6.0f, resting.y, 0.0f});
    steps(200);
    // One hit each over 400 steps: the change of the ball's pairs must not make the pairs with the
    // floor look new.
    for (const char* crate : {"R0", "R1", "R2", "R3"})
        EXPECT_EQ(count(log(crate), "hit Ground"), 1) << crate;
    EXPECT_EQ(log("Ball"), (Lines{"hit R0", "hit R3"}));
    EXPECT_EQ(log("R0"), (Lines{"hit Ground", "hit Ball"}));
    EXPECT_EQ(log("R3"), (Lines{"hit Ground", "hit Ball"}));
    const Lines floor = log("Ground");
    ASSERT_EQ(floor.size(), 4u);
    EXPECT_EQ(floor, (Lines{"hit R0", "hit R1", "hit R2", "hit R3"}))
        << "crates landing in one step are reported in serial order";
}

TEST_F(ContactReportTest, ReportsArriveInTheSameOrderEveryRun) {
    // Ten balls fall into one trigger in the same step.
    auto run = [this] {
        std::string objects = R"({"name": "Pool", "transform": {"position": [0, -1, 0]},
            "components": [{"type": "BoxCollider", "isTrigger": true, "size": [30, 1, 2]},
                {"type": "ContactLog"}]})";
        // Lists the balls from B9 at x = 9 down to B0 at x = -9, 2 m apart. Serial order is thus
        // the reverse of both name and position, and a report sorted by either would not pass.
        for (int i = 9; i >= 0; --i)
            objects += R"(, {"name": "B)" + std::to_string(i) +
                       R"(", "transform": {"position": [)" + std::to_string(i * 2 - 9) +
                       R"(, 0, 0]}, "components": [{"type": "RigidBody"},
                       {"type": "SphereCollider"}]})";
        load(objects);
        // The pool's upper face is at -1 + 0.5 = -0.5, close below the balls that start at y = 0,
        // so a few steps are enough.
        steps(3);
        return log("Pool");
    };
    const Lines first = run();
    // Stops the test if the number is off, since front() and back() need a list that is not empty.
    ASSERT_EQ(first.size(), 10u);
    // Serials follow the order of joining the world, which is scene order.
    EXPECT_EQ(first.front(), "enter B9");
    EXPECT_EQ(first.back(), "enter B0");
    // Loads and runs the same scene a second time. An order that hung on memory addresses, for
    // example, could differ between the two runs.
    EXPECT_EQ(run(), first);
}

} // namespace
