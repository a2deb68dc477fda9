#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/social/LeaderboardEntry.h"

namespace platform {

class Button;
class Engine;

// The local leaderboard's own view: a panel above every other interface that lists the best
// scores of one leaderboard (rank, player, score, date) and closes with its button. Built in
// code on a Canvas root of its own, "LeaderboardView", which is destroyed when it closes.
class LeaderboardView : public Component {
public:
    static constexpr int kSortOrder = 500;
    static constexpr int kMaxRows = 10;

    // Called once when the panel goes: closed by its button, by close(), or with its scene.
    std::function<void()> onClosed;

    // Builds the panel in the engine's active scene and shows it at once. At most kMaxRows of
    // the entries are listed, in the order given (best first).
    static LeaderboardView& open(Engine& engine, const std::string& title,
                                 const std::string& subtitle,
                                 const std::vector<LeaderboardEntry>& entries);

    // Removes the panel at the end of the frame.
    void close();
    Button* closeButton() const { return closeButton_; }

    void onDestroy() override;

private:
    void finish();

    Button* closeButton_ = nullptr;
    bool closed_ = false;
};

} // namespace platform
