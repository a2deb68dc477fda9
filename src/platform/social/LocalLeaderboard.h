#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/Leaderboard.h"
#include "platform/social/LeaderboardEntry.h"

namespace platform {

class Engine;
class LeaderboardPump;
class LeaderboardStore;
class LeaderboardView;
class PlayerNamePrompt;

// The leaderboard service on this machine: the local player is named once, in a prompt at the
// first sign-in (PlayerNamePrompt), and the name is kept in the preferences file under
// kPlayerNameKey; scores go to a table in the same file, and the view is an in-game panel
// (LeaderboardView).
//
// Callbacks run on the main thread in the frame after the call, from a LeaderboardPump that this
// service puts in the active scene when a callback is waiting. They belong to the scene in which
// they were asked for: a scene change before they run drops them (their callers went with it),
// while what they did stays done (the player is signed in, the score is stored).
class LocalLeaderboard : public Leaderboard {
public:
    static constexpr int kShownScores = 10;
    static constexpr char kPlayerNameKey[] = "LeaderboardPlayerName";

    // The scores live in engine.prefs()' file. A file that refuses the leaderboard table is
    // reported in an error line; reports then fail and the view lists nothing. The prompt
    // offers `suggestedName` when no name is stored yet.
    explicit LocalLeaderboard(Engine& engine, std::string suggestedName = systemUserName());
    ~LocalLeaderboard() override;
    LocalLeaderboard(const LocalLeaderboard&) = delete;
    LocalLeaderboard& operator=(const LocalLeaderboard&) = delete;

    bool isSignedIn() const override { return signedIn_; }
    // The signed-in player's name; empty before sign-in.
    std::string playerName() const override { return signedIn_ ? localPlayer_ : std::string(); }
    // Signs the local player in under the stored name, answering in the next frame. With no
    // good name stored it opens the prompt and answers when the player does: OK stores the
    // name and succeeds, Cancel fails and leaves the player signed out. Calls made while the
    // prompt is open wait for the same answer; a scene change before it drops them.
    void authenticate(std::function<void(bool success)> done) override;
    // The open name prompt, or nullptr.
    PlayerNamePrompt* prompt() const { return prompt_; }
    bool signInShowing() const override { return prompt_ != nullptr; }
    // Stores the score under the leaderboard with the player and the time. Fails (false) when
    // no player is signed in, the identifier is empty or the file refuses the write.
    void reportScore(std::int64_t score, const std::string& leaderboardId,
                     std::function<void(bool success)> done) override;
    // Opens the panel with the best scores of the leaderboard, replacing one already open. Its
    // subtitle is the board's name (see setBoardNames).
    void showLeaderboard(const std::string& leaderboardId) override;
    // How the view names a leaderboard identifier; without it the view shows the identifier.
    void setBoardNames(std::function<std::string(const std::string& leaderboardId)> names) {
        boardNames_ = std::move(names);
    }

    // The best reports of one leaderboard, best first.
    std::vector<LeaderboardEntry> bestScores(const std::string& leaderboardId,
                                             int count = kShownScores) const;
    // The panel on screen, or nullptr.
    LeaderboardView* view() const { return view_; }

    // Runs the callbacks asked for in earlier frames. The pump calls it once per frame.
    void update();

    // The user this process runs as: $USER, else the account's login name, else "Player".
    static std::string systemUserName();

private:
    struct Pending {
        std::int64_t frame;
        // What the call does when its time comes, even if its caller is gone.
        std::function<void()> effect;
        std::function<void()> notify;
    };
    void later(std::function<void()> effect, std::function<void()> notify);
    void ensurePump();
    void pumpGone();
    std::string displayName(const std::string& leaderboardId) const;
    std::string storedName() const;
    void askName();
    void named(std::optional<std::string> name);

    std::function<std::string(const std::string&)> boardNames_;
    Engine& engine_;
    std::unique_ptr<LeaderboardStore> store_;
    std::string localPlayer_;
    bool signedIn_ = false;
    std::vector<Pending> pending_;
    LeaderboardPump* pump_ = nullptr;
    LeaderboardView* view_ = nullptr;
    PlayerNamePrompt* prompt_ = nullptr;
    std::vector<std::function<void(bool success)>> waitingForName_;
};

} // namespace platform
