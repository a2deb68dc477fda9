/*
 * Checks ray casts and box overlaps against scenes whose colliders differ in layer, shape and
 * trigger flag. Each test loads its objects, queries the physics world, mostly without stepping
 * it, and compares the names, distances and order of what comes back. Masks hold one bit per
 * layer, and triggers are found just like solid colliders.
 */
#include <algorithm>

#include "platform/physics/PhysicsTestSupport.h"

namespace {

class PhysicsQueryTest : public tapstop::test::PhysicsTest {
protected:
    // Names of the objects of colliders, in order.
    static std::vector<std::string> names(const std::vector<platform::Collider*>& colliders) {
        std::vector<std::string> out;
        for (const platform::Collider* c : colliders)
            out.push_back(c->object().name());
        // Keeps the order of the query's result, so the comparisons below check order as well as
        // content.
        return out;
    }
};

// Along +Z from the origin: a layer-9 box at z 2, then two layer-5 tap capsules (triggers) at
// z 5 and z 10, and a layer-5 solid box at z 14.
const char* const kLane = R"(
    {"name": "Blocker", "layer": 9, "transform": {"position": [0, 0, 2]},
        "components": [{"type": "BoxCollider"}]},
    {"name": "Near", "layer": 5, "transform": {"position": [0, 0, 5]},
        "components": [{"type": "CapsuleCollider", "isTrigger": true, "radius": 0.5, "height": 3}]},
    {"name": "Far", "layer": 5, "transform": {"position": [0, 0, 10]},
        "components": [{"type": "CapsuleCollider", "isTrigger": true, "radius": 0.5, "height": 3}]},
    {"name": "Wall", "layer": 5, "transform": {"position": [0, 0, 14]},
        "components": [{"type": "BoxCollider", "size": [4, 4, 2]}]})";

TEST_F(PhysicsQueryTest, RaycastFindsTheNearestColliderOnTheMaskedLayers) {
    load(kLane);
    struct Case {
        std::uint32_t mask;
        float maxDistance;
        const char* hit; // nullptr: no hit
        float distance;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Distances run to the near surface: 5 - 0.5 = 4.5 for the upright capsule and 2 - 0.5 = 1.5
    // for the unit box. The fifth case stops at 4.0, short of 4.5, and the last at 1.0, short of
    // both layers' nearest hits.
    for (const Case& c :
         {Case{1u << 5, inf, "Near", 4.5f}, Case{1u << 9, inf, "Blocker", 1.5f},
          Case{~0u, inf, "Blocker", 1.5f}, Case{1u << 3, inf, nullptr, 0},
          Case{1u << 5, 4.0f, nullptr, 0}, Case{(1u << 5) | (1u << 9), 1.0f, nullptr, 0}}) {
        const auto hit = physics().raycast({{0, 0, 0}, {0, 0, 1}}, c.maxDistance, c.mask);
        // The message reads through the hit, which is fine because GoogleTest evaluates it only
        // when the check fails, that is, when there is a hit.
        if (!c.hit) {
            EXPECT_FALSE(hit) << c.mask << " hit " << hit->collider->object().name();
            continue;
        }
        ASSERT_TRUE(hit) << c.mask;
        EXPECT_EQ(hit->collider->object().name(), c.hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(glm::length(hit->point - glm::vec3(0, 0, c.distance)), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::length(hit->normal - glm::vec3(0, 0, -1)), 0.0f, 1e-3f);
    }
    // The direction has length 2, yet distances stay in world units: the wall's face is at 14 - 1
    // = 13, not 6.5. Hits come nearest first, without the layer-9 box that stands in front.
    const auto all = physics().raycastAll({{0, 0, 0}, {0, 0, 2}}, 100.0f, 1u << 5);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->object().name(), "Near");
    EXPECT_EQ(all[1].collider->object().name(), "Far");
    EXPECT_EQ(all[2].collider->object().name(), "Wall");
    EXPECT_NEAR(all[2].distance, 13.0f, 1e-3f);
}

TEST_F(PhysicsQueryTest, CapsulesLieAlongTheirDirectionWithTheirWholeHeight) {
    load(R"({"name": "Rod", "transform": {"position": [0, 0, 5]}, "components": [
        {"type": "CapsuleCollider", "radius": 0.5, "height": 4, "direction": 0}]})");
    struct Case {
        float x;
        bool hit;
    };
    // The height of 4 includes the round ends, so the rod reaches x = 2 and not 2.5: a ray at 1.9
    // still meets an end cap and one at 2.1 passes by.
    for (const Case& c : {Case{0.0f, true}, Case{1.9f, true}, Case{2.1f, false}}) {
        const auto hit = physics().raycast({{c.x, 0, 0}, {0, 0, 1}});
        EXPECT_EQ(bool(hit), c.hit) << c.x;
    }
    EXPECT_FALSE(physics().raycast({{0, 0.6f, 0}, {0, 0, 1}})) << "radius 0.5 across the rod";
}

