/*
 * Checks how a player's own levels appear in the menu's level carousel, from files on disk to the
 * scene that opens. The fixture writes two level files, loads them through the shelf and installs
 * a recording leaderboard; the tests then open the menu and drive it through its own handlers. One
 * string, made from the first file's content hash, ties the parts together: it is the scene name,
 * the leaderboard id and the start of the best-score key. The shelf is loaded before the menu
 * opens, and time is stepped after a scroll before results are read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "levels/player/PlayerLevelShelf.h"
#include "levels/player/PlayerLevelTestSupport.h"
#include "platform/anim/Animator.h"
#include "platform/core/ContentHash.h"
#include "platform/core/Services.h"
#include "platform/prefs/Preferences.h"
#include "platform/social/Leaderboard.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Scrollbar.h"
#include "platform/widgets/Text.h"
#include "support/TempFolder.h"
#include "ui/DialogTransition.h"
#include "ui/MenuWorld.h"
#include "ui/PlayerLevelCards.h"

namespace tapstop::test {
namespace {

// Stands in for the platform's leaderboard. It answers its callbacks at once with success and
// appends the ids it is asked to show to a vector that the fixture owns, so a test can compare the
// exact sequence.
class ShownBoards : public platform::Leaderboard {
public:
    explicit ShownBoards(std::vector<std::string>& shown) : shown_(shown) {}
    bool isSignedIn() const override { return true; }
    std::string playerName() const override { return "player"; }
    void authenticate(std::function<void(bool)> done) override { done(true); }
    void reportScore(std::int64_t, const std::string&, std::function<void(bool)> done) override {
        done(true);
    }
    void showLeaderboard(const std::string& id) override { shown_.push_back(id); }

private:
    std::vector<std::string>& shown_;
};

// The menu over a data folder with two levels of a player's: one that checks and one that does
// not (a pool of buses).
class PlayerLevelCardsTest : public ::testing::Test {
protected:
    // Both files come from the same JSON object, changed between the two dumps, so they differ in
    // a single vehicle name and that name alone makes the second level fail its check.
    PlayerLevelCardsTest() {
        nlohmann::json level = documentedLevel();
        write("A_Kiosk.json", level.dump(1));
        level["pools"][1]["vehicle"] = "Bus";
        write("B_Buses.json", level.dump(1));
        // The hash is taken from the bytes read back from disk, so the name follows the file's
        // exact content; any change to the dump's indentation changes it too.
        scene = "Player_" + platform::contentHash(read("A_Kiosk.json"));
        PlayerLevelShelf::load(*world.engine, folder.path());
        world.engine->services().setLeaderboard(std::make_unique<ShownBoards>(boards));
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is fully written
        // before the constructor reads it back. Binary mode on both sides keeps line ends as they
        // are.
        std::ofstream(folder.path() + "/" + name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) {
        std::ifstream in(folder.path() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    MainMenuGUI& menu() { return world.menu(); }
    // Counts the player's cards from 0, apart from the seven before them: card(0) is the
    // carousel's index 7.
    platform::Object& card(int n) {
        return *menu().levelContainer->findChild(PlayerLevelCards::cardName(n));
    }
    std::string text(platform::Object& root, const char* path) {
        return root.findChild(path)->getComponent<platform::Text>()->text;
    }
    // Positive steps go right and negative ones left. The wait after a step lets the carousel move
    // before the next step or check.
    void scroll(int steps) {
        for (int i = 0; i < std::abs(steps); ++i) {
            steps > 0 ? menu().LevelScrollRight() : menu().LevelScrollLeft();
            world.stepSeconds(0.55);
        }
    }
    float bar() { return menu().levelScrollRect->horizontalScrollbar->value(); }

    TempFolder folder{"tapstop-player-cards"};
    MenuWorld world;
    std::string scene;
    std::vector<std::string> boards;
};

TEST_F(PlayerLevelCardsTest, ThePlayersLevelsFollowTheSevenAndABrokenOneIsGreyedWithItsProblem) {
    // Stored before the menu opens, so that the card's label can show it.
    world.engine->prefs().setInt(scene + "_best", 1500);
    world.openMenu();
    EXPECT_EQ(menu().levelScrollRect->contentChildCount(), 9);
    EXPECT_FLOAT_EQ(menu().levelScrollRect->horizontalScrollbar->size, 1.0f / 9.0f);
    EXPECT_EQ(text(card(0), "Frame/Title/Label"), "Kiosk Corner");
    EXPECT_EQ(text(card(0), "Frame/Best/Label"), "Best 1\u2009500 of 2\u2009000");
    EXPECT_FALSE(card(0).findChild("Problem")->activeSelf());
    EXPECT_TRUE(card(1).findChild("Problem")->activeSelf());
    EXPECT_EQ(text(card(1), "Problem/Msg"), "\"Bus\" is no vehicle: use Car, Taxi, Ambulance or "
                                            "Police");
    EXPECT_FALSE(card(1).findChild("Frame/Picture")->activeSelf());
    // Zero means no score yet, and a best equal to the goal already counts as beaten. The expected
    // text is built for whole thousands: 2000 / 1000 gives "2", followed by the thin space and
    // "000".
    for (int best : {0, 2000, 5000})
        EXPECT_EQ(PlayerLevelCards::bestLine(best, 2000),
                  best == 0 ? "Goal 2\u2009000"
                            : "Beaten: best " + std::to_string(best / 1000) + "\u2009000");
}

TEST_F(PlayerLevelCardsTest, TheCarouselStepsCardByCardIntoThePlayersOwnUnderTheirHeading) {
    world.openMenu();
    platform::Text& heading =
        *menu().object().findChild("Levels/Title")->getComponent<platform::Text>();
    // A copy, because heading refers to the live label, whose text changes during the scroll.
    const std::string catalogue = heading.text;
    scroll(7);
    EXPECT_EQ(menu().selectedLevel, 7);
    EXPECT_NEAR(bar(), 7.0f / 8.0f, 1e-5) << "each step one card's distance";
    EXPECT_EQ(heading.text, PlayerLevelCards::kHeading);
    // From index 7 one step is left, so two of the three have no effect.
    scroll(3);
    EXPECT_EQ(menu().selectedLevel, 8) << "bounded by the last card";
    EXPECT_FLOAT_EQ(bar(), 1.0f);
    scroll(-2);
    EXPECT_EQ(menu().selectedLevel, 6);
    EXPECT_EQ(heading.text, catalogue);
}

TEST_F(PlayerLevelCardsTest, APlayersLevelIsAlwaysOpenAndHasItsBoardButABrokenOneNeverLoads) {
    world.openMenu();
    menu().ShowLevel();
    world.stepSeconds(1.0);
    scroll(8);
    menu().LoadLevel();
    menu().ScoreBoard();
    // Gives a load or a board request time to show itself before the checks that nothing happened.
    world.stepSeconds(2.0);
    EXPECT_FALSE(DialogTransition::shown(menu()._PD_LOADER)) << "the greyed card loads nothing";
    EXPECT_TRUE(boards.empty());
    scroll(-1);
    // The board is asked for first, since loading leaves the menu.
    menu().ScoreBoard();
    EXPECT_EQ(boards, std::vector<std::string>{scene});
    menu().LoadLevel();
    ASSERT_TRUE(world.stepUntilScene(scene));
}

} // namespace
} // namespace tapstop::test
