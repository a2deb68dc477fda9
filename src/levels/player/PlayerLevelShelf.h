#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class AssetLibrary;
class Engine;
} // namespace platform
struct PlayerLevel;

// The player levels found at start-up, as the menu shows them: one card each, in file order,
// those that do not check included. Kept in the asset library as the configuration
// kShelfConfig, so the menu reads it as it reads the game's other configuration.
struct PlayerLevelCard {
    std::string scene;   // the scene to load; empty for a level that does not check
    std::string title;   // the level's title, or its file's name when it has none
    std::string picture; // where the card's picture is kept: beside the file, named by its hash
    int threshold = 0;
    std::string problem; // the first problem, for a level that does not check

    bool playable() const { return problem.empty(); }
};

namespace PlayerLevelShelf {

inline constexpr char kShelfConfig[] = "player-levels.json";

// Reads every level file of the folder (a data folder's levels/): those that check become scenes
// named by their file's hash, built from the content read now, so an edit while the game runs is
// a new level at the next start; each file, checked or not, gets its card; a file that does not
// check is said in the log with its first problem.
void load(platform::Engine& engine, const std::string& folder);
void publish(platform::AssetLibrary& assets, const std::vector<PlayerLevel>& levels);
// The cards published, none when nothing was (a scene built without the runner).
std::vector<PlayerLevelCard> cards(const platform::AssetLibrary& assets);
// The card of a player level's scene, nullptr when it has none.
const PlayerLevelCard* find(const std::vector<PlayerLevelCard>& cards, const std::string& scene);

} // namespace PlayerLevelShelf
