/*
 * Shows that a trace listener and the object ids belong to one engine, and that logs on the same
 * engine can nest. Each test attaches EventLog objects, emits events and reads what each log
 * recorded. The worlds are declared before their logs, because a log hands the listener back to
 * its engine when it is destroyed.
 */
#include <gtest/gtest.h>

#include "common/GameEvents.h"
#include "game/LevelScene.h"
#include "support/GameWorld.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::GameWorld;

TEST(GameEventsTest, TwoEnginesInOneProcessKeepTheirOwnListenersAndIds) {
    GameWorld run;
    GameWorld replay;
    EventLog runLog(*run.engine);
    EventLog replayLog(*replay.engine);
    GameEvents::emit(*run.engine, "score", {{"score", 100}});
    EXPECT_EQ(runLog.events.size(), 1u);
    EXPECT_TRUE(replayLog.events.empty());

    run.load(R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    replay.load(R"({"objects": [{"name": "B"}]})");
    EXPECT_EQ(runLog.idOf(*run.find("A")), 1);
    EXPECT_EQ(runLog.idOf(*run.find("B")), 2);
    EXPECT_EQ(replayLog.idOf(*replay.find("B")), 1) << "ids count per engine";
    EXPECT_EQ(runLog.idOf(*run.find("A")), 1) << "and stay";
}

TEST(GameEventsTest, ANestedLogHandsTheListenerBackWhenItEnds) {
    GameWorld world;
    EventLog outer(*world.engine);
    {
        // The inner log takes over the listener, so "Single" reaches it alone; "Double" comes
        // after its destructor has run.
        EventLog inner(*world.engine);
        GameEvents::emit(*world.engine, "job", {{"name", "Single"}});
        EXPECT_EQ(inner.events.size(), 1u);
    }
    EXPECT_TRUE(outer.events.empty());
    GameEvents::emit(*world.engine, "job", {{"name", "Double"}});
    ASSERT_EQ(outer.events.size(), 1u);
    EXPECT_EQ(outer.events[0].second["name"], "Double");
}

} // namespace
