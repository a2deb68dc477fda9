/*
 * Runs the owner's hooks on each update and at destruction, skipping empty ones.
 */
#include "platform/social/LeaderboardPump.h"

namespace platform {

void LeaderboardPump::onUpdate() {
    if (onFrame)
        onFrame();
}

void LeaderboardPump::onDestroy() {
    if (auto gone = std::move(onGone))
        gone();
}

} // namespace platform
