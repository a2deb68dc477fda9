/*
 * Spawns copies of a small prefab from a pool and follows them through use, return and reuse. A
 * copy goes back by being made inactive, with no separate release call, and the next spawn may
 * hand out the same object again. A counting component tells apart what happens once in a copy's
 * life from what happens at each activation.
 */
#include <gtest/gtest.h>

#include "platform/scene/FieldCodec.h"

#include "platform/pool/ObjectPool.h"
#include "platform/scene/AssetLibrary.h"
#include "support/TestWorld.h"

namespace {

class Counter : public platform::Component {
public:
    static void describe(platform::FieldTable<Counter>&) {}
    void onCreate() override { ++creates; }
    void onEnable() override { ++enables; }
    int creates = 0;
    int enables = 0;
};

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.registry().add<Counter>("Counter");
        // The prefab must be in the library before a test asks for it to fill its pool. The child
        // is there so that copies have a hierarchy.
        world.engine->assets().addPrefab(
            "Box",
            nlohmann::json::parse(
                R"({"name": "Box", "components": [{"type": "Counter"}], "children": [{"name": "Lid"}]})"));
        world.load(R"({"objects": []})");
    }
    tapstop::test::TestWorld world;
};

TEST_F(ObjectPoolTest, MakesInactiveCopiesUnderAHolderNamedAfterThePool) {
    // The pool creates its holder in the scene, so the holder can be found by path under the
    // pool's name.
    platform::ObjectPool pool(*world.engine, world.engine->assets().prefab("Box"), "Cars", 10);
    platform::Object* holder = world.path("Cars");
    ASSERT_EQ(holder, &pool.holder());
    EXPECT_EQ(holder->transform().childCount(), 10);
    for (platform::Object* copy : pool.copies()) {
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->getComponent<Counter>()->creates, 0) << "created only when first active";
    }
}

TEST_F(ObjectPoolTest, HandsOutPlacedActiveCopiesAndGrowsByOne) {
    platform::ObjectPool pool(*world.engine, world.engine->assets().prefab("Box"), "Cars", 2);
    const glm::quat facingX = platform::eulerToQuat({0, 90, 0});
    platform::Object* a = pool.spawn({3, 0, 4}, facingX);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->getComponent<Counter>()->creates, 1);
    EXPECT_EQ(a->getComponent<Counter>()->enables, 1);
    EXPECT_NEAR(glm::length(a->transform().position() - glm::vec3(3, 0, 4)), 0.0f, 1e-5);
    EXPECT_NEAR(a->transform().yaw(), 90.0f, 1e-3);
    platform::Object* b = pool.spawn({}, {});
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.size(), 2);
    // Both copies are in use, so the pool has to make a third. Growing by one, not doubling, keeps
    // the size predictable.
    platform::Object* c = pool.spawn({}, {});
    EXPECT_EQ(pool.size(), 3) << "grew by one";
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
}

TEST_F(ObjectPoolTest, ADisabledCopyReturnsToTheOriginAndIsReused) {
    platform::ObjectPool pool(*world.engine, world.engine->assets().prefab("Box"), "Cars", 1);
    platform::Object* a = pool.spawn({7, 0, 7}, {});
    // Switching the copy off is the whole return: the lines below find it under the holder and
    // back at the origin with nothing else called.
    a->setActive(false);
    EXPECT_EQ(a->transform().parent(), &pool.holder().transform());
    EXPECT_NEAR(glm::length(a->transform().position()), 0.0f, 1e-6);
    platform::Object* again = pool.spawn({1, 0, 0}, {});
    EXPECT_EQ(again, a);
    EXPECT_EQ(pool.size(), 1);
    // Reuse must not create the component again, so work done in onCreate happens once while
    // onEnable runs for both spawns.
    EXPECT_EQ(a->getComponent<Counter>()->creates, 1);
    EXPECT_EQ(a->getComponent<Counter>()->enables, 2);
}

TEST_F(ObjectPoolTest, WithoutAutoResizeAnEmptyPoolRefuses) {
    platform::ObjectPool pool(*world.engine, world.engine->assets().prefab("Box"), "Cars", 1,
                              false);
    // Takes the single copy. The next call must answer with null, which callers of a pool of fixed
    // size have to check for.
    EXPECT_NE(pool.spawn({}, {}), nullptr);
    EXPECT_EQ(pool.spawn({}, {}), nullptr);
}

} // namespace
