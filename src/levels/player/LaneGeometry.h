#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/PositionStruct.h"
#include "levels/player/PlayerLevelData.h"

// For each lane, the window shapes (of kWindowShapes) at which the fitted camera does not show
// its start, as "19.5:9 and 9:16"; empty when every shape shows it.
std::vector<std::string> lanesOutOfPicture(const PlayerLevelData& level);

// Whether lane i's line on the ground (x and z) meets another lane's.
bool crossesAnother(const std::vector<PositionStruct>& lanes, std::size_t i);
