/*
 * Loads the crossing templates through one scene and checks them as wholes: a quiet log, wired
 * child objects, the chicken's animation, sounds and puff, the train's full cycle, and the debug
 * overlay. SetUp hands each test a loaded world that is one frame old. Tests that need a hazard to
 * act write its public timer or chance to start it at once, then step until trace events or state
 * show the outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "hazards/HazardWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/ParticleSystem.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::hazardEvents;
using tapstop::test::HazardWorld;
using tapstop::test::json;

// The shipped crossing templates placed in a small level, with no traffic.
class HazardTemplatesTest : public ::testing::Test {
protected:
    // The fixture's members exist by now, so the log also holds events raised by the load.
    void SetUp() override {
        json scene = tapstop::test::hazardFixture("HazardsCrossings");
        scene["objects"][2]["components"][0]["carOnLevel"] = json::array();
        world.loadFixture(scene);
        world.step();
    }
    HazardWorld world;
    // Built after the world whose engine it listens to, and destroyed before it; swapping the two
    // members would break both.
    EventLog events{*world.engine};
};

TEST_F(HazardTemplatesTest, LoadWithoutAComplaint) {
    // Lines about a missing vehicle pool are let through because SetUp empties the list of cars.
    for (const auto& line : world.log.lines())
        if (line.text.find("no vehicle pool") == std::string::npos) {
            EXPECT_LT(line.level, platform::LogLevel::Warning) << line.text;
        }
    Railroad& rail = world.railroad("RailwayCrossing");
    EXPECT_NE(rail._light_1, nullptr);
    EXPECT_NE(rail._light_2, nullptr);
    EXPECT_FALSE(rail._light_1->activeSelf());
    EXPECT_FALSE(rail._light_2->activeSelf());
    Chicken& chicken = world.chicken("ChickenCrossing");
    EXPECT_FALSE(chicken.ChickenGO->activeSelf()) << "hidden, with its trigger, between runs";
    EXPECT_FALSE(chicken.DeadParticle->activeSelf());
}

TEST_F(HazardTemplatesTest, TheChickenWaddlesAcrossAndDiesInAPuffWhereAVehicleStands) {
    Chicken& chicken = world.chicken("ChickenCrossing");
    // Chance 99 makes the roll certain and a zero Timer makes it due, so a single step starts the
    // run.
    chicken.Chance = 99;
    chicken.Timer = 0.0f;
    world.step();
    ASSERT_TRUE(chicken.Running);
    platform::Object* body = chicken.ChickenGO->findChild("Body");
    ASSERT_NE(body, nullptr);
    float lowest = 1e9f, highest = -1e9f;
    // The local height leaves out the movement of the parent, so the spread over these ten frames
    // comes from the body's own bobbing.
    for (int i = 0; i < 10; ++i) {
        world.step();
        lowest = std::min(lowest, body->transform().localPosition().y);
        highest = std::max(highest, body->transform().localPosition().y);
    }
    EXPECT_GT(highest - lowest, 0.05f) << "the body bobs as it runs";
    EXPECT_GT(world.played("chicken_run"), 0);

    // A vehicle standing in the chicken's way, a little ahead of it.
    platform::Object& blocker = world.engine->scene().createObject("Blocker");
    blocker.setTag("Vehicle");
    // Placed from the chicken's current position and heading, so it stands in the way however the
    // template is turned.
    blocker.transform().setPosition(chicken.ChickenGO->transform().position() +
                                    chicken.ChickenGO->transform().forward() * 2.5f);
    blocker.addComponent<platform::BoxCollider>().setSize({2, 2, 1});
    // Without gravity the blocker stays at the chicken's height instead of falling out of its
    // path.
    blocker.addComponent<platform::RigidBody>().setUseGravity(false);
    const int score = world.gc().score;
    ASSERT_TRUE(world.stepUntil([&] { return !chicken.Running; }, 90));
    EXPECT_EQ(hazardEvents(events, "chicken"), (std::vector<std::string>{"run", "dead"}));
    EXPECT_FALSE(chicken.ChickenGO->activeSelf());
    ASSERT_TRUE(chicken.DeadParticle->activeSelf());
    EXPECT_NEAR(glm::distance(chicken.DeadParticle->transform().position(),
                              chicken.ChickenGO->transform().position()),
                0.0f, 1e-4f);
    auto* puff = chicken.DeadParticle->getComponent<platform::ParticleSystem>();
    ASSERT_NE(puff, nullptr);
    // Shown during the frame's walk, the puff has its first frame, and emits, in the next.
    world.step();
    EXPECT_FALSE(puff->particles().empty());
    EXPECT_EQ(world.played("death_puff"), 1) << "the death sound plays as the puff shows";
    EXPECT_EQ(world.gc().score, score);
}

TEST_F(HazardTemplatesTest, TheTrainRunsTheTrackBehindItsSignalAndComesBack) {
    Railroad& rail = world.railroad("RailwayCrossing");
    // Skips the wait before the first train.
    rail._timeToStart = 0.0f;
    const glm::vec3 start = rail.Position[0].Start;
    EXPECT_NEAR(start.x, 22.0f, 1e-4f) << "the track comes along with the placed template";
    // The lights and the train's place beyond the road hold for only part of the cycle, so the
    // predicate gathers them frame by frame; checking after the loop would be too late.
    bool lit = false, crossedRoad = false;
    ASSERT_TRUE(world.stepUntil(
        [&] {
            lit = lit || rail._light_1->activeSelf() || rail._light_2->activeSelf();
            crossedRoad = crossedRoad || rail.GO->transform().position().z < -10.0f;
            return hazardEvents(events, "train").size() == 3;
        },
        30 * 30));
    EXPECT_EQ(hazardEvents(events, "train"), (std::vector<std::string>{"warn", "pass", "clear"}));
    EXPECT_TRUE(lit);
    EXPECT_TRUE(crossedRoad);
    EXPECT_GT(world.played("crossing_bell"), 0);
    world.step(2);
    // A whole unit of tolerance, since the train need not stand exactly on its start two frames
    // after "clear".
    EXPECT_NEAR(glm::distance(rail.GO->transform().position(), start), 0.0f, 1.0f);
}

TEST_F(HazardTemplatesTest, TheDebugOverlayShowsTheChickensPathAndTheTrack) {
    const Chicken& chicken = world.chicken("ChickenCrossing");
    const glm::vec3 from = chicken.StartPoint->transform().position();
    const glm::vec3 to = chicken.EndPoint->transform().position();
    const PositionStruct& track = world.railroad("RailwayCrossing").Position[0];
    // Has to come before the step, as the shapes are gathered while the frame runs.
    world.engine->debugDraw().setOverlayEnabled(true);
    world.step();
    const platform::DebugDraw& debug = world.engine->debugDraw();
    // Exact comparison works because the expected ends are read from the same transforms and track
    // data, not computed again.
    auto hasLine = [&debug](glm::vec3 a, glm::vec3 b) {
        return std::any_of(debug.lines().begin(), debug.lines().end(), [&](const auto& l) {
            return l.from == a && l.to == b && l.color == glm::vec4(0, 0, 1, 1);
        });
    };
    auto hasCube = [&debug](glm::vec3 at, glm::vec4 color) {
        return std::any_of(debug.cubes().begin(), debug.cubes().end(),
                           [&](const auto& c) { return c.center == at && c.color == color; });
    };
    // Results are kept in variables so that the overlay can be turned off before they are checked.
    // The path has a red cube at its start and a yellow one at its end.
    const bool path = hasLine(from, to) && hasCube(from, {1, 0, 0, 1}) && hasCube(to, {1, 1, 0, 1});
    const bool rails = hasLine(track.Start, track.End) && hasCube(track.Start, {1, 0, 0, 1});
    world.engine->debugDraw().setOverlayEnabled(false);
    EXPECT_TRUE(path);
    EXPECT_TRUE(rails);
}

} // namespace
