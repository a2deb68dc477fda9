/*
 * Plays short runs of the level on a preference store in a temporary folder and checks when a best
 * score is written, announced and shown. A run builds a new world on the same file, so what one
 * run stores is what the next starts from. The tests drive the game controller directly with score
 * changes and an ending, then compare the store, the event log and the two text lines. The last
 * test needs no world and checks the digit grouping alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/BestScore.h"
#include "game/LevelScene.h"
#include "platform/core/Engine.h"
#include "platform/prefs/Preferences.h"
#include "platform/widgets/Text.h"
#include "ui/BestScoreText.h"

namespace {

using tapstop::test::EventLog;
using tapstop::test::json;
using tapstop::test::kGameControllerData;
using tapstop::test::levelScene;
using tapstop::test::LevelWorld;
using tapstop::test::setFields;

// The level scene with the heads-up best line and the game-over dialog's line.
json sceneWithBestTexts() {
    // Object 2 is the interface, so the two lines become its children and are found as GUI/Best
    // and GUI/OverBest.
    json scene = levelScene();
    json& gui = scene["objects"][2]["children"];
    gui.push_back(
        {{"name", "Best"}, {"components", {{{"type", "Text"}}, {{"type", "BestScoreText"}}}}});
    gui.push_back({{"name", "OverBest"},
                   {"components",
                    {{{"type", "Text"}}, {{"type", "BestScoreText"}, {"gameOverLine", true}}}}});
    return scene;
}

class BestScoreTest : public ::testing::Test {
protected:
    BestScoreTest() {
        // The fixture's address joins the seed in the folder name, since the seed alone does not
        // differ from test to test.
        dir_ =
            std::filesystem::temp_directory_path() /
            ("tapstop-best-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
    }
    // Runs are locals of the test bodies, so they are destroyed before this deletes the folder
    // with their store.
    ~BestScoreTest() override { std::filesystem::remove_all(dir_); }

    // One run of the level in a fresh engine on the same store: a game started anew.
    struct Run {
        explicit Run(const std::string& prefs, json scene = sceneWithBestTexts())
            : world(1, prefs) {
            // Both members are built by now, so the log is in place before the scene loads.
            world.loadJson(scene);
            world.step();
        }
        // Steps a frame before reading, so that the text can follow the latest change; a call
        // therefore also moves the game on.
        std::string text(const char* path) {
            world.step();
            return world.path(path)->getComponent<platform::Text>()->text;
        }
        LevelWorld world;
        // Takes the engine out of world, so it must stay declared after it.
        EventLog events{*world.engine};
    };
    std::string prefsPath() const { return (dir_ / "prefs.sqlite").string(); }

    std::filesystem::path dir_;
};

TEST_F(BestScoreTest, WrittenAtGameOverOnlyWhenBeatenAndKeptForTheNextStart) {
    std::vector<int> traced;
    // A run's log goes with the run, so its scores are gathered here before the block ends.
    auto collect = [&traced](const Run& run) {
        for (const json& e : run.events.of("best"))
            traced.push_back(e["score"]);
    };
    {
        Run run(prefsPath());
        EXPECT_EQ(run.text("GUI/Best"), "Best 0");
        run.world.gc().updateScore(12300);
        run.world.gc().gameOver();
        EXPECT_TRUE(run.world.gc().isNewBest());
        EXPECT_EQ(run.text("GUI/Best"), "Best 12\u2009300");
        // The best before this run was 0, so no old value is quoted, unlike in the third run.
        EXPECT_EQ(run.text("GUI/OverBest"), "New best!");
        collect(run);
    }
    {
        Run run(prefsPath());
        EXPECT_EQ(run.text("GUI/Best"), "Best 12\u2009300");
        run.world.gc().updateScore(12300); // a tie is no new best
        run.world.gc().gameOver();
        EXPECT_FALSE(run.world.gc().isNewBest());
        EXPECT_EQ(run.text("GUI/OverBest"), "Best 12\u2009300");
        collect(run);
    }
    {
        Run run(prefsPath());
        run.world.gc().updateScore(20000);
        EXPECT_EQ(run.world.engine->prefs().getInt("Level_01_best"), 12300)
            << "nothing is written before the run ends";
        run.world.gc().gameOver();
        EXPECT_EQ(run.text("GUI/OverBest"), "New best! Old best 12\u2009300");
        EXPECT_EQ(run.world.gc().getPreviousBest(), 12300);
        collect(run);
    }
    // A fourth start reads the value back through a new world, not through the run that wrote it.
    Run last(prefsPath());
    EXPECT_EQ(last.world.engine->prefs().getInt("Level_01_best"), 20000);
    // The tie in the second run adds no entry.
    EXPECT_EQ(traced, (std::vector<int>{12300, 20000}));
}

// Leaving a run by its menus ends it as a crash would: the best is stored, once.
TEST_F(BestScoreTest, ARunLeftByItsMenusCountsAsAtGameOver) {
    struct Exit {
        const char* name;
        void (*leave)(LevelWorld&);
    };
    const Exit exits[] = {
        {"to the main menu", [](LevelWorld& w) { w.gui().LoadMainMenu(); }},
        {"restarted", [](LevelWorld& w) { w.gui().ResetScene(); }},
    };
    // Both exits use one store, so the score rises to 1500 for the first and 2000 for the second,
    // each a new best.
    int score = 1000;
    for (const Exit& exit : exits) {
        SCOPED_TRACE(exit.name);
        score += 500;
        Run run(prefsPath());
        // Where the exits lead: a scene on file, never reached since no frame follows.
        const std::string next = (dir_ / "Next.json").string();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is registered.
        std::ofstream(next) << R"({"objects": []})";
        for (const std::string& name : {std::string("MainMenu"), run.world.engine->scene().name()})
            if (!run.world.engine->scenes().has(name))
                run.world.engine->scenes().registerScene(name, next);
        run.world.gc().updateScore(score);
        exit.leave(run.world);
        // No frame is stepped after the exit, so the best has to be stored within the call itself.
        EXPECT_EQ(run.world.engine->prefs().getInt("Level_01_best"), score);
        ASSERT_EQ(run.events.of("run_left").size(), 1u);
        EXPECT_EQ(run.events.of("run_left")[0]["score"], score);
        EXPECT_EQ(run.events.of("best").size(), 1u);
        // If this still counted, the first run would go from 1500 to 1600 and the endings below
        // could store that.
        run.world.gc().updateScore(100);
        run.world.gc().leaveRun();
        run.world.gc().gameOver();
        EXPECT_EQ(run.world.engine->prefs().getInt("Level_01_best"), score)
            << "the run is over: nothing more counts";
        EXPECT_TRUE(run.events.of("game_over").empty());
    }
}

TEST_F(BestScoreTest, DemoRunsAndLowerScoresLeaveTheStoreAlone) {
    {
        json scene = sceneWithBestTexts();
        // With disableGameOver off, that flag does not hold gameOver() back, so the missing key is
        // down to demo.
        setFields(scene, kGameControllerData, {{"demo", true}, {"disableGameOver", false}});
        Run run(prefsPath(), scene);
        run.world.gc().updateScore(500);
        run.world.gc().gameOver();
        EXPECT_FALSE(run.world.engine->prefs().hasKey("Level_01_best"));
    }
    platform::Preferences prefs(prefsPath());
    // An unset best reads as 0, which a score of 0 does not beat, so no key is made.
    EXPECT_FALSE(BestScore::submit(prefs, "Level_01", 0));
    EXPECT_FALSE(prefs.hasKey("Level_01_best"));
    EXPECT_TRUE(BestScore::submit(prefs, "Level_02", 300));
    EXPECT_FALSE(BestScore::submit(prefs, "Level_02", 200));
    EXPECT_EQ(BestScore::read(prefs, "Level_02"), 300);
    EXPECT_EQ(BestScore::read(prefs, "Level_03"), 0);
}

TEST(BestScoreTextTest, GroupsDigitsByThousands) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1\u2009000"},
        {12300, "12\u2009300"},
        {1234567, "1\u2009234\u2009567"},
        {-4500, "-4\u2009500"},
        {std::numeric_limits<int>::min(), "-2\u2009147\u2009483\u2009648"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(BestScoreText::groupDigits(value), text) << value;
}

} // namespace
