#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The leaderboard service as the game sees it. Callbacks run on the main thread, in a later frame.
class Leaderboard {
public:
    virtual ~Leaderboard() = default;
    virtual bool isSignedIn() const = 0;
    virtual std::string playerName() const = 0;
    virtual void authenticate(std::function<void(bool success)> done) = 0;
    // True while the service shows its own sign-in, which then answers the back key itself.
    virtual bool signInShowing() const { return false; }
    virtual void reportScore(std::int64_t score, const std::string& leaderboardId,
                             std::function<void(bool success)> done) = 0;
    // Opens the service's own view of one leaderboard.
    virtual void showLeaderboard(const std::string& leaderboardId) = 0;
};

} // namespace platform
