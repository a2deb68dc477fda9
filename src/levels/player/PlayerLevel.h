#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "levels/player/LevelProblem.h"
#include "levels/player/PlayerLevelData.h"

namespace platform {
class AssetLibrary;
class ComponentRegistry;
} // namespace platform

// A level file a player made. Its identity is the hash of the file: the scene name, and with it
// the best score, the local board and the replays, go by that hash, so an edited file is a new
// level and the old one's records stay where they were.
struct PlayerLevel {
    std::string file;
    std::string hash;      // SHA-256 of the file's bytes
    std::string sceneName; // kScenePrefix + hash
    PlayerLevelData data;
    // Every problem, in file order; empty when the level loads and plays.
    std::vector<LevelProblem> problems;

    static constexpr char kScenePrefix[] = "Player_";

    bool playable() const { return problems.empty(); }
    // "<file>: <where>: <message>", the root of the file being "/".
    std::string describe(const LevelProblem& problem) const;
    // The level's scene data (see playerLevelScene); for a playable level only.
    nlohmann::json scene(platform::AssetLibrary& assets) const;
};

// Reads and checks a level file, then builds its scene as the game would (not live), so that the
// loader's own limits are met here as in play. Never raises: a file that cannot be read or
// parsed is one problem.
PlayerLevel readPlayerLevelFile(const std::string& path, platform::AssetLibrary& assets,
                                const platform::ComponentRegistry& registry);

// The *.json files of a folder (a data folder's levels/), in file-name order; none when the
// folder is missing.
std::vector<std::string> playerLevelFiles(const std::string& folder);

// Whether a scene name is a player level's.
bool isPlayerLevelScene(const std::string& sceneName);
