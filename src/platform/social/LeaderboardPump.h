#pragma once

#include <functional>

#include "platform/core/Component.h"

namespace platform {

// Gives the local leaderboard its per-frame step: a hidden root object in the active scene
// carries it, made when a callback is first due. It goes with its scene; onGone then tells the
// owner. Both hooks run on the main thread.
class LeaderboardPump : public Component {
public:
    std::function<void()> onFrame;
    std::function<void()> onGone;

    void onUpdate() override;
    void onDestroy() override;
};

} // namespace platform
