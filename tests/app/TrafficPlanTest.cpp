#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/TrafficPlan.h"

namespace {

using tapstop::RoadVehicle;
using tapstop::TrafficPlan;

// A crossing of a road along x (lanes at z = -2 heading +x, z = +2 heading -x) and one along z
// (x = +2 heading +z, x = -2 heading -z), as in the first level.
RoadVehicle eastbound(float x, float speed, bool standing = false) {
    return {{x, -2.0f}, {1, 0}, speed, standing};
}
RoadVehicle westbound(float x, float speed, bool standing = false) {
    return {{x, 2.0f}, {-1, 0}, speed, standing};
}
RoadVehicle northbound(float z, float speed, bool standing = false) {
    return {{2.0f, z}, {0, 1}, speed, standing};
}

std::vector<bool> plan(const std::vector<RoadVehicle>& road) {
    return TrafficPlan{}.decide(road);
}

// Without vehicles on the southbound lane, an eastbound car touches northbound traffic once its
// centre is past x = -1.55, and a northbound car touches eastbound traffic past z = -5.55.
TEST(TrafficPlanTest, TheSecondToArriveAtACrossingStopsWhenItComesClose) {
    EXPECT_EQ(plan({eastbound(-3.2f, 15.0f), northbound(-7.0f, 15.0f)}),
              (std::vector<bool>{true, false}));
    // Further out the later one is left to drive on: it is stopped only when it must be.
    EXPECT_EQ(plan({eastbound(-30.0f, 15.0f), northbound(-20.0f, 15.0f)}),
              (std::vector<bool>{false, false}));
    // Far enough apart in time, both go through.
    EXPECT_EQ(plan({eastbound(-3.2f, 15.0f), northbound(-40.0f, 15.0f)}),
              (std::vector<bool>{false, false}));
}

TEST(TrafficPlanTest, OneThatCannotStopShortOfTheCrossingGoesAndTheOtherWaits) {
    // The slow eastbound car is too close to stop; the northbound one would be there first but
    // waits.
    EXPECT_EQ(plan({eastbound(-2.05f, 3.0f), northbound(-7.15f, 15.0f)}),
              (std::vector<bool>{false, true}));
}

TEST(TrafficPlanTest, AStandingVehicleIsLetGoOnlyWhenItClearsTheCrossingInTime) {
    // Just pulled away from the westbound line: the car waiting at the northbound line must wait.
    EXPECT_EQ(plan({westbound(6.2f, 0.8f), northbound(-6.4f, 0.0f, true)}),
              (std::vector<bool>{false, true}));
    // With the other road empty it goes.
    EXPECT_EQ(plan({northbound(-6.4f, 0.0f, true)}), (std::vector<bool>{false}));
    // Traffic far up the other road leaves time to cross.
    EXPECT_EQ(plan({eastbound(-60.0f, 15.0f), northbound(-6.4f, 0.0f, true)}),
              (std::vector<bool>{false, false}));
}

TEST(TrafficPlanTest, AVehicleStandingInTheCrossingIsLetGoAndHoldsTheOtherRoad) {
    EXPECT_EQ(plan({eastbound(0.0f, 0.0f, true), northbound(-7.4f, 15.0f)}),
              (std::vector<bool>{false, true}));
}

TEST(TrafficPlanTest, AVehicleStopsShortOfTheFirstLaneItCrosses) {
    // Once the southbound lane is known, the eastbound car stops before it, not between the lanes.
    TrafficPlan plan;
    plan.decide({{{-2.0f, 30.0f}, {0, -1}, 15.0f}});
    EXPECT_EQ(plan.decide({eastbound(-7.1f, 15.0f), northbound(-6.0f, 15.0f)}),
              (std::vector<bool>{true, false}));
}

TEST(TrafficPlanTest, ALaneFirstSeenLateDoesNotLetAVehicleRunIntoTheCrossing) {
    // The southbound car is already past its stopping point for the westbound lane, which it has
    // just seen for the first time; it can still stop short of the eastbound car, and must.
    TrafficPlan plan;
    const RoadVehicle southbound{{-2.0f, 6.5f}, {0, -1}, 15.0f};
    EXPECT_EQ(plan.decide({eastbound(-6.5f, 15.0f), southbound, westbound(60.0f, 0.0f)}),
              (std::vector<bool>{false, true, false}));
}

TEST(TrafficPlanTest, AVehicleTappedToStopCountsAsStandingWhileItStillMoves) {
    // The eastbound taxi has just been tapped and still shows its speed; the southbound car already
    // in the crossing drives on instead of stopping there too.
    RoadVehicle stopped = eastbound(-7.0f, 15.0f);
    stopped.stopping = true;
    const RoadVehicle southbound{{-2.0f, 3.2f}, {0, -1}, 6.7f};
    EXPECT_EQ(plan({stopped, southbound}), (std::vector<bool>{true, false}));
}

TEST(TrafficPlanTest, FollowersStopBehindAVehicleThatStops) {
    // The leader must stop for the crossing; the car close behind it stops with it, the far one not
    // yet.
    const std::vector<bool> stop = plan({northbound(-7.4f, 15.0f), northbound(-13.4f, 15.0f),
                                         northbound(-40.0f, 15.0f), eastbound(-2.05f, 3.0f)});
    EXPECT_EQ(stop, (std::vector<bool>{true, true, false, false}));
}

TEST(TrafficPlanTest, AQueueMovesOffFromTheFront) {
    // The leader is let go; the follower waits until the leader has pulled away.
    EXPECT_EQ(plan({northbound(-8.0f, 0.0f, true), northbound(-13.5f, 0.0f, true)}),
              (std::vector<bool>{false, true}));
    EXPECT_EQ(plan({northbound(-6.0f, 4.0f), northbound(-13.5f, 0.0f, true)}),
              (std::vector<bool>{false, false}));
}

TEST(TrafficPlanTest, AVehicleJustPlacedBehindAStandingOneIsStopped) {
    EXPECT_EQ(plan({northbound(-28.5f, 0.0f, true), northbound(-34.0f, 0.5f)}),
              (std::vector<bool>{false, true}));
}

TEST(TrafficPlanTest, AVehicleWithOneThatCannotStopCloseBehindDrivesOnAndTheCrossingWaits) {
    // The eastbound car would wait for the northbound one, but an ambulance is right behind it.
    RoadVehicle ambulance = eastbound(-12.0f, 15.0f);
    ambulance.ignoresTaps = true;
    ambulance.halfLength = 2.5f;
    EXPECT_EQ(plan({eastbound(-3.2f, 15.0f), northbound(-7.0f, 15.0f), ambulance}),
              (std::vector<bool>{false, true, false}));
    // Far behind, it changes nothing.
    ambulance.position.x = -80.0f;
    EXPECT_EQ(plan({eastbound(-3.2f, 15.0f), northbound(-7.0f, 15.0f), ambulance}),
              (std::vector<bool>{true, false, false}));
}

TEST(TrafficPlanTest, AVehicleAlreadyInTheCrossingDrivesOutOfItRatherThanStandInTheWay) {
    // An ambulance just placed behind the car waiting at the eastbound line pushes it on; the
    // southbound car is in the middle of that lane's crossing at speed and cannot be stopped
    // short of it. Held there, it would stand in the pushed car's way: it drives out instead.
    RoadVehicle ambulance = eastbound(-26.0f, 0.0f);
    ambulance.ignoresTaps = true;
    ambulance.halfLength = 2.5f;
    const RoadVehicle southbound{{-2.0f, -2.0f}, {0, -1}, 13.0f};
    EXPECT_EQ(plan({eastbound(-7.1f, 0.0f, true), southbound, ambulance}),
              (std::vector<bool>{false, false, false}));
}

TEST(TrafficPlanTest, ALongVehicleHoldsTheCrossingUntilItsTailHasPassed) {
    // Twelve long, its middle already well past the eastbound lane: had it a car's size it would
    // be clear of the lane; its tail is not.
    RoadVehicle lorry = northbound(3.0f, 15.0f);
    lorry.ignoresTaps = true;
    lorry.halfLength = 6.0f;
    lorry.halfWidth = 1.5f;
    EXPECT_EQ(plan({eastbound(-3.5f, 15.0f), lorry}), (std::vector<bool>{true, false}));
    RoadVehicle car = lorry;
    car.halfLength = 2.2f;
    car.halfWidth = 0.95f;
    EXPECT_EQ(plan({eastbound(-3.5f, 15.0f), car}), (std::vector<bool>{false, false}));
}

TEST(TrafficPlanTest, ALaneKnownFromItsMarkingsIsNotStoodOn) {
    // Nothing has driven the southbound lane yet; a car stopped for the northbound traffic alone
    // would stand across it.
    TrafficPlan plan;
    plan.knowPath({-2.0f, 40.0f}, {0.0f, -3.0f}, 0.95f);
    EXPECT_EQ(plan.decide({eastbound(-7.1f, 15.0f), northbound(-6.0f, 15.0f)}),
              (std::vector<bool>{true, false}));
    EXPECT_EQ(TrafficPlan{}.decide({eastbound(-7.1f, 15.0f), northbound(-6.0f, 15.0f)}),
              (std::vector<bool>{false, false}));
}

// Emergency vehicles and front sensors.
RoadVehicle emergency(RoadVehicle v) {
    v.ignoresTaps = true;
    return v;
}
RoadVehicle restartsIn(RoadVehicle v, float seconds) {
    v.startsIn = seconds;
    return v;
}

RoadVehicle sensing(RoadVehicle v, float reach) {
    v.sensorReach = reach;
    return v;
}

struct GiveWayCase {
    const char* name;
    std::vector<RoadVehicle> road;
    std::vector<bool> stop;
};

class TrafficPlanGiveWayTest : public ::testing::TestWithParam<GiveWayCase> {};

TEST_P(TrafficPlanGiveWayTest, LeavesToVehiclesWhatTheyDoThemselves) {
    EXPECT_EQ(plan(GetParam().road), GetParam().stop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrafficPlanGiveWayTest,
    ::testing::Values(
        // The eastbound car would be first at the crossing, but the ambulance cannot be stopped.
        GiveWayCase{"CrossingTrafficStopsForAnEmergencyVehicle",
                    {eastbound(-3.2f, 15.0f), emergency(northbound(-7.0f, 15.0f))},
                    {true, false}},
        // A car on the ambulance's own lane behind it is left alone: it keeps its distance.
        GiveWayCase{"TheEmergencyVehicleIsNeverAskedToStop",
                    {emergency(eastbound(-3.2f, 15.0f)), northbound(-7.0f, 15.0f)},
                    {false, true}},
        // Held at the line, the car's sensor restarts it any moment now: the other road waits.
        GiveWayCase{"ACarAboutToRestartItselfIsGivenWay",
                    {restartsIn(northbound(-6.4f, 0.0f, true), 0.3f), eastbound(-3.2f, 15.0f)},
                    {false, true}},
        // With its countdown far from over it is held as any standing car.
        GiveWayCase{"ACarWithTimeLeftOnItsCountdownIsHeld",
                    {restartsIn(northbound(-6.4f, 0.0f, true), 9.0f), eastbound(-3.2f, 15.0f)},
                    {true, false}},
        // Closing on a standing car: a tap would stop it, but its sensor will, and a tap in the
        // same frame would set it going again.
        GiveWayCase{"WithoutASensorAFollowerIsTappedToStop",
                    {northbound(-20.0f, 0.0f, true), northbound(-28.0f, 15.0f)},
                    {false, true}},
        GiveWayCase{"ASensorIsLeftToStopTheFollower",
                    {northbound(-20.0f, 0.0f, true), sensing(northbound(-28.0f, 15.0f), 5.0f)},
                    {false, false}},
        // Set going with the car ahead already well inside its sensor, it needs the tap.
        GiveWayCase{"AFollowerWithTheLeaderInsideItsSensorIsTapped",
                    {northbound(-20.0f, 0.0f, true), sensing(northbound(-26.0f, 3.0f), 6.0f)},
                    {false, true}}),
    [](const ::testing::TestParamInfo<GiveWayCase>& c) { return std::string(c.param.name); });

} // namespace

namespace {

using tapstop::RoadBarrier;

// A track across the eastbound lane at x = 10, from z = 30 to z = -30, 2 m either side: an
// eastbound car is on it once its centre is 4.6 m from the line (the track's half width, half a
// car and a little room), at x = 5.4.
const RoadBarrier kTrack{{10.0f, 30.0f}, {10.0f, -30.0f}, 2.0f};

std::vector<bool> plan(const std::vector<RoadVehicle>& road,
                       const std::vector<RoadBarrier>& barriers) {
    return TrafficPlan{}.decide(road, barriers);
}

TEST(TrafficPlanBarrierTest, AVehicleStopsShortOfABarrierOnlyWhileItStillCan) {
    struct Case {
        float x;
        float speed;
        bool standing;
        bool stops;
        const char* why;
    };
    for (const Case& c : {
             Case{-30.0f, 15.0f, false, false, "far off: left to drive until it comes close"},
             Case{3.5f, 15.0f, false, true, "about to reach it: stopped"},
             Case{4.8f, 15.0f, false, false, "too close to stop short: drives over"},
             Case{10.0f, 15.0f, false, false, "on it: drives off"},
             Case{5.0f, 0.0f, true, true, "standing short of it: stays"},
             Case{14.0f, 15.0f, false, false, "still leaving it: drives on"},
             Case{16.0f, 15.0f, false, false, "past it: nothing to do"},
         })
        EXPECT_EQ(plan({eastbound(c.x, c.speed, c.standing)}, {kTrack}),
                  (std::vector<bool>{c.stops}))
            << c.why;
    // Once the barrier is lifted, the standing one goes.
    EXPECT_EQ(plan({eastbound(5.0f, 0.0f, true)}, {}), (std::vector<bool>{false}));
}

TEST(TrafficPlanBarrierTest, OnlyThePathsThatMeetTheBarrierAreHeld) {
    // A chicken's way from z = 0 to z = 8 at x = 10 still crosses the westbound lane (z = 2) but
    // no longer the eastbound one (z = -2).
    const RoadBarrier chicken{{10.0f, 0.0f}, {10.0f, 8.0f}, 0.5f};
    EXPECT_EQ(plan({eastbound(4.0f, 15.0f), westbound(16.0f, 15.0f)}, {chicken}),
              (std::vector<bool>{false, true}));
    // The vehicle queued behind one that stands short of the barrier stands too.
    EXPECT_EQ(plan({eastbound(5.0f, 0.0f, true), eastbound(-0.5f, 6.0f)}, {kTrack}),
              (std::vector<bool>{true, true}));
}

TEST(TrafficPlanBarrierTest, AQueueBehindACarWaitingForTheTrainWaitsShortOfTheCrossing) {
    // The first car stands short of the track at x = 5; the one behind it, stopped behind it,
    // would stand across the lane at x = -2, not across one at x = -12.
    struct Case {
        float laneX;
        float follower;
        float speed;
        bool followerStops;
        const char* why;
    };
    for (const Case& c : {
             Case{-2.0f, -8.0f, 15.0f, true, "about to enter the crossing: held short of it"},
             Case{-2.0f, -8.5f, 0.0f, true, "standing short of it: stays"},
             Case{-2.0f, -30.0f, 15.0f, false, "far off: left to drive until it comes close"},
             Case{-12.0f, -18.0f, 15.0f, false, "room behind the first car: drives through"},
         }) {
        TrafficPlan plan;
        plan.knowPath({c.laneX, -40.0f}, {0.0f, 1.0f}, 0.95f);
        const RoadVehicle follower = eastbound(c.follower, c.speed, c.speed == 0.0f);
        EXPECT_EQ(plan.decide({eastbound(5.0f, 0.0f, true), follower}, {kTrack}),
                  (std::vector<bool>{true, c.followerStops}))
            << c.why;
    }
}

TEST(TrafficPlanBarrierTest, AnEmergencyVehicleWhoseSensorWillStopItDoesNotPushACarOnward) {
    // About to reach a chicken's way with an ambulance close behind: the car is not held for the
    // chicken, unless the ambulance's front sensor will stop it behind the car.
    const RoadBarrier chicken{{10.0f, -8.0f}, {10.0f, 0.0f}, 0.5f, false};
    RoadVehicle ambulance = eastbound(-5.0f, 15.0f);
    ambulance.ignoresTaps = true;
    EXPECT_EQ(plan({eastbound(4.5f, 15.0f), ambulance}, {chicken}),
              (std::vector<bool>{false, false}));
    ambulance.sensorReach = 5.0f;
    EXPECT_EQ(plan({eastbound(4.5f, 15.0f), ambulance}, {chicken}),
              (std::vector<bool>{true, false}));
}

TEST(TrafficPlanBarrierTest, AVehicleThatIgnoresTapsIsLeftAlone) {
    RoadVehicle ambulance = eastbound(3.5f, 15.0f);
    ambulance.ignoresTaps = true;
    EXPECT_EQ(plan({ambulance}, {kTrack}), (std::vector<bool>{false}));
}

} // namespace
