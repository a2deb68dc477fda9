/*
 * Drives the game controller of a small level scene through scoring, unlocking, pausing, ending
 * and pool drawing, and checks the effects on the texts, the store, the sound and the event log. A
 * test edits the scene's JSON first, loads it, which also steps one frame, and then calls the
 * controller as the game would. One world serves a whole test, so its store and its log carry over
 * from one load to the next. Tests that care only about later events clear the log first. A fake
 * leaderboard at the end records what is reported to it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <sqlite3.h>

#include "common/PrefKeys.h"
#include "game/LevelScene.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Services.h"
#include "platform/prefs/Preferences.h"
#include "platform/social/Leaderboard.h"
#include "platform/widgets/Text.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::json;
using tapstop::test::kGameControllerData;
using tapstop::test::kLevelControllerData;
using tapstop::test::levelScene;
using tapstop::test::LevelWorld;
using tapstop::test::setFields;

// The world and its log are new for each test, but load() may be called again within a test. The
// preferences then stay as they were, which is how a later start of the game is played out.
class GameControllerTest : public ::testing::Test {
protected:
    void load(json scene = levelScene()) {
        world.loadJson(scene);
        world.step();
    }
    // Reads the text without stepping a frame, so a test that calls it straight after
    // updateScore() also checks that the text is set at once.
    std::string scoreText() {
        return world.path("GUI/Score")->getComponent<platform::Text>()->text;
    }
    platform::Preferences& prefs() { return world.engine->prefs(); }
    // The store refuses every write from now on (or again takes them), as a read-only file would.
    void storeReadOnly(bool readOnly) {
        const std::string pragma = std::string("PRAGMA query_only = ") + (readOnly ? "1" : "0");
        // A fatal assertion leaves only this helper; the calling test would go on with the failure
        // recorded.
        ASSERT_EQ(sqlite3_exec(prefs().connection(), pragma.c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }

    LevelWorld world;
    // Takes the engine out of world, so it must stay declared after it.
    EventLog events{*world.engine};
};

TEST_F(GameControllerTest, ScoreTextFollowsEveryChangeAndZeroResets) {
    load();
    EXPECT_EQ(scoreText(), "Score: 0");
    // updateScore() adds its argument, except that 0 sets the score back to zero: 100 and 100 give
    // 200, 0 gives 0, and -50 then gives -50.
    world.gc().updateScore(100);
    world.gc().updateScore(100);
    EXPECT_EQ(world.gc().score, 200);
    EXPECT_EQ(scoreText(), "Score: 200");
    world.gc().updateScore(0);
    EXPECT_EQ(scoreText(), "Score: 0");
    world.gc().updateScore(-50);
    EXPECT_EQ(scoreText(), "Score: -50");
    std::vector<int> traced;
    for (const json& e : events.of("score"))
        traced.push_back(e["score"]);
    // The reset is traced like the other changes, so four calls give four entries.
    EXPECT_EQ(traced, (std::vector<int>{100, 200, 0, -50}));
}

TEST_F(GameControllerTest, ReachingTheThresholdExactlyUnlocksTheNextLevelOnce) {
    load();
    // The threshold here is 3000: 2900 leaves the next level locked and 100 more reaches it
    // exactly. In the store 1 stands for locked and 0 for open.
    world.gc().updateScore(2900);
    EXPECT_TRUE(world.lc().IsLevelLock("Level_02"));
    EXPECT_EQ(prefs().getInt(PrefKeys::kLevel02Lock), 1);

    world.gc().updateScore(100);
    EXPECT_FALSE(world.lc().IsLevelLock("Level_02"));
    EXPECT_EQ(prefs().getInt(PrefKeys::kLevel02Lock), 0);
    EXPECT_TRUE(world.lc().IsLevelLock("Level_03")) << "only the next level opens";

    // Goes on to 3200 and then 8200 points, which must not unlock or announce the level a second
    // time.
    world.gc().updateScore(100);
    world.gc().updateScore(5000);
    // Thirty steps make one second of play, so this is ten seconds, in which the queued notice is
    // shown and the queue runs empty.
    world.step(300);
    ASSERT_EQ(events.of("unlock").size(), 1u);
    EXPECT_EQ(events.of("unlock")[0]["level"], "Level_02");
    ASSERT_EQ(events.of("notify").size(), 1u);
    EXPECT_EQ(events.of("notify")[0]["msg"], "You have unlocked new levels");
    EXPECT_TRUE(world.gui().NotifyQueue.empty());
}

TEST_F(GameControllerTest, NoUnlockCheckWhereThereIsNoNextLevel) {
    // The last level, no level at all and an unknown name. The three loads share one log that is
    // not cleared, so an unlock in an earlier round would fail the later ones too.
    for (const char* level : {"Level_07", "", "Level_99"}) {
        SCOPED_TRACE(level);
        json scene = levelScene();
        setFields(scene, kLevelControllerData, {{"currentLevelName", level}});
        load(scene);
        // Far above the 3000 that opens a level elsewhere, so a low score cannot be the reason
        // that nothing unlocks.
        world.gc().updateScore(20000);
        EXPECT_TRUE(events.of("unlock").empty());
        EXPECT_FALSE(world.gui().notify_use);
        // Wrapping the key in std::string compares the characters and not the addresses. Only the
        // first level's lock is 0; the others keep their 1.
        for (const char* key : PrefKeys::kLevelLocks)
            EXPECT_EQ(prefs().getInt(key), key == std::string(PrefKeys::kLevel01Lock) ? 0 : 1);
    }
}

TEST_F(GameControllerTest, GameOverHappensOnceAndFreezesScoreAndPlayedTime) {
    load();
    world.gc().updateScore(300);
    // A second of play first, so that the frozen time is not simply zero.
    world.step(30);
    world.gc().gameOver();
    const float playedAtEnd = world.gc().gameTime;
    EXPECT_TRUE(world.gc().getGameOverFlag());
    EXPECT_TRUE(world.path("GUI/GameOverDialog")->activeSelf());
    EXPECT_FALSE(world.path("GUI/PauseBtn")->activeSelf());

    // Points, a reset and a second game over all come too late: the score stays 300 and one event
    // is logged.
    world.gc().updateScore(100);
    world.gc().updateScore(0);
    world.gc().gameOver();
    world.step(30);
    EXPECT_EQ(world.gc().score, 300);
    EXPECT_EQ(scoreText(), "Score: 300");
    // Compared exactly, since a time that is no longer added to cannot drift.
    EXPECT_EQ(world.gc().gameTime, playedAtEnd);
    ASSERT_EQ(events.of("game_over").size(), 1u);
    EXPECT_EQ(events.of("game_over")[0]["score"], 300);
    EXPECT_FLOAT_EQ(events.of("game_over")[0]["gameTime"].get<float>(), playedAtEnd);
    EXPECT_EQ(world.engine->time().timeScale(), 1.0f) << "traffic drives on behind the dialog";
}

TEST_F(GameControllerTest, DisabledGameOverChangesNothingAndTrafficGoesOn) {
    json scene = levelScene();
    setFields(scene, kGameControllerData, {{"disableGameOver", true}});
    load(scene);
    world.gc().gameOver();
    EXPECT_FALSE(world.gc().getGameOverFlag());
    EXPECT_FALSE(world.path("GUI/GameOverDialog")->activeSelf());
    EXPECT_TRUE(events.of("game_over").empty());
    // Drops what was logged during loading, so the jobs counted below belong to the 30 seconds
    // that follow.
    events.clear();
    world.stepSeconds(30);
    EXPECT_GE(events.of("job").size(), 4u);
    // The bound of 29 leaves room for rounding in a sum of many frame times.
    EXPECT_GT(world.gc().gameTime, 29.0f);
}

TEST_F(GameControllerTest, PauseStopsPlayedTimeAndResumeRestartsIt) {
    load();
    world.gc().pauseGame();
    const float before = world.gc().gameTime;
    // At a time scale of 0 these frames add nothing, hence the exact comparison below.
    world.step(30);
    EXPECT_EQ(world.engine->time().timeScale(), 0.0f);
    EXPECT_TRUE(world.gc().pause);
    EXPECT_EQ(world.gc().gameTime, before);
    world.gc().resumeGame();
    world.step(30);
    EXPECT_EQ(world.engine->time().timeScale(), 1.0f);
    EXPECT_FALSE(world.gc().pause);
    // Thirty steps at normal speed add one second, within the rounding of thirty float additions.
    EXPECT_NEAR(world.gc().gameTime, before + 1.0f, 1e-3);
}

TEST_F(GameControllerTest, FirstRunStoresDefaultVolumesAndLaterRunsApplyTheStoredOnes) {
    load();
    EXPECT_FLOAT_EQ(prefs().getFloat(PrefKeys::kMusicVolume), 0.5f);
    EXPECT_FLOAT_EQ(prefs().getFloat(PrefKeys::kSoundVolume), 0.5f);

    // Stored values that differ from both the default 0.5 and the scene's 0.9, so the checks can
    // tell which source won.
    prefs().setFloat(PrefKeys::kMusicVolume, 0.2f);
    prefs().setFloat(PrefKeys::kSoundVolume, 0.7f);
    json scene = levelScene();
    setFields(scene, kGameControllerData, {{"musicVolume", 0.9}, {"soundVolume", 0.9}});
    load(scene);
    EXPECT_FLOAT_EQ(world.gc().musicVolume, 0.2f);
    EXPECT_FLOAT_EQ(world.gc().soundVolume, 0.7f);
    EXPECT_FLOAT_EQ(world.engine->sound().globalMusicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(world.engine->sound().globalSoundsVolume(), 0.7f);

    world.gc().setMusicVolume(0.3f);
    EXPECT_FLOAT_EQ(prefs().getFloat(PrefKeys::kMusicVolume), 0.3f);
    // Called without an argument, it hands back the current volume.
    EXPECT_FLOAT_EQ(world.gc().setMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(world.engine->sound().globalMusicVolume(), 0.3f);
}

TEST_F(GameControllerTest, AStoreThatRefusesWritesStillGivesTheStoredVolumesAndFullStartUp) {
    // The volumes are stored while the store still takes writes; load() then runs with each write
    // refused.
    prefs().setFloat(PrefKeys::kMusicVolume, 0.2f);
    prefs().setFloat(PrefKeys::kSoundVolume, 0.7f);
    storeReadOnly(true);
    load();
    EXPECT_FLOAT_EQ(world.engine->sound().globalMusicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(world.engine->sound().globalSoundsVolume(), 0.7f);
    EXPECT_FALSE(world.gc().pools().empty()) << "creation went on past the failed writes";
    EXPECT_TRUE(world.lc().IsLevelLock("Level_02")) << "the catalogue was read";

    // The slider still sets the volume in play, though the store keeps the old one.
    world.gc().setSoundVolume(0.4f);
    EXPECT_FLOAT_EQ(world.engine->sound().globalSoundsVolume(), 0.4f);
    // The refused write leaves the earlier 0.7 in the store, so the volume in play and the stored
    // one differ here.
    EXPECT_FLOAT_EQ(prefs().getFloat(PrefKeys::kSoundVolume), 0.7f);
}

TEST_F(GameControllerTest, AnUnlockThatCannotBeStoredStaysLockedAndIsRetriedAtTheNextScore) {
    load();
    storeReadOnly(true);
    // Reaches the threshold in one go. The lock must stay closed both in memory and in the store,
    // and with no announcement, so that the two agree.
    world.gc().updateScore(3000);
    EXPECT_TRUE(world.lc().IsLevelLock("Level_02"));
    EXPECT_EQ(prefs().getInt(PrefKeys::kLevel02Lock), 1);
    world.step(300);
    EXPECT_TRUE(events.of("unlock").empty());
    EXPECT_TRUE(events.of("notify").empty());

    storeReadOnly(false);
    // The score is already past the threshold; this change to 3100 only gives the controller the
    // occasion to try again.
    world.gc().updateScore(100);
    EXPECT_FALSE(world.lc().IsLevelLock("Level_02"));
    EXPECT_EQ(prefs().getInt(PrefKeys::kLevel02Lock), 0);
    world.step(300);
    EXPECT_EQ(events.of("unlock").size(), 1u);
    EXPECT_EQ(events.of("notify").size(), 1u);
}

TEST_F(GameControllerTest, CreationStopsWithTheFixedMessageWhenTheInterfaceIsMissing) {
    // The error expected in the log and the place in the scene whose removal brings it about.
    struct Case {
        const char* message;
        json::json_pointer removed;
    };
    const Case cases[] = {
        {"GUI gameObject is misssing", json::json_pointer("/objects/2")},
        {"GUI controller is misssing", json::json_pointer("/objects/1/components/2")},
        {"Missing score text component", json::json_pointer("/objects/2/children/0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new world for each case, so that messages and preferences of an earlier one cannot
        // satisfy or spoil the checks.
        LevelWorld fresh;
        json scene = levelScene();
        // Splits the pointer into its array and an index: /objects/1/components/2 erases element 2
        // of /objects/1/components. The index is turned into a number because an array's elements
        // are erased by position, not by key.
        scene[c.removed.parent_pointer()].erase(std::stoul(c.removed.back()));
        fresh.loadJson(scene);
        EXPECT_TRUE(fresh.log.contains(platform::LogLevel::Error, c.message));
        EXPECT_EQ(fresh.path("Car"), nullptr) << "no pools made after the failure";
        // The volumes are not stored either, so creation stopped before that step.
        EXPECT_FALSE(fresh.engine->prefs().hasKey(PrefKeys::kMusicVolume));
    }
}

// The menu's controller: no GUIController and no level of its own, yet pools and volumes.
TEST_F(GameControllerTest, OutsideALevelTheInterfaceIsOptional) {
    json scene = levelScene();
    // Component 2 of object 1 is the GUIController and object 2 the interface, the same places the
    // test above removes. There the level has a name and creation fails; here the empty name makes
    // both optional.
    scene["/objects/1/components"_json_pointer].erase(2);
    setFields(scene, kLevelControllerData, {{"currentLevelName", ""}});
    scene["objects"].erase(2);
    load(scene);
    EXPECT_FALSE(world.log.contains(platform::LogLevel::Error, "misssing"));
    EXPECT_EQ(world.gc().pools().size(), 1u);
    EXPECT_TRUE(prefs().hasKey(PrefKeys::kMusicVolume));
    EXPECT_TRUE(prefs().hasKey(PrefKeys::kSoundVolume));
    // There is no score text or dialog to update, and both calls must still get through.
    world.gc().updateScore(100);
    world.gc().gameOver();
    EXPECT_TRUE(world.gc().getGameOverFlag());
}

TEST_F(GameControllerTest, RandomPoolSkipsEmergencyPoolsWhileOneIsOnTheRoad) {
    json scene = levelScene();
    // In an entry obj names the template and name the pool, so one template can serve several
    // pools. The inactive Taxi gets none, which leaves three pools from four entries.
    setFields(scene, kGameControllerData,
              {{"carOnLevel",
                json::array({{{"active", true}, {"obj", "TestCar"}, {"name", "Car"}},
                             {{"active", true}, {"obj", "TestCar"}, {"name", "Ambulance"}},
                             {{"active", false}, {"obj", "TestCar"}, {"name", "Taxi"}},
                             {{"active", true}, {"obj", "TestCar"}, {"name", "Police"}}})}});
    load(scene);
    ASSERT_EQ(world.gc().pools().size(), 3u);
    EXPECT_EQ(world.path("Ambulance")->transform().childCount(), 10);
    EXPECT_EQ(world.path("Taxi"), nullptr);

    std::map<std::string, int> drawn;
    // With three pools drawn evenly, the chance that 300 draws miss one is vanishingly small.
    for (int i = 0; i < 300; ++i)
        ++drawn[world.gc().getRandomPool()->name()];
    EXPECT_EQ(drawn.size(), 3u) << "every pool can be drawn with no emergency vehicle about";

    // Set by hand to stand for one emergency vehicle on the road; of the three pools only Car may
    // then be drawn.
    world.lc().unstoppableCounter = 1;
    drawn.clear();
    for (int i = 0; i < 300; ++i)
        ++drawn[world.gc().getRandomPool()->name()];
    EXPECT_EQ(drawn, (std::map<std::string, int>{{"Car", 300}}));

    // Pools keep the order of the active entries: Car 0, Ambulance 1, Police 2, as Taxi takes no
    // place.
    EXPECT_EQ(&world.gc().getPool("Police"), world.gc().pools()[2].pool.get());
    try {
        world.gc().getPool("police");
        // Reached only if the lower-case name was accepted, as a refusal throws.
        ADD_FAILURE() << "names compare exactly";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Pool with specific name not exist");
    }
}

TEST_F(GameControllerTest, ScenesWithNoPoolToOfferRefuseInsteadOfSpinning) {
    json scene = levelScene();
    setFields(scene, kGameControllerData,
              {{"carOnLevel",
                json::array({{{"active", true}, {"obj", "TestCar"}, {"name", "Police"}}})}});
    load(scene);
    // The only pool is an emergency one and is now barred, so the draw has to give null; repeating
    // it until something fits would never end.
    world.lc().unstoppableCounter = 1;
    EXPECT_EQ(world.gc().getRandomPool(), nullptr);
    // The counter was set only after load() had stepped a frame, so a spawn from that frame must
    // not count.
    events.clear();
    world.step(200);
    EXPECT_TRUE(events.of("spawn").empty());

    json none = levelScene();
    setFields(none, kGameControllerData, {{"carOnLevel", json::array()}});
    load(none);
    EXPECT_EQ(world.gc().getRandomPool(), nullptr);
    world.step(10);
    EXPECT_TRUE(events.of("spawn").empty());
}

TEST_F(GameControllerTest, AScenePoolsAtMostSixtyFourKindsOfVehicle) {
    json entries = json::array();
    // Makes Car0 to Car69. The first 64 get pools, so Car63 is the last one in and Car64 the first
    // left out, and one message covers it and the five after it.
    for (int i = 0; i < 70; ++i)
        entries.push_back(
            {{"active", true}, {"obj", "TestCar"}, {"name", "Car" + std::to_string(i)}});
    json scene = levelScene();
    setFields(scene, kGameControllerData, {{"carOnLevel", entries}});
    load(scene);
    EXPECT_EQ(world.gc().pools().size(), 64u);
    EXPECT_EQ(world.path("Car64"), nullptr);
    EXPECT_TRUE(world.log.contains(platform::LogLevel::Error, "'Car64' and the ones after it"));
}

// A signed-in leaderboard that notes its reports.
class RecordingLeaderboard : public platform::Leaderboard {
public:
    bool isSignedIn() const override { return signedIn; }
    std::string playerName() const override { return "player"; }
    void authenticate(std::function<void(bool)> done) override { done(true); }
    // Answers at once from within the call, so a test can check the reports without stepping a
    // frame.
    void reportScore(std::int64_t score, const std::string& id,
                     std::function<void(bool)> done) override {
        reports.emplace_back(score, id);
        done(true);
    }
    void showLeaderboard(const std::string& id) override { shown.push_back(id); }

    bool signedIn = true;
    std::vector<std::pair<std::int64_t, std::string>> reports;
    std::vector<std::string> shown;
};

TEST_F(GameControllerTest, GameOverReportsTheScoreWhenSignedInOnAnyPlatform) {
    auto owned = std::make_unique<RecordingLeaderboard>();
    // Ownership moves to the services below, so the test keeps a reference to reach the board; it
    // stays valid while they hold the board.
    RecordingLeaderboard& board = *owned;
    world.engine->services().setLeaderboard(std::move(owned));

    // Set before the scene loads, so the whole first run is played signed out.
    board.signedIn = false;
    load();
    world.gc().gameOver();
    EXPECT_TRUE(board.reports.empty()) << "not signed in";

    board.signedIn = true;
    json scene = levelScene();
    setFields(scene, kLevelControllerData, {{"currentLevelName", "Level_03"}});
    load(scene);
    world.gc().updateScore(700);
    world.gc().gameOver();
    // The board outlives the loads, so its list holds this run's report alone, then two after the
    // next run.
    ASSERT_EQ(board.reports.size(), 1u) << "the desktop reports to its local board too";
    EXPECT_EQ(board.reports[0],
              (std::pair<std::int64_t, std::string>{700, "CgkI_tapstop_level_03"}));
    world.engine->setPlatformName("Android");
    load(scene);
    world.gc().updateScore(300);
    world.gc().gameOver();
    ASSERT_EQ(board.reports.size(), 2u);
    EXPECT_EQ(board.reports[1].first, 300);

    // Opens the board of the level being played, under the same id as the reports.
    world.gc().ShowLeaderboard();
    EXPECT_EQ(board.shown, (std::vector<std::string>{"CgkI_tapstop_level_03"}));
}

} // namespace