// A vehicle body on layer 9 with its tap capsule, a layer-5 trigger child.
const char* const kVehicle = R"({"name": "Car", "layer": 9, "transform": {"position": [0, 0.5, 0]},
    "components": [{"type": "RigidBody", "useGravity": false}, {"type": "BoxCollider",
        "size": [2, 1, 4]}],
    "children": [{"name": "Tap", "layer": 5, "transform": {"position": [0, 1, 0]},
        "components": [{"type": "CapsuleCollider", "isTrigger": true, "radius": 0.6, "height": 5,
            "direction": 2}]}]})";

TEST_F(PhysicsQueryTest, ChildCollidersAnswerQueriesWithTheirOwnLayer) {
    load(kVehicle);
    // From above, the ray meets the tap capsule first, at y = 1.5 + 0.6 = 2.1, and then the body's
    // top at y = 1. Only the mask lets the second cast reach the car, 9 m down.
    const platform::Ray down{{0, 10, 0}, {0, -1, 0}};
    const auto tap = physics().raycast(down, 100.0f, 1u << 5);
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->collider->object().name(), "Tap");
    // The child has no RigidBody of its own; the hit names the parent's body, which its collider
    // belongs to.
    EXPECT_EQ(tap->rigidBody, &body("Car"));
    const auto car = physics().raycast(down, 100.0f, 1u << 9);
    ASSERT_TRUE(car);
    EXPECT_EQ(car->collider->object().name(), "Car");
    EXPECT_NEAR(car->distance, 9.0f, 1e-3f);

    // The masks 512 and 32 are 1 << 9 and 1 << 5, the layers of the car and of its tap capsule.
    EXPECT_EQ(names(physics().overlapBox({0, 0, 0}, {3, 3, 3}, glm::quat(1, 0, 0, 0), 512)),
              (std::vector<std::string>{"Car"}));
    EXPECT_EQ(names(physics().overlapBox({0, 0, 0}, {3, 3, 3}, glm::quat(1, 0, 0, 0), 32)),
              (std::vector<std::string>{"Tap"}));

    // Queries see the body where it has moved to, also between steps.
    steps(1);
    // No step follows the move, so the query itself has to work from the current transform. At the
    // new place the box reaches up to y = 1, just into the capsule, whose underside is at 1.5 -
    // 0.6 = 0.9.
    object("Car").transform().setPosition({50, 0.5f, 0});
    EXPECT_TRUE(physics().overlapBox({0, 0, 0}, {3, 3, 3}, glm::quat(1, 0, 0, 0), ~0u).empty());
    EXPECT_EQ(names(physics().overlapBox({50, 0, 0}, {1, 1, 1}, glm::quat(1, 0, 0, 0), ~0u)),
              (std::vector<std::string>{"Car", "Tap"}));
}

TEST_F(PhysicsQueryTest, BoxOverlapSeesOnlyMaskedCollidersThatReachIntoIt) {
    load(R"({"name": "Parked", "layer": 9, "transform": {"position": [0, 0.5, 1.8]},
            "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]},
        {"name": "Kerb", "transform": {"position": [0, 0, 0]},
            "components": [{"type": "BoxCollider"}]},
        {"name": "Tap", "layer": 5, "components": [{"type": "SphereCollider", "isTrigger": true}]},
        {"name": "Away", "layer": 9, "transform": {"position": [0, 0.5, 6]},
            "components": [{"type": "BoxCollider"}]})");
    struct Case {
        glm::vec3 center;
        glm::vec3 half;
        float yaw;
        std::uint32_t mask;
        std::vector<std::string> found;
    };
    // Parked's near face is at z = 1.8 - 0.5 = 1.3, so a half extent of 1.5 reaches it and 1.2
    // does not. In the fourth case a yaw of 90 degrees swings the long side onto X, leaving a
    // reach of only 0.2 along Z. The last box is far smaller than the collider it must find. With
    // several hits, the expected order is the one in which the objects were loaded.
    const Case cases[] = {
        {{0, 0, 0}, {1.5f, 1.5f, 1.5f}, 0, 512, {"Parked"}},
        {{0, 0, 0}, {1.5f, 1.5f, 1.5f}, 0, ~0u, {"Parked", "Kerb", "Tap"}},
        {{0, 0, 0}, {1.5f, 1.5f, 1.2f}, 0, 512, {}},
        {{0, 0, 0}, {0.2f, 0.2f, 1.5f}, 90, 512, {}},
        {{0, 0, 6}, {0.1f, 0.1f, 0.1f}, 0, 512, {"Away"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(physics().overlapBox(c.center, c.half, platform::eulerToQuat({0, c.yaw, 0}),
                                             c.mask)),
                  c.found)
            << c.center.z << " " << c.half.z << " " << c.yaw;
}

} // namespace
