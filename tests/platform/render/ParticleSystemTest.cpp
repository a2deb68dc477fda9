/*
 * Builds a one-object scene around a particle system, advances it by whole frames or by direct
 * calls to emit and simulate, and inspects the particles it holds. Frames run at 30 a second, so
 * the expected counts follow from rate times time. The checks cover emission, ageing, motion, the
 * particle limit, time scale, seeding and the ways a system starts and stops.
 */
#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/render/ParticleSystem.h"
#include "support/TestWorld.h"

namespace tapstop::test {
namespace {

using platform::ParticleSystem;

class ParticleSystemTest : public ::testing::Test {
protected:
    // Each call loads a whole scene into w, so the tests finish with one system before making the
    // next in the same world.
    ParticleSystem& make(TestWorld& w, const std::string& fields) {
        // The fields are spliced in after the type, with a comma only when there are some, because
        // JSON allows no trailing comma.
        w.load(R"({"objects": [{"name": "Smoke", "transform": {"position": [1, 2, 3]},
                   "components": [{"type": "ParticleSystem")" +
               (fields.empty() ? "" : ", " + fields) + "}]}]}");
        return *w.find("Smoke")->getComponent<ParticleSystem>();
    }
    TestWorld world;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateFromItsPositionAndAges) {
    ParticleSystem& p = make(world, R"("emissionRate": 30, "lifetime": 5, "startSpeed": 0)");
    EXPECT_TRUE(p.isPlaying());
    world.step(30); // one second
    // 30 a second for one second gives 30, give or take one at the frame edges; with a lifetime of
    // 5 none has died yet.
    EXPECT_NEAR(static_cast<int>(p.particles().size()), 30, 1);
    EXPECT_EQ(p.particles().front().position, glm::vec3(1, 2, 3));
    // New particles join at the back, so the front one is the oldest.
    EXPECT_GT(p.particles().front().age, p.particles().back().age);
}

TEST_F(ParticleSystemTest, SizeAndColourRunFromStartToEndOverALife) {
    ParticleSystem& p = make(world, R"("startSize": 1, "endSize": 3, "startColor": [1, 0, 0, 1],
                                       "endColor": [0, 0, 1, 0], "lifetime": 2)");
    ParticleSystem::Particle q;
    q.lifetime = 2.0f;
    q.age = 0.5f;
    // Age 0.5 of a 2 second life is a quarter of the way: 1 + (3 - 1) * 0.25 = 1.5. The colour
    // below moves by the same quarter, alpha included.
    EXPECT_FLOAT_EQ(p.sizeOf(q), 1.5f);
    EXPECT_EQ(p.colorOf(q), glm::vec4(0.75f, 0, 0.25f, 0.75f));
}

TEST_F(ParticleSystemTest, MovesWithItsSpeedInTheConeAndFallsWithGravity) {
    // With no emission rate and no play on awake, emit and simulate are the only things that
    // change this system.
    ParticleSystem& p =
        make(world, R"("emissionRate": 0, "startSpeed": 4, "spread": 0, "gravity": 10,
                                       "lifetime": 10, "playOnAwake": false)");
    p.emit(1);
    EXPECT_EQ(p.particles()[0].velocity, glm::vec3(0, 4, 0));
    p.simulate(0.5f);
    // 4 - 10 * 0.5 = -1.
    EXPECT_NEAR(p.particles()[0].velocity.y, -1.0f, 1e-5f);
    // Gravity is applied before the move, so the step uses the new velocity: 2 + (-1 * 0.5) = 1.5.
    // Moving first would give 2 + 4 * 0.5 = 4.
    EXPECT_NEAR(p.particles()[0].position.y, 2.0f - 0.5f, 1e-5f);

    // Every direction stays within the cone around the object's up.
    ParticleSystem& wide = make(world, R"("startSpeed": 1, "spread": 30, "playOnAwake": false)");
    wide.emit(50);
    for (const auto& q : wide.particles())
        EXPECT_GE(q.velocity.y, std::cos(glm::radians(30.0f)) - 1e-5f);
}

TEST_F(ParticleSystemTest, StopsEmittingButStaysAliveUntilItsParticlesDie) {
    ParticleSystem& p = make(world, R"("emissionRate": 20, "lifetime": 1)");
    // Half a second at 20 a second gives about 10 particles, all younger than their 1 second life.
    world.step(15);
    p.stop();
    const std::size_t left = p.particles().size();
    EXPECT_GT(left, 0u);
    EXPECT_TRUE(p.isAlive());
    world.step(15);
    EXPECT_TRUE(p.isAlive());
    EXPECT_FALSE(p.isPlaying());
    // Makes 35 frames since the stop, about 1.17 seconds, so even the youngest particle has
    // outlived its second.
    world.step(20);
    EXPECT_TRUE(p.particles().empty());
    EXPECT_FALSE(p.isAlive());
}

TEST_F(ParticleSystemTest, ANonLoopingSystemEmitsForItsDurationOnly) {
    ParticleSystem& p =
        make(world, R"("emissionRate": 30, "lifetime": 10, "loop": false, "duration": 0.5)");
    // Runs for twice the duration: emission ends at 0.5 seconds, after about 0.5 * 30 = 15
    // particles, which live on.
    world.step(30);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_NEAR(static_cast<int>(p.particles().size()), 15, 1);
    EXPECT_TRUE(p.isAlive());
}

TEST_F(ParticleSystemTest, NeverHoldsMoreThanMaxParticles) {
    ParticleSystem& p = make(world, R"("emissionRate": 1000, "lifetime": 10, "maxParticles": 25)");
    // Ten frames at this rate would emit about 333 particles without the limit; the direct emit
    // below is held to it as well.
    world.step(10);
    EXPECT_EQ(p.particles().size(), 25u);
    p.emit(10);
    EXPECT_EQ(p.particles().size(), 25u);
}

TEST_F(ParticleSystemTest, StandsStillAtTimeScaleZero) {
    ParticleSystem& p = make(world, R"("emissionRate": 30, "startSpeed": 2)");
    world.step(5);
    // Plain auto makes a copy, so the later frames cannot change what is compared against.
    const auto before = p.particles();
    world.engine->time().setTimeScale(0.0f);
    world.step(10);
    ASSERT_EQ(p.particles().size(), before.size());
    EXPECT_EQ(p.particles().back().position, before.back().position);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    auto run = [&](std::uint64_t seed) {
        // Each run needs its own world because the seed is given at construction; the positions
        // are copied out before that world goes away.
        TestWorld w(seed);
        ParticleSystem& p = make(w, R"("emissionRate": 20, "spread": 90, "startSpeed": 3)");
        w.step(20);
        std::vector<glm::vec3> positions;
        for (const auto& q : p.particles())
            positions.push_back(q.position);
        return positions;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST_F(ParticleSystemTest, PlaysAgainWhenReEnabledWithNoOldParticles) {
    ParticleSystem& p = make(world, R"("emissionRate": 30, "lifetime": 5)");
    world.step(10);
    platform::Object& smoke = p.object();
    // Ten frames into a 5 second life the particles would still be alive, so it is the
    // deactivation that clears them.
    smoke.setActive(false);
    EXPECT_FALSE(p.isAlive());
    smoke.setActive(true);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_TRUE(p.particles().empty());

    ParticleSystem& idle = make(world, R"("playOnAwake": false)");
    world.step(10);
    EXPECT_FALSE(idle.isAlive());
    idle.play();
    world.step(10);
    EXPECT_FALSE(idle.particles().empty());
}

} // namespace
} // namespace tapstop::test
