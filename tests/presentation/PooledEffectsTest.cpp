/*
 * Checks that pooled effects go back to their pool by themselves, either after a set time or when
 * their particle systems have finished. Each test describes an effect in JSON, makes a two-copy
 * pool from it, takes a copy out and counts quarter-second frames until the copy is back. A copy
 * counts as returned when it is inactive and again a child of the pool's holder.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/AssetLibrary.h"
#include "presentation/TimedDisable.h"
#include "support/GameWorld.h"

namespace {

using nlohmann::json;
using tapstop::test::GameWorld;

// A quarter has an exact binary form, so eight frames add up to exactly 2 s and the checks on the
// boundary frame do not depend on rounding.
constexpr double kQuarter = 0.25;

// An empty scene and a pool of two copies of the effect template described by `effect`.
class PooledEffectsTest : public ::testing::Test {
protected:
    void makePool(json effect) {
        effect["name"] = "Effect";
        // The prefab has to be registered before the pool below looks it up by the same name.
        world.engine->assets().addPrefab("Effect", effect);
        world.loadJson({{"objects", json::array()}});
        pool = std::make_unique<platform::ObjectPool>(
            *world.engine, world.engine->assets().prefab("Effect"), "Effects", 2, false);
    }
    platform::Object* spawn() {
        return pool->spawn(glm::vec3(1.0f, 2.0f, 3.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    bool returned(platform::Object* copy) {
        // Both halves matter: a copy that was merely switched off, or one left under another
        // parent, has not been returned.
        return !copy->activeSelf() && copy->transform().parent() == &pool->holder().transform();
    }

    GameWorld world;
    // Declared after the world, so it is destroyed first, while the engine it was built with still
    // exists.
    std::unique_ptr<platform::ObjectPool> pool;
};

TEST_F(PooledEffectsTest, TimedDisableReturnsInTheFirstFrameAfterItsTimeOfGameTime) {
    makePool({{"components", {{{"type", "TimedDisable"}, {"DisableTime", 2}}}}});
    // The second round shows that the time is counted afresh at a new hand-out.
    for (int handOut = 0; handOut < 2; ++handOut) {
        SCOPED_TRACE(handOut);
        platform::Object* copy = spawn();
        ASSERT_NE(copy, nullptr);
        // Moved elsewhere while out: it still goes back under the pool's holder.
        copy->transform().setParent(nullptr);
        world.engine->time().setTimeScale(0.0f);
        // Twelve frames are 3 s of real time, longer than the 2 s limit, so a countdown in real
        // time would fail here.
        world.step(12, kQuarter);
        EXPECT_TRUE(copy->activeSelf()) << "game time stands still at time scale 0";
        world.engine->time().setTimeScale(1.0f);
        // 8 x 0.25 s = 2 s, exactly the limit, and the copy must still be out; the ninth frame, at
        // 2.25 s, takes it back.
        world.step(8, kQuarter);
        EXPECT_TRUE(copy->activeSelf()) << "2 s have passed, not more";
        world.step(1, kQuarter);
        EXPECT_TRUE(returned(copy));
        EXPECT_EQ(pool->activeCount(), 0);
    }
}

TEST_F(PooledEffectsTest, ParticleSystemDisableReturnsWhenItsSystemsAreDone) {
    // The burst is on a child; the parent's own system finishes first.
    makePool(json::parse(R"({
        "components": [
            {"type": "ParticleSystem", "loop": false, "duration": 0.25, "lifetime": 0.25},
            {"type": "ParticleSystemDisable"}
        ],
        "children": [{"name": "Burst", "components": [
            {"type": "ParticleSystem", "loop": false, "duration": 1, "lifetime": 0.5}
        ]}]
    })"));
    platform::LogCapture log;
    platform::Object* copy = spawn();
    // After 1 s the parent's system is over (0.25 s of emission plus 0.25 s of lifetime), while
    // the child's can last until 1 + 0.5 = 1.5 s.
    world.step(4, kQuarter);
    EXPECT_TRUE(copy->activeSelf()) << "the child's burst is still alive";
    // Brings the total to 3 s, well past the child's 1.5 s.
    world.step(8, kQuarter);
    EXPECT_TRUE(returned(copy));
    EXPECT_EQ(log.count(platform::LogLevel::Error), 0);

    platform::Object* again = spawn();
    EXPECT_EQ(again, copy) << "the returned copy is free again";
    // One frame is enough to catch a finished state kept from the last use, which would send the
    // copy straight back.
    world.step(1, kQuarter);
    EXPECT_TRUE(again->activeSelf()) << "a new hand-out starts it anew";
}

TEST_F(PooledEffectsTest, ParticleSystemDisableWithoutASystemSaysSoAtEachHandOutAndStays) {
    makePool({{"components", {{{"type", "ParticleSystemDisable"}}}}});
    platform::LogCapture log;
    platform::Object* copy = spawn();
    world.step(20, kQuarter);
    EXPECT_TRUE(copy->activeSelf()) << "with nothing to test it does not return itself";
    // Switched off by hand, since it does not leave by itself; the spawn below is then the second
    // hand-out.
    copy->setActive(false);
    world.step();
    spawn();
    // One error for each of the two hand-outs; a message per frame would have given far more over
    // the 20 frames.
    EXPECT_EQ(log.count(platform::LogLevel::Error), 2);
    EXPECT_TRUE(log.contains(platform::LogLevel::Error,
                             "ParticleSystemDisable Effect could not find any particle systems!"));
}

} // namespace
