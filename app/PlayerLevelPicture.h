#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class Engine;
}

namespace tapstop {

// The card picture of a player level, made the first time the level plays in the window: a few
// seconds in, so traffic is on the road, its world is drawn alone at twice the card's size,
// averaged down and kept beside the level file, where the carousel finds it from then on.
class PlayerLevelPicture {
public:
    static constexpr int kWidth = 424;
    static constexpr int kHeight = 280;
    static constexpr double kAfterSeconds = 4.0;

    using WorldPicture = std::function<std::vector<std::uint8_t>(int width, int height)>;

    // After each shown frame; draws and writes only once per level that has no picture yet.
    void afterFrame(platform::Engine& engine, const WorldPicture& world);

private:
    std::string scene_;
    bool done_ = true;
};

} // namespace tapstop
