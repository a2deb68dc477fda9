/*
 * Drives a LocalLeaderboard inside a TestWorld and checks the stored scores, the panels shown and
 * the frame in which each callback arrives. Board pairs the two: with a name in the preferences, a
 * sign-in is answered in the next frame, and without one it opens the name prompt and waits for
 * OK, Enter or Cancel. Answers come only while the world steps, so a test makes a call, steps,
 * then looks. TempPrefs provides a file for tests in which a second world must find what the first
 * one stored. Widgets are worked through the engine's input, with press and release in separate
 * frames.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/prefs/Preferences.h"
#include "platform/social/LeaderboardView.h"
#include "platform/social/LocalLeaderboard.h"
#include "platform/social/PlayerNamePrompt.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/TextField.h"
#include "support/TestWorld.h"

namespace {

using platform::LeaderboardEntry;
using platform::LocalLeaderboard;
using tapstop::test::TestWorld;

constexpr const char* kEmptyScene = R"({"objects": [{"name": "Ground"}]})";

// A preferences file that outlives the worlds made on it.
struct TempPrefs {
    TempPrefs() {
        // mkdtemp overwrites the six X's in place to make a unique directory, so it needs a
        // writable buffer, and the string holds the final path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "lb-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : "";
    }
    // Uses the form that reports through an error code, because a destructor must not throw.
    ~TempPrefs() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string file() const { return dir + "/prefs.sqlite"; }
    std::string dir;
};

// A board whose player already gave a name, unless `named` is false (the first run on a store:
// `player` is then only what the prompt offers).
struct Board {
    // The order matters: the scene is loaded and the name stored before the leaderboard is made,
    // and player is moved from only after setString has read it.
    explicit Board(std::string prefsPath = "", std::string player = "dana", bool named = true)
        : world(1, std::move(prefsPath)) {
        world.load(kEmptyScene);
        if (named)
            world.engine->prefs().setString(LocalLeaderboard::kPlayerNameKey, player);
        board.emplace(*world.engine, std::move(player));
    }
    // Needs a stored name; on a Board made with named = false this would open the prompt and the
    // assertion would fail. A failed ASSERT leaves only this function, not the test that called
    // it.
    void signIn() {
        board->authenticate(nullptr);
        world.step();
        ASSERT_TRUE(board->isSignedIn());
    }
    // Reports and returns what the callback said once it came.
    bool report(std::int64_t score, const std::string& id) {
        // An optional tells "no callback came" apart from a callback that said false; both return
        // false, but the first also fails the test.
        std::optional<bool> result;
        board->reportScore(score, id, [&](bool ok) { result = ok; });
        world.step();
        EXPECT_TRUE(result.has_value());
        return result.value_or(false);
    }
    // Declared before board, so it is destroyed after it: the leaderboard is built on this world's
    // engine and must go first.
    TestWorld world;
    std::optional<LocalLeaderboard> board;
};

// Keeps the order of the entries, so comparing the result checks the sorting too.
std::vector<std::int64_t> scoresOf(const std::vector<LeaderboardEntry>& entries) {
    std::vector<std::int64_t> out;
    for (const auto& e : entries)
        out.push_back(e.score);
    return out;
}

glm::vec2 centerOf(const platform::Object& o) {
    return o.getComponent<platform::RectTransform>()->rect().center();
}

// Returns a reference, so there is nothing to give back when the text is not there; the exception
// fails the test and names the path.
const std::string& textAt(const platform::Object& root, const std::string& path) {
    const platform::Object* o = root.findChild(path);
    if (!o || !o->getComponent<platform::Text>())
        throw std::runtime_error("no text at " + path);
    return o->getComponent<platform::Text>()->text;
}

TEST(LocalLeaderboardTest, OffersTheSystemUserAndSignsInInTheNextFrameUnderTheStoredName) {
    const char* saved = std::getenv("USER");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv.
    const std::string before = saved ? saved : "";
    setenv("USER", "night_driver", 1);
    const std::string name = LocalLeaderboard::systemUserName();
    // Restored before the first check. A variable that was not set is removed again, not left
    // behind as an empty one.
    if (saved)
        setenv("USER", before.c_str(), 1);
    else
        unsetenv("USER");
    EXPECT_EQ(name, "night_driver");

    Board b("", name);
    std::vector<std::string> calls;
    // Records the name as seen inside the callback, which shows that the player is already set
    // when the callback runs.
    b.board->authenticate([&](bool ok) {
        calls.push_back(std::string(ok ? "ok " : "failed ") + b.board->playerName());
    });
    // Nothing is answered within the call itself, and the player has no name until the frame that
    // signs them in.
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(b.board->isSignedIn());
    EXPECT_EQ(b.board->playerName(), "");
    b.world.step();
    EXPECT_EQ(calls, std::vector<std::string>{"ok night_driver"});
    EXPECT_TRUE(b.board->isSignedIn());
}

TEST(LocalLeaderboardTest, ACallAskedForDuringAFrameIsAnsweredInTheNextOne) {
    Board b;
    b.signIn();
    // With anchors and pivot at zero the button covers 0 to 200 by 0 to 100, so the finger at
    // (100, 50) lands on its centre. The sign-in made before this load carries over to the new
    // scene.
    b.world.load(R"({"objects": [{"name": "GUI", "components": [{"type": "Canvas"}], "children": [
        {"name": "SignIn", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
             "sizeDelta": [200, 100]},
            {"type": "Image"}, {"type": "Button"}]}]}]})");
    // -1 stands for "has not happened", so a tap that never reached the button is caught before
    // the frames are compared.
    std::int64_t askedIn = -1;
    std::int64_t answeredIn = -1;
    platform::Engine& engine = *b.world.engine;
    b.world.path("GUI/SignIn")->getComponent<platform::Button>()->addListener([&] {
        askedIn = engine.time().frameCount();
        b.board->authenticate([&](bool) { answeredIn = engine.time().frameCount(); });
    });
    // In that order the pump still runs in the frame of the click, after the button. It could then
    // answer in the same frame, which is the case this test rules out.
    b.board->authenticate(nullptr); // puts this scene's pump after the canvas
    b.world.step();
    engine.input().pressFinger(0, {100, 50});
    b.world.step();
    engine.input().releaseFinger(0, {100, 50});
    // The first step delivers the click and the second the answer.
    b.world.step(2);
    ASSERT_GT(askedIn, 0);
    EXPECT_EQ(answeredIn, askedIn + 1);
}

TEST(LocalLeaderboardTest, ASceneChangeDropsWaitingCallbacksButKeepsTheSignIn) {
    platform::LogCapture log;
    Board b;
    bool called = false;
    b.board->authenticate([&](bool) { called = true; });
    // Replaces the scene, and the pump with the waiting callback goes with it.
    b.world.load(kEmptyScene, "Next");
    // More frames than an answer needs, so a callback that was merely late would show up.
    b.world.step(3);
    EXPECT_FALSE(called);
    EXPECT_TRUE(b.board->isSignedIn());
    // The new scene gets a pump of its own.
    b.board->authenticate([&](bool ok) { called = ok; });
    b.world.step();
    EXPECT_TRUE(called);
}

TEST(LocalLeaderboardTest, ReportsAreKeptAcrossReopeningTheFile) {
    TempPrefs prefs;
    // Taken before the first report, as the lower bound for the stored time.
    const auto before = std::chrono::system_clock::now();
    {
        Board b(prefs.file());
        b.signIn();
        EXPECT_TRUE(b.report(700, "level-1"));
        EXPECT_TRUE(b.report(1200, "level-1"));
        EXPECT_TRUE(b.report(5000, "level-2"));
    }
    // The other player's name replaces the stored one here, yet the old rows keep the name they
    // were reported under. Reading the scores needs no sign-in.
    Board reopened(prefs.file(), "sam");
    const auto best = reopened.board->bestScores("level-1");
    ASSERT_EQ(scoresOf(best), (std::vector<std::int64_t>{1200, 700}));
    EXPECT_EQ(best[0].player, "dana");
    const auto at = std::chrono::system_clock::from_time_t(best[0].reportedAt);
    // Reports are stored in whole seconds: one made at 10.7 reads back as 10, which is earlier
    // than a start of 10.5. Rounding the start down to 10 keeps the comparison true.
    EXPECT_GE(at, std::chrono::floor<std::chrono::seconds>(before));
    EXPECT_LE(at, std::chrono::system_clock::now());
    EXPECT_EQ(scoresOf(reopened.board->bestScores("level-2")), std::vector<std::int64_t>{5000});
}

TEST(LocalLeaderboardTest, ListsTheTenBestOfOneBoardBestFirst) {
    Board b;
    b.signIn();
    // An identifier that would break a statement built from text.
    const std::string id = "lvl'); DROP TABLE leaderboard_scores; --";
    // Twelve reports for a list of ten, so 100 and 50 drop out. The two reports of 900 both stay,
    // since equal scores by one player are not merged.
    for (std::int64_t s : {300, 900, 100, 900, 1500, 200, 800, 50, 400, 1000, 600, 700})
        ASSERT_TRUE(b.report(s, id));
    // Higher than the rest, so it would head the list if boards were mixed up.
    ASSERT_TRUE(b.report(99999, "other"));
    EXPECT_EQ(scoresOf(b.board->bestScores(id)),
              (std::vector<std::int64_t>{1500, 1000, 900, 900, 800, 700, 600, 400, 300, 200}));
    EXPECT_EQ(scoresOf(b.board->bestScores(id, 3)), (std::vector<std::int64_t>{1500, 1000, 900}));
    EXPECT_TRUE(b.board->bestScores("unknown").empty());
}

// Rows edited into the file by hand: names the prompt would refuse are shown as a stand-in,
// and a huge one is never read whole.
TEST(LocalLeaderboardTest, StoredNamesAreHeldToThePromptsRules) {
    Board b;
    b.signIn();
    ASSERT_TRUE(b.report(100, "level-1"));
    sqlite3* db = b.world.engine->prefs().connection();
    // The scores fall from row to row, so the names come back in this order, with the reported 100
    // last.
    const std::pair<std::string, std::int64_t> rows[] = {
        {std::string(5000000, 'x'), 900},
        {"tab\there", 800},
        {std::string("\xff\xfe", 2), 700},
        {"  kim  ", 600},
    };
    for (const auto& [name, score] : rows) {
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "INSERT INTO leaderboard_scores (leaderboard, player, score, "
                                     "reported_at) VALUES ('level-1', ?1, ?2, 0)",
                                     -1, &insert, nullptr),
                  SQLITE_OK);
        // Bound as a blob so that bytes that are not UTF-8 go in unchanged. SQLITE_STATIC means
        // SQLite makes no copy; the name lives in rows until the statement is finalised.
        sqlite3_bind_blob(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, score);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    std::vector<std::string> names;
    for (const LeaderboardEntry& e : b.board->bestScores("level-1"))
        names.push_back(e.player);
    // The padded name is trimmed and shown, while the three that break the rules become "?".
    EXPECT_EQ(names, (std::vector<std::string>{"?", "?", "?", "kim", "dana"}));
}

TEST(LocalLeaderboardTest, RefusesReportsWithoutPlayerOrBoard) {
    platform::LogCapture log;
    Board b;
    // A refusal is still answered: report() also checks that the callback came.
    EXPECT_FALSE(b.report(100, "level-1")); // nobody signed in yet
    b.signIn();
    EXPECT_FALSE(b.report(100, ""));
    EXPECT_TRUE(b.board->bestScores("level-1").empty());
}

TEST(LocalLeaderboardTest, ViewListsTheTenBestOverEverythingAndClosesWithItsButton) {
    Board b;
    b.signIn();
    // Reports 100 to 1100, one more than the view has rows. Row 1 is therefore 1100, row 10 is
    // 200, and 100 is left out.
    for (int i = 1; i <= 11; ++i)
        ASSERT_TRUE(b.report(i * 100, "CgkI_tapstop_level_01"));

    // The function gets each identifier and returns the text to show; one it does not know comes
    // back unchanged.
    b.board->setBoardNames([](const std::string& id) {
        return id == "CgkI_tapstop_level_01" ? std::string("Level 01") : id;
    });
    b.board->showLeaderboard("CgkI_tapstop_level_01");
    b.world.step();
    platform::LeaderboardView* view = b.board->view();
    ASSERT_NE(view, nullptr);
    platform::Object& root = view->object();
    EXPECT_EQ(root.getComponent<platform::Canvas>()->sortOrder,
              platform::LeaderboardView::kSortOrder);
    EXPECT_EQ(textAt(root, "Panel/Subtitle"), "Level 01"); // the name the game gives it
    EXPECT_EQ(root.findChild("Panel/Rows")->transform().children().size(), 10u);
    EXPECT_EQ(textAt(root, "Panel/Rows/Row1/Score"), "1100");
    EXPECT_EQ(textAt(root, "Panel/Rows/Row1/Player"), "dana");
    EXPECT_EQ(textAt(root, "Panel/Rows/Row10/Score"), "200");

    // The centre is read before the press, because the button is gone once the release has been
    // handled.
    const glm::vec2 close = centerOf(view->closeButton()->object());
    b.world.engine->input().pressFinger(0, close);
    b.world.step();
    b.world.engine->input().releaseFinger(0, close);
    b.world.step();
    // The tap closed the panel, so view and root must not be used from here on; the checks ask the
    // board and the scene instead.
    EXPECT_EQ(b.board->view(), nullptr);
    EXPECT_EQ(b.world.find("LeaderboardView"), nullptr);
}

TEST(LocalLeaderboardTest, ViewOfAnEmptyBoardSaysSoAndShowsTheIdentifierItDoesNotKnow) {
    Board b;
    // Showing a board needs no sign-in and no scores.
    b.board->showLeaderboard("unlisted");
    ASSERT_NE(b.board->view(), nullptr);
    const platform::Object& root = b.board->view()->object();
    EXPECT_EQ(textAt(root, "Panel/Subtitle"), "unlisted");
    EXPECT_EQ(textAt(root, "Panel/Empty"), "No scores yet");
    // Showing again replaces the panel instead of stacking a second one.
    b.board->showLeaderboard("unlisted");
    // The panels are counted after a frame, when the replaced one has left the scene.
    b.world.step();
    int panels = 0;
    for (platform::Object* o : b.world.engine->scene().allObjects())
        panels += o->name() == "LeaderboardView" ? 1 : 0;
    EXPECT_EQ(panels, 1);
}

} // namespace

namespace {
// Replaces the prompt's text as a player would: clears it with Backspace, then types.
void typeName(Board& b, const std::string& name) {
    platform::Input& input = b.world.engine->input();
    // One press for each byte, which is never fewer than the characters, and presses on an empty
    // field do nothing. The input is handled in the step below, so the text and the loop's bound
    // do not change while it runs.
    for (std::size_t i = 0; i < b.board->prompt()->field()->text().size(); ++i)
        input.pressBackspace();
    input.typeText(name);
    b.world.step();
}
// The position is read first, as the tap may close the panel the button belongs to. Press and
// release each get a frame of their own, and the button's action has run when this returns.
void tapButton(Board& b, platform::Button* button) {
    ASSERT_NE(button, nullptr);
    const glm::vec2 at = centerOf(button->object());
    b.world.engine->input().pressFinger(0, at);
    b.world.step();
    b.world.engine->input().releaseFinger(0, at);
    b.world.step();
}
} // namespace

TEST(LocalLeaderboardTest, TheFirstSignInAsksTheNameOnceAndLaterRunsUseTheStoredOne) {
    TempPrefs prefs;
    {
        Board b(prefs.file(), "dana", false);
        std::vector<bool> answers;
        b.board->authenticate([&](bool ok) { answers.push_back(ok); });
        b.world.step();
        // With no stored name the next frame brings the prompt in place of an answer.
        ASSERT_NE(b.board->prompt(), nullptr);
        EXPECT_EQ(b.board->prompt()->field()->text(), "dana") << "the system user is offered";
        EXPECT_FALSE(b.board->isSignedIn());
        EXPECT_TRUE(answers.empty());

        typeName(b, "  Night Rider ");
        tapButton(b, b.board->prompt()->okButton());
        // The answer arrives within the tap's own frames, with no further step, and exactly once.
        EXPECT_EQ(answers, std::vector<bool>{true});
        EXPECT_EQ(b.board->prompt(), nullptr);
        EXPECT_TRUE(b.board->isSignedIn());
        EXPECT_EQ(b.board->playerName(), "Night Rider") << "trimmed";
        EXPECT_TRUE(b.report(900, "level-1"));
    }
    // The store opened again, as on the next start of the game.
    Board again(prefs.file(), "dana", false);
    bool answered = false;
    again.board->authenticate([&](bool ok) { answered = ok; });
    again.world.step();
    EXPECT_EQ(again.board->prompt(), nullptr) << "asked once";
    EXPECT_TRUE(answered);
    // The stored name wins over the one handed to the constructor, which is only an offer for the
    // prompt.
    EXPECT_EQ(again.board->playerName(), "Night Rider");
    const auto best = again.board->bestScores("level-1");
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(best[0].player, "Night Rider");
}

TEST(LocalLeaderboardTest, ThePromptRefusesNamesItCannotKeepAndEnterConfirmsAGoodOne) {
    Board b("", "dana", false);
    b.board->authenticate(nullptr);
    b.world.step();
    struct Case {
        const char* typed;
        const char* problem;
    };
    // The third name has 25 letters, one above the limit. The fourth is valid UTF-8 and the fifth
    // is not, but both get the same message.
    const Case refused[] = {
        {"", "Please type a name"},
        {"   ", "Please type a name"},
        {"abcdefghijklmnopqrstuvwxy", "At most 24 characters"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "Only letters the game can show"}, // no such glyphs
        {"ab\xFF", "Only letters the game can show"},                   // not UTF-8
    };
    // The prompt stays open after a refusal, so each case types into the same field; typeName
    // first clears what the last one left.
    for (const Case& c : refused) {
        typeName(b, c.typed);
        tapButton(b, b.board->prompt()->okButton());
        ASSERT_NE(b.board->prompt(), nullptr) << c.typed;
        EXPECT_EQ(b.board->prompt()->problem(), c.problem) << c.typed;
        EXPECT_FALSE(b.board->isSignedIn()) << c.typed;
    }
    // 24 characters, two of them two bytes long, end to end.
    const std::string longest = "\xC3\x89mile-Zo\xC3\xA9 von Ostheim 24";
    // These are 26 bytes but 24 characters, so the name passes only if the limit counts
    // characters.
    typeName(b, longest);
    // Enter confirms in a single frame, without the button.
    b.world.engine->input().pressEnter();
    b.world.step();
    EXPECT_EQ(b.board->prompt(), nullptr);
    EXPECT_EQ(b.board->playerName(), longest);
    // The prompt stores the name under the key that later sign-ins read, the same one Board fills
    // for a named player.
    EXPECT_EQ(b.world.engine->prefs().getString(LocalLeaderboard::kPlayerNameKey), longest);
}

TEST(LocalLeaderboardTest, CancelLeavesThePlayerSignedOutAndTheNextSignInAsksAgain) {
    Board b("", "dana", false);
    std::vector<bool> answers;
    b.board->authenticate([&](bool ok) { answers.push_back(ok); });
    b.board->authenticate([&](bool ok) { answers.push_back(ok); }); // waits for the same answer
    b.world.step();
    tapButton(b, b.board->prompt()->cancelButton());
    // One tap on Cancel answers both waiting calls, each with false.
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_FALSE(b.board->isSignedIn());
    // Cancelling stores nothing, which is why the next sign-in has to ask again.
    EXPECT_FALSE(b.world.engine->prefs().hasKey(LocalLeaderboard::kPlayerNameKey));
    EXPECT_FALSE(b.world.engine->input().textInputWanted()) << "the keyboard goes with it";
    EXPECT_FALSE(b.report(100, "level-1"));

    b.board->authenticate(nullptr);
    b.world.step();
    // The earlier cancel is not remembered as an answer: a new call opens a new prompt in the next
    // frame.
    EXPECT_NE(b.board->prompt(), nullptr);
}
