/*
 * Follows a car's crash through the real data of the first level, from the status change to the
 * return of the effects. The car comes from the game controller's first pool, and setting its
 * engine's status stands in for a collision. The effect pools are then counted before the crash,
 * one frame after it, ten frames later and once the effects have had time to end.
 */
#include <gtest/gtest.h>

#include "game/GameController.h"
#include "platform/core/Object.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "presentation/CrashEffects.h"
#include "support/GameWorld.h"
#include "vehicles/Engine.h"

namespace {

// The first level's own data: its vehicles, and the crash effects after the game controller.
TEST(CrashEffectsTest, EachWreckGetsOneOfEveryEffectAndTheyReturnToTheirPools) {
    tapstop::test::GameWorld world;
    auto& e = *world.engine;
    e.activateScene(
        e.scenes().loader().loadFile("Level_01", e.assets().find("scenes/Level_01.json")));
    world.step();
    CrashEffects& effects = *world.find("CrashEffects")->getComponent<CrashEffects>();
    // Must stop the test on failure: with an empty list the loops below would pass without
    // checking anything.
    ASSERT_EQ(effects.pools().size(), 2u);
    GameController& gc = *world.find("GameController")->getComponent<GameController>();
    platform::ObjectPool& cars = *gc.pools().front().pool;
    // The quaternion's first argument is w, so this is the identity rotation.
    platform::Object* car = cars.spawn({5.0f, 0.5f, 8.0f}, glm::quat(1, 0, 0, 0));
    world.step();
    for (const auto& pool : effects.pools())
        EXPECT_EQ(pool->activeCount(), 0) << "nothing before a crash";

    car->getComponent<Vehicle::Engine>()->status = VehicleStatus::Crash;
    world.step();
    for (const auto& pool : effects.pools()) {
        EXPECT_EQ(pool->activeCount(), 1) << pool->name();
        const glm::vec3 at = pool->copies().front()->transform().position();
        // The expected place is one unit above the car's origin, within half a unit in any
        // direction.
        EXPECT_NEAR(glm::length(at - car->transform().position() - glm::vec3(0, 1, 0)), 0.0f, 0.5f);
    }
    world.step(10);
    for (const auto& pool : effects.pools())
        EXPECT_EQ(pool->activeCount(), 1) << "once per crash, not per frame";
    // At the default 1/30 s a frame this is about 120 more frames.
    world.stepSeconds(4.0);
    for (const auto& pool : effects.pools())
        EXPECT_EQ(pool->activeCount(), 0) << pool->name() << " returned by itself";
}

} // namespace
