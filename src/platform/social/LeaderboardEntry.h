#pragma once

#include <cstdint>
#include <string>

namespace platform {

// One score report as the local leaderboard keeps it.
struct LeaderboardEntry {
    std::string player;
    std::int64_t score = 0;
    // When it was reported: seconds since 1970-01-01 UTC.
    std::int64_t reportedAt = 0;
};

} // namespace platform
