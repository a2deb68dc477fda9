#pragma once

#include <string>
#include <vector>

#include "levels/LevelCatalogue.h"
#include "platform/scene/AssetLibrary.h"

namespace tapstop::test {

// The scene names of the game's own level catalogue, in play order, for tests run per level.
inline std::vector<std::string> gameLevelNames() {
    std::vector<std::string> names;
    const platform::AssetLibrary assets({std::string(TAPSTOP_SOURCE_DIR) + "/assets"});
    const LevelCatalogue catalogue = LevelCatalogue::load(assets);
    for (const LevelEntry& level : catalogue.entries())
        names.push_back(level.Name);
    return names;
}

} // namespace tapstop::test
