#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "levels/player/PlayerLevelData.h"

namespace platform {
class AssetLibrary;
}

// The scene data of a player level: the game's base of a level (camera, light, controllers,
// interface: assets/player-levels/Base.json) with the level's camera fit, lanes, pools, jobs,
// hazards and scenery, a road under each lane and its title. The file's own templates join the
// asset library under names of this scene's own, so two levels never share one.
nlohmann::json playerLevelScene(const PlayerLevelData& level, const std::string& sceneName,
                                platform::AssetLibrary& assets);

// The name under which the library holds template `name` of the level played as `sceneName`.
std::string playerTemplateName(const std::string& sceneName, const std::string& name);
// How load errors name that template: its place in the level file.
std::string playerTemplateLabel(const std::string& name);
