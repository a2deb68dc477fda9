#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "levels/player/LevelProblem.h"
#include "levels/player/PlayerLevelData.h"

struct PlayerLevelRead {
    PlayerLevelData data;
    // Every problem found, in file order; empty when the level is sound. What the scene loader
    // finds in the file's templates is not here (see PlayerLevel).
    std::vector<LevelProblem> problems;
};

// Reads a parsed level file: its shape (keys, types, ranges), then, once the shape holds, what
// it means: known vehicles, hazards and templates, lanes that start in the picture at every
// window shape and that cross another lane, jobs the lanes can serve.
PlayerLevelRead readPlayerLevel(const nlohmann::json& file);

// Keys the format knows at the top of a file, for the schema's agreement.
std::vector<const char*> playerLevelKeys();
