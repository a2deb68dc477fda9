/*
 * Runs small JSON scenes through the physics world in fixed 0.02 s steps and compares the bodies
 * with results worked out by hand. A test loads a scene, steps it, then looks objects and bodies
 * up by name; forces and setters take effect in the following step, so the order of calls and
 * steps is part of what is tested. Exact comparisons are used where a value must not move at all,
 * and tolerances where the solver or rounding may shift it. Later tests cover colliders,
 * materials, pooling, scene changes, repeatable runs and load errors.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Error.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTestSupport.h"
#include "platform/physics/SphereCollider.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/AssetLibrary.h"

namespace {

using platform::RigidBody;
using tapstop::test::kGround;

class RigidBodyTest : public tapstop::test::PhysicsTest {
protected:
    // A 1 m ball of the given mass floating at `at`, with no gravity and no drag.
    void floatingBall(float mass, glm::vec3 at = glm::vec3(0.0f)) {
        // The numbers go into the JSON through std::to_string, which writes six decimals, so a
        // mass of 0.2 arrives as 0.200000. Values finer than a millionth would be lost.
        load(R"({"name": "Ball", "transform": {"position": [)" + std::to_string(at.x) + "," +
             std::to_string(at.y) + "," + std::to_string(at.z) +
             R"(]}, "components": [{"type": "RigidBody", "mass": )" + std::to_string(mass) +
             R"(, "useGravity": false, "angularDrag": 0}, {"type": "SphereCollider",
                "radius": 0.5}]})");
    }
};

TEST_F(RigidBodyTest, ForceActsForOneStepAsForceOverMassTimesStep) {
    struct Case {
        float mass;
        glm::vec3 force;
    };
    // The last two cases mix several axes and masses either side of 1, so dividing by the mass the
    // wrong way round or dropping an axis shows up.
    for (const Case& c : {Case{1.0f, {10, 0, 0}}, Case{2.5f, {0, -3, 7}}, Case{0.2f, {1, 1, 1}}}) {
        floatingBall(c.mass);
        // This step runs before the force is added. With no gravity the ball stays at rest, so the
        // velocity read later comes from the force alone.
        steps(1);
        RigidBody& b = body("Ball");
        b.addForce(c.force);
        steps(1);
        // A force of 10 on 1 kg for one 0.02 s step gives 10 / 1 * 0.02 = 0.2 m/s.
        const glm::vec3 expected = c.force / c.mass * 0.02f;
        EXPECT_NEAR(glm::length(b.velocity() - expected), 0.0f, 1e-6f) << c.mass;
        // A second step without a new addForce. If the force were kept, the velocity would double
        // to 0.4 m/s in the first case.
        steps(1);
        EXPECT_NEAR(glm::length(b.velocity() - expected), 0.0f, 1e-6f)
            << "the force outlived its step";
        // The velocity is updated before the position, so the step with the force already moves
        // the ball. Two steps cover 0.04 s: 0.2 m/s gives 0.008 m.
        EXPECT_NEAR(glm::length(b.position() - expected * 0.04f), 0.0f, 1e-6f);
    }
}

TEST_F(RigidBodyTest, FreezeHoldsWorldXAndYawWhileAnOffCentreForcePushesDiagonally) {
    struct Case {
        const char* freeze;
        bool frozen;
    };
    // The second case is the control: with nothing frozen the same push must move the car sideways
    // and turn it, which proves that the first case is held by the freeze and not by a weak force.
    for (const Case& c : {Case{R"("freezePositionX": true, "freezeRotationY": true)", true},
                          Case{R"("freezePositionX": false)", false}}) {
        // The 0.4 offset along X gives the Z part of the force a lever arm about the vertical
        // axis, so the push turns the car as well as moving it diagonally.
        load(std::string(kGround) + R"(, {"name": "Car", "transform": {"position": [3, 0.5, 0]},
            "components": [{"type": "RigidBody", )" +
             c.freeze + R"(},
                {"type": "BoxCollider", "size": [1, 1, 1]},
                {"type": "Pusher", "force": [20, 0, 20], "offset": [0.4, 0, 0]}]})");
        float spinAboutY = 0.0f;
        for (int i = 0; i < 100; ++i) {
            steps(1);
            // The largest rate over all the steps is kept, so a spin that starts and dies out
            // again before the end is still caught.
            spinAboutY = std::max(spinAboutY, std::abs(body("Car").angularVelocity().y));
        }
        const platform::Transform& t = object("Car").transform();
        const glm::vec3 forward = t.forward();
        // With x first and z second the angle is 0 when facing +Z and 90 when facing +X, which
        // matches the unrotated heading of the scene.
        const float yaw = glm::degrees(std::atan2(forward.x, forward.z));
        // Z is free in both cases, so this shows that the push really acted.
        EXPECT_GT(t.position().z, 2.0f);
        if (c.frozen) {
            // Exact equality is deliberate: a frozen axis must not gather even rounding error,
            // since that would add up over a long drive.
            EXPECT_EQ(t.position().x, 3.0f);
            EXPECT_EQ(body("Car").velocity().x, 0.0f);
            EXPECT_EQ(spinAboutY, 0.0f);
            // Rocking about the free axes in turn moves the heading by a hair, no more.
            EXPECT_NEAR(yaw, 0.0f, 0.02f);
        } else {
            EXPECT_GT(t.position().x, 4.0f);
            EXPECT_GT(std::abs(yaw), 5.0f);
        }
    }
}

// Drives its body along +Z up to 10 m/s with a force that also rolls and pitches it, then turns
// it back to its starting rotation about its centre of mass, as a vehicle holds its heading.
class HeadingHolder : public platform::Component {
public:
    // The table stays empty, so the component takes no settings from the scene data.
    static void describe(platform::FieldTable<HeadingHolder>&) {}
    void onCreate() override { heading_ = transform().rotation(); }
    // Needs a RigidBody on the same object. The order matters: the push comes first, then the turn
    // back, and heldX is read last so that it records where the turn left the origin.
    void onPhysicsStep() override {
        auto* rb = object().getComponent<RigidBody>();
        // The push acts 0.5 above the centre of mass, so (0, 0.5, 0) x (6, 0, 20) gives a torque
        // of (10, 0, -3): pitch about X and roll about Z. Its X part of 6 presses against the
        // frozen axis.
        if (rb->velocity().z < 10.0f)
            rb->addForceAtPosition({6, 0, 20}, rb->worldCenterOfMass() + glm::vec3(0, 0.5f, 0));
        // Turning about the centre of mass leaves that point in place and moves the origin around
        // it. A turn about the origin would swing the centre sideways by a little in each step,
        // and the frozen X would creep.
        rb->setRotationAboutCentreOfMass(heading_);
        heldX = transform().position().x;
    }
    // X of the object's origin as it stood right after the latest turn, for the test to read
    // between steps.
    float heldX = 0.0f;

private:
    // The rotation taken in onCreate, and the one restored in each physics step.
    glm::quat heading_{1, 0, 0, 0};
};

TEST_F(RigidBodyTest, TurningAboutTheCentreOfMassKeepsAFrozenAxisOverATrip) {
    // The type must be registered before a scene that names it is loaded.
    world.registry().add<HeadingHolder>("HeadingHolder");
    // The centre of mass 0.75 above the object's origin, which sits on the ground.
    load(std::string(kGround) + R"(, {"name": "Car", "transform": {"position": [3, 0, -45]},
        "components": [{"type": "RigidBody", "freezePositionX": true, "freezeRotationY": true},
            {"type": "BoxCollider", "center": [0, 0.75, 0], "size": [1.9, 1.5, 4.2]},
            {"type": "HeadingHolder"}]})");
    const auto& holder = *object("Car").getComponent<HeadingHolder>();
    float drift = 0.0f;
    // 300 steps are 6 s. At the 10 m/s limit that is about 60 m at most, enough to get from z =
    // -45 past 0 with time left to speed up.
    for (int i = 0; i < 300; ++i) {
        steps(1);
        // Takes the worst of two readings: the origin as seen by the script in the middle of the
        // step, and the body's centre once the step is over. Either could creep while the other
        // looks right.
        drift = std::max({drift, std::abs(holder.heldX - 3.0f),
                          std::abs(body("Car").worldCenterOfMass().x - 3.0f)});
    }
    EXPECT_GT(object("Car").transform().position().z, 0.0f);
    EXPECT_LT(drift, 0.001f);
    const platform::Transform& t = object("Car").transform();
    // Rotating the collider's centre offset and adding it to the origin must give the body's own
    // centre of mass. A difference would mean that the transform and the body had drifted apart.
    EXPECT_NEAR(glm::length(t.position() + t.rotation() * glm::vec3(0, 0.75f, 0) -
                            body("Car").worldCenterOfMass()),
                0.0f, 1e-4f);
}

TEST_F(RigidBodyTest, ExplosionPushesFromTheLoweredCentreAndFadesToNothingAtTheRadius) {
    struct Case {
        glm::vec3 ball; // a ball of radius 0.5 and mass 1
        float radius;
        float upwards;
        float strength; // expected fraction of the full force
    };
    const float force = 100.0f;
    // The strength is 1 - d / radius, with d measured from the blast to the nearest point of the
    // ball. A ball at 2 has d = 1.5, so 1 - 1.5 / 5 = 0.7; at 5.6, d = 5.1 lies outside the radius
    // and gives 0. A radius of 0 means full force with no fading. Raising upwards from 0 to 1
    // leaves the strength at 0.7, so it changes the direction alone.
    for (const Case& c :
         {Case{{2, 0, 0}, 5, 0, 0.7f}, Case{{2, 0, 0}, 5, 1, 0.7f}, Case{{4.5f, 0, 0}, 5, 0, 0.2f},
          Case{{0, 0, -3}, 3, 2, 1.0f / 6.0f}, Case{{0, 0.5f, 0}, 0, 3, 1.0f},
          Case{{5.6f, 0, 0}, 5, 0, 0.0f}, Case{{0, 0, 9}, 5, 1, 0.0f}}) {
        floatingBall(1.0f, c.ball);
        steps(1);
        RigidBody& b = body("Ball");
        b.addExplosionForce(force, glm::vec3(0.0f), c.radius, c.upwards);
        steps(1);
        const glm::vec3 v = b.velocity();
        // A ball out of reach must get exactly nothing. The loop moves on here because a zero
        // velocity has no direction to normalize.
        if (c.strength == 0.0f) {
            EXPECT_EQ(glm::length(v), 0.0f) << c.ball.x << "," << c.ball.z;
            continue;
        }
        // The point on the ball's surface facing the blast: for a ball at (2, 0, 0) it is (1.5, 0,
        // 0).
        const glm::vec3 nearest = c.ball - 0.5f * glm::normalize(c.ball);
        // The blast is lowered by upwards for the direction. With upwards = 1 the push runs from
        // (0, -1, 0) to (1.5, 0, 0), so it lifts the ball as well as driving it away.
        const glm::vec3 direction = glm::normalize(nearest - glm::vec3(0, -c.upwards, 0));
        // With mass 1 and one step, 100 * 0.7 * 0.02 gives 1.4 m/s.
        EXPECT_NEAR(glm::length(v), force * c.strength * 0.02f, 1e-4f)
            << c.ball.x << "," << c.ball.z;
        EXPECT_NEAR(glm::dot(glm::normalize(v), direction), 1.0f, 1e-5f)
            << c.ball.x << "," << c.ball.z;
    }
}

TEST_F(RigidBodyTest, DragAndGravityScaleTheVelocityEachStep) {
    load(R"({"name": "Ball", "components": [{"type": "RigidBody", "drag": 5, "velocity": [4, 0, 0]},
        {"type": "SphereCollider"}]})");
    steps(1);
    // Drag first, then forces: v = v0 (1 - drag dt) + g dt.
    EXPECT_NEAR(body("Ball").velocity().x, 4.0f * 0.9f, 1e-4f);
    // The full 0.1962 m/s is expected. Had drag been applied after gravity, this would be a tenth
    // smaller.
    EXPECT_NEAR(body("Ball").velocity().y, -9.81f * 0.02f, 1e-5f);
    // Gravity off and a fresh velocity leave drag as the one influence, so two steps must give 0.9
    // * 0.9 = 0.81.
    physics().setGravity({0, 0, 0});
    body("Ball").setVelocity({1, 0, 0});
    steps(2);
    EXPECT_NEAR(body("Ball").velocity().x, 0.81f, 1e-4f);
    EXPECT_NEAR(body("Ball").velocity().y, 0.0f, 1e-6f);
}

TEST_F(RigidBodyTest, GravityChangeWakesSleepingBodies) {
    load(std::string(kGround) + R"(, {"name": "Box", "transform": {"position": [0, 0.5, 0]},
        "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]})");
    // 4 s at rest, long enough for the engine to put the box to sleep. The assertion after it
    // matters, because a box still awake would make the rest of the test prove nothing.
    steps(200);
    ASSERT_TRUE(body("Box").isSleeping());
    // Measured and not taken as 0.5, since contact can leave the box slightly off its ideal
    // height.
    const float rest = object("Box").transform().position().y;
    EXPECT_EQ(physics().gravity(), glm::vec3(0, -9.81f, 0));
    // A sleeping body is not moved by the simulation, so unless the change wakes it the box would
    // stay on the ground under an upward pull.
    physics().setGravity({0, 5, 0});
    steps(10);
    EXPECT_FALSE(body("Box").isSleeping());
    // Ten steps at 5 m/s² add up to 5 * 0.02 * 0.02 * (1 + 2 + ... + 10) = 0.11 m, just over the
    // limit. A box woken a step late would fail.
    EXPECT_GT(object("Box").transform().position().y, rest + 0.1f);
}

TEST_F(RigidBodyTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    load(R"({"name": "Ball", "components": [{"type": "RigidBody", "useGravity": false,
        "velocity": [0, 0, 2]}, {"type": "SphereCollider"}]})");
    steps(5);
    RigidBody& b = body("Ball");
    EXPECT_NEAR(b.position().z, 0.2f, 1e-5f);
    // A write to the transform between steps must win over the body's own position. The next step
    // starts from there and adds 2 * 0.02 = 0.04 along Z.
    object("Ball").transform().setPosition({10, 1, 0});
    steps(1);
    EXPECT_NEAR(glm::length(b.position() - glm::vec3(10, 1, 0.04f)), 0.0f, 1e-5f);
    EXPECT_NEAR(b.velocity().z, 2.0f, 1e-6f);
    // The same while it is out of the world, as a pool does: placed, then activated.
    object("Ball").setActive(false);
    // A step passes while the ball is inactive, and it must not add to the distance checked at the
    // end.
    steps(1);
    object("Ball").transform().setPosition({-4, 0, 0});
    object("Ball").setActive(true);
    steps(1);
    EXPECT_NEAR(glm::length(b.position() - glm::vec3(-4, 0, 0.04f)), 0.0f, 1e-5f);
}

TEST_F(RigidBodyTest, PooledCopiesTakeTheirBodiesWhereTheyAreHandedOut) {
    // The car is on layer 9 and its trigger child on layer 5, so a ray can pick out one without
    // the other.
    world.engine->assets().addPrefab("Car", nlohmann::json::parse(R"({"name": "Car", "layer": 9,
        "components": [{"type": "RigidBody", "useGravity": false}, {"type": "BoxCollider",
            "size": [2, 1, 4]}],
        "children": [{"name": "Tap", "layer": 5, "components": [{"type": "CapsuleCollider",
            "isTrigger": true, "radius": 1, "height": 5, "direction": 2}]}]})"));
    load("");
    // The pool holds a single copy, which forces the second spawn to reuse the car that has
    // already moved.
    platform::ObjectPool pool(*world.engine, world.engine->assets().prefab("Car"), "Cars", 1);
    platform::Object* car = pool.spawn({5, 0, 0}, platform::eulerToQuat({0, 90, 0}));
    car->getComponent<RigidBody>()->setVelocity({1, 0, 0});
    // Three steps at 1 m/s take the car from x = 5 to 5.06, the place where the later ray must
    // find nothing.
    steps(3);
    car->setActive(false);
    steps(1);
    // The spawn inside the assertion does the work: it puts the copy back into use at its new
    // place. No step follows until both rays have been cast.
    ASSERT_EQ(pool.spawn({-20, 0, 10}, glm::quat(1, 0, 0, 0)), car);
    const platform::Ray down{{-20, 10, 10}, {0, -1, 0}};
    // The mask 1 << 5 lets through layer 5 alone, so the car's own box cannot be the hit.
    const auto tap = physics().raycast(down, 100.0f, 1u << 5);
    ASSERT_TRUE(tap) << "queries see a copy where it was handed out, before any step";
    EXPECT_EQ(tap->collider->object().name(), "Tap");
    // With the mask open to all layers, nothing of the car may remain where it was before it was
    // switched off.
    EXPECT_FALSE(physics().raycast({{5.06f, 10, 0}, {0, -1, 0}}, 100.0f, ~0u));
    steps(1);
    EXPECT_NEAR(glm::length(car->transform().position() - glm::vec3(-19.98f, 0, 10)), 0.0f, 1e-5f)
        << "the copy keeps its velocity unless the caller resets it";
}

TEST_F(RigidBodyTest, InactiveObjectsLeaveTheWorldAndASceneChangeEmptiesIt) {
    load(std::string(kGround) + R"(, {"name": "Car", "transform": {"position": [0, 0.5, 0]},
        "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}],
        "children": [{"name": "Sensor", "components": [{"type": "BoxCollider",
            "isTrigger": true}]}]})");
    steps(1);
    // The ground, the car and the child's trigger count separately: the trigger is not merged into
    // the parent's body.
    EXPECT_EQ(physics().collisionObjectCount(), 3u);
    object("Car").setActive(false);
    // No step is run first. Leaving the world takes effect at once, for the car and its child
    // together.
    EXPECT_EQ(physics().collisionObjectCount(), 1u);
    EXPECT_TRUE(physics().raycastAll({{0, 5, 0}, {0, -1, 0}}).size() == 1);
    object("Car").setActive(true);
    // Disabling one collider removes that object alone, so the ground and the car remain.
    object("Car/Sensor").getComponent<platform::BoxCollider>()->setEnabled(false);
    EXPECT_EQ(physics().collisionObjectCount(), 2u);
    load("");
    EXPECT_EQ(physics().collisionObjectCount(), 0u);
}

TEST_F(RigidBodyTest, CollidersRestWhereTheirShapesSay) {
    struct Case {
        const char* object; // extra object fields
        const char* collider;
        float restingY; // of the object's origin
    };
    // The origin rests at half the height less the centre's offset: a box of height 1 centred 1
    // above the origin puts it at 0.5 - 1 = -0.5. Scale multiplies the sphere's radius, 0.5 * 3 =
    // 1.5. In the last case the X scale of 2 widens the capsule to a radius of 1, which is more
    // than half its height and so decides where it rests.
    const Case cases[] = {
        {"", R"("type": "BoxCollider", "size": [1, 2, 1])", 1.0f},
        {"", R"("type": "BoxCollider", "center": [0, 1, 0])", -0.5f},
        {R"(, "scale": 3)", R"("type": "SphereCollider", "radius": 0.5)", 1.5f},
        {"", R"("type": "CapsuleCollider", "radius": 0.25, "height": 3, "direction": 1)", 1.5f},
        {"", R"("type": "CapsuleCollider", "radius": 0.25, "height": 3, "direction": "Z")", 0.25f},
        {R"(, "scale": [2, 1, 1])", R"("type": "CapsuleCollider", "radius": 0.5, "height": 1)",
         1.0f},
    };
    for (const Case& c : cases) {
        // The extra fields are pasted in after the rotation, inside the transform, so each must
        // begin with a comma. The 30 degree yaw must not change the height, and freezing X and Z
        // keeps tall shapes from toppling.
        load(std::string(kGround) + R"(, {"name": "Thing", "transform": {"position": [0, 4, 0],
            "rotation": [0, 30, 0])" +
             c.object + R"(}, "components": [{"type": "RigidBody",
            "freezeRotationX": true, "freezeRotationZ": true}, {)" +
             c.collider + "}]}");
        steps(250);
        EXPECT_NEAR(object("Thing").transform().position().y, c.restingY, 0.02f) << c.collider;
    }
}

// A body skips the checks of colliders on its own object; one on a child is still watched.
TEST_F(RigidBodyTest, AColliderMovedOnItsBodyReshapesTheBodyWhereverItSits) {
    load(std::string(kGround) + R"(, {"name": "Own", "transform": {"position": [-3, 2, 0]},
        "components": [{"type": "RigidBody", "freezeRotationX": true, "freezeRotationZ": true},
                       {"type": "BoxCollider"}]},
        {"name": "Parent", "transform": {"position": [3, 2, 0]},
        "components": [{"type": "RigidBody", "freezeRotationX": true, "freezeRotationZ": true}],
        "children": [{"name": "Part", "components": [{"type": "BoxCollider"}]}]})");
    // Both bodies fall 1.5 m and settle, whether the collider is on the body's object or on its
    // child.
    steps(150);
    EXPECT_NEAR(object("Own").transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(object("Parent").transform().position().y, 0.5f, 0.02f);
    // Nothing is called on the body itself: moving the child's transform has to be enough. The
    // part is now 1 above the origin, so the body must sink until the origin is at 0.5 - 1 = -0.5.
    object("Parent/Part").transform().setLocalPosition({0.0f, 1.0f, 0.0f});
    steps(150);
    EXPECT_NEAR(object("Parent").transform().position().y, -0.5f, 0.02f)
        << "the part raised on its body rests on the ground, the body's origin below it";
    EXPECT_NEAR(object("Own").transform().position().y, 0.5f, 0.02f);
}

TEST_F(RigidBodyTest, BouncinessAveragesBothMaterialsAndSharedMaterialsChangeEverywhere) {
    struct Case {
        const char* ball;
        const char* ground;
        float bounce; // 0 none, else the least height regained, metres
    };
    // The ball falls 2 m. Bounciness 1 and 0 average to 0.5, and the height regained goes with its
    // square: 0.25 * 2 = 0.5 m, above the 0.2 asked for. Multiplying the two would give no bounce
    // at all.
    for (const Case& c : {Case{"0", "0", 0.0f}, Case{"1", "1", 1.5f}, Case{"1", "0", 0.2f}}) {
        load(std::string(R"({"name": "Floor", "transform": {"position": [0, -0.5, 0]},
            "components": [{"type": "BoxCollider", "size": [20, 1, 20],
                "material": {"bounciness": )") +
             c.ground + R"(}}]}, {"name": "Ball", "transform": {"position": [0, 2.5, 0]},
            "components": [{"type": "RigidBody", "angularDrag": 0},
                {"type": "SphereCollider", "material": {"bounciness": )" +
             c.ball + "}}]}");
        float lowest = 10.0f;
        // Starts far below the floor, so a ball that never rises passes the case without a bounce
        // and fails the others.
        float highestAfter = -10.0f;
        for (int i = 0; i < 150; ++i) {
            steps(1);
            const float y = object("Ball").transform().position().y;
            // A rise counts only after an earlier step has brought the ball near the floor. lowest
            // is updated below this check for that reason.
            if (body("Ball").velocity().y > 0.0f && lowest < 0.6f)
                highestAfter = std::max(highestAfter, y);
            lowest = std::min(lowest, y);
        }
        if (c.bounce == 0.0f)
            EXPECT_LT(highestAfter, 0.55f) << c.ball << "/" << c.ground;
        else
            EXPECT_GT(highestAfter, 0.5f + c.bounce) << c.ball << "/" << c.ground;
    }

    load(R"({"name": "Floor", "transform": {"position": [0, -0.5, 0]}, "components": [
        {"type": "BoxCollider", "size": [20, 1, 20], "material": {"name": "Rubber"}}]},
        {"name": "Ball", "transform": {"position": [0, 2.5, 0]},
            "components": [{"type": "RigidBody"},
        {"type": "SphereCollider", "material": "Rubber"}]})");
    // The ball refers to the floor's material by name, so this single change must reach both
    // colliders.
    physics().material("Rubber").bounciness = 1.0f;
    float highestAfter = 0.0f;
    for (int i = 0; i < 150; ++i) {
        steps(1);
        // The 2 m fall takes about 0.64 s, or 32 steps, so by step 40 the first impact is past and
        // the ball is on its way up.
        if (i > 40 && body("Ball").velocity().y > 0.0f)
            highestAfter = std::max(highestAfter, object("Ball").transform().position().y);
    }
    EXPECT_GT(highestAfter, 2.0f);
}

TEST_F(RigidBodyTest, ASharedMaterialChangedInPlayActsOnContactsAlreadyMade) {
    // The floor is 200 long so that the crate cannot slide off it, and the frozen Z rotation keeps
    // the crate from tipping over when the grip returns.
    load(R"({"name": "Floor", "transform": {"position": [0, -0.5, 0]}, "components": [
        {"type": "BoxCollider", "size": [200, 1, 20], "material": {"name": "Ice", "friction": 0}}]},
        {"name": "Crate", "transform": {"position": [0, 0.5, 0]},
            "components": [{"type": "RigidBody", "freezeRotationZ": true},
        {"type": "BoxCollider", "material": {"name": "Ice", "friction": 0}}]})");
    body("Crate").setVelocity({3, 0, 0});
    steps(25);
    ASSERT_NEAR(body("Crate").velocity().x, 3.0f, 0.05f) << "it slides on ice";
    // The crate is already lying on the floor here. A friction value stored with the contact when
    // it was made would let it go on sliding.
    physics().material("Ice").friction = 2.0f;
    // With a friction of 2 the crate slows at about 2 * 9.81 = 19.6 m/s², so 3 m/s is gone in some
    // 0.15 s of this half second.
    steps(25);
    EXPECT_NEAR(body("Crate").velocity().x, 0.0f, 0.05f) << "the rougher ice stops it";
}

TEST_F(RigidBodyTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    load(std::string(kGround) + R"(, {"name": "Plough", "transform": {"position": [-3, 0.5, 0]},
        "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "BoxCollider",
            "size": [1, 1, 3]},
        {"type": "ContactLog"}]},
        {"name": "Crate", "transform": {"position": [0, 0.5, 0]},
            "components": [{"type": "RigidBody"},
        {"type": "BoxCollider"}]})");
    for (int i = 0; i < 60; ++i) {
        // 0.05 per step is 2.5 m/s, and 60 steps carry the plough from -3 to 0.
        object("Plough").transform().translate({0.05f, 0, 0});
        steps(1);
    }
    EXPECT_NEAR(object("Plough").transform().position().x, 0.0f, 1e-4f);
    // The plough's front face ends at 0.5 and the crate is 0.5 deep from its centre, so the crate
    // belongs at about 1.0. The limit leaves room for a slight overlap.
    EXPECT_GT(object("Crate").transform().position().x, 0.9f);
    const auto& lines = log("Plough");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "hit Crate"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "hit Ground"), lines.end())
        << "a kinematic body meets static colliders silently";
}

TEST_F(RigidBodyTest, SameSetUpGivesBitIdenticalRunsWhateverTheFrameRate) {
    // Records every body's position at the start of physics step 1001, i.e. after 1000 steps.
    struct Snapshot : platform::Component {
        static void describe(platform::FieldTable<Snapshot>&) {}
        void onPhysicsStep() override {
            // Recording inside the step ties the moment to the step count. A reading taken after a
            // frame would depend on how many steps that frame held.
            if (++steps == 1001)
                for (platform::Object* o : scene().allObjects())
                    if (o->getComponent<RigidBody>())
                        positions.push_back(o->transform().position());
        }
        int steps = 0;
        // Stays empty until the snapshot is taken, which is how the run below knows when to stop.
        std::vector<glm::vec3> positions;
    };
    auto run = [](double frame) {
        // A new world for each run, so that nothing left over from an earlier run can affect the
        // next.
        tapstop::test::TestWorld w;
        w.registry().add<Snapshot>("Snapshot");
        w.registry().add<tapstop::test::Pusher>("Pusher");
        w.registry().add<tapstop::test::ContactLog>("ContactLog");
        std::string objects =
            std::string(kGround) + R"(, {"name": "Clock", "components": [{"type": "Snapshot"}]})";
        // The bodies start closer together than their width, so they push on one another from the
        // first step and a small difference would spread. For i = 6: x = 2 * 0.7 = 1.4, y = 0.5 +
        // 1 * 1.2 = 1.7, yaw 66, a sphere pushed with -1 along X. The division i / 4 is an integer
        // one and gives the row.
        for (int i = 0; i < 12; ++i)
            objects += R"(, {"name": "B)" + std::to_string(i) +
                       R"(", "transform": {"position": [)" + std::to_string(i % 4 * 0.7) + ", " +
                       std::to_string(0.5 + i / 4 * 1.2) + R"(, 0], "rotation": [0, )" +
                       std::to_string(i * 11) + R"(, 0]}, "components": [
                       {"type": "RigidBody", "drag": 4}, {"type": ")" +
                       (i % 2 ? "BoxCollider" : "SphereCollider") +
                       R"("}, {"type": "Pusher", "force": [)" + std::to_string(i % 3 - 1) +
                       R"(, 0, 7]}]})";
        w.load("{\"objects\": [" + objects + "]}");
        auto* clock = w.find("Clock")->getComponent<Snapshot>();
        while (clock->positions.empty())
            w.step(1, frame);
        return clock->positions;
    };
    const std::vector<glm::vec3> a = run(0.02);
    const std::vector<glm::vec3> b = run(0.02);
    // A frame of 0.1 s holds five physics steps where the other runs have one.
    const std::vector<glm::vec3> c = run(0.1);
    ASSERT_EQ(a.size(), 12u);
    ASSERT_EQ(b.size(), a.size());
    ASSERT_EQ(c.size(), a.size());
    // Compares the bytes, which is stricter than ==, for which 0 and -0 are equal.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(glm::vec3)), 0);
    EXPECT_EQ(std::memcmp(a.data(), c.data(), a.size() * sizeof(glm::vec3)), 0);
    float furthest = 0.0f;
    // Bodies that never moved would match as well, so this makes sure that something happened.
    for (const glm::vec3& p : a)
        furthest = std::max(furthest, p.z);
    EXPECT_GT(furthest, 5.0f) << "the bodies should have been pushed along";
}

TEST_F(RigidBodyTest, OutOfRangeValuesInDataAreLoadErrorsNamingTheKey) {
    struct Case {
        const char* component;
        const char* where;
    };
    // The second part is the path to the bad value: /size/1 points at the second number of the
    // size, not at the whole list. The last case has a key that does not exist, and it must be
    // refused and not ignored.
    for (const Case& c :
         {Case{R"("type": "RigidBody", "mass": 0)", "/components/0/mass"},
          Case{R"("type": "RigidBody", "drag": -1)", "/components/0/drag"},
          Case{R"("type": "BoxCollider", "size": [1, -2, 1])", "/components/0/size/1"},
          Case{R"("type": "CapsuleCollider", "direction": 3)", "/components/0/direction"},
          Case{R"("type": "SphereCollider", "material": {"bounciness": 2})",
               "/components/0/material/bounciness"},
          Case{R"("type": "SphereCollider", "material": {"bounce": 1})",
               "/components/0/material/bounce"}}) {
        try {
            load(std::string(R"({"name": "X", "components": [{)") + c.component + "}]}");
            ADD_FAILURE() << "loaded " << c.component;
        } catch (const platform::Error& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("/objects/0") + c.where),
                      std::string::npos)
                << e.what();
        }
    }
}

} // namespace
