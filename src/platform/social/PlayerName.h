#pragma once

#include <string>
#include <string_view>

namespace platform {

// A name the player typed for the leaderboards, checked: spaces around it trimmed; then 1 to
// kMaxLength code points, all of them characters the font can draw. `problem` is empty when
// the name is good, else a short message for the player.
struct PlayerName {
    static constexpr int kMaxLength = 24;

    std::string name;
    std::string problem;

    static PlayerName check(std::string_view typed);
};

} // namespace platform
