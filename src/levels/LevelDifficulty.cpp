#include "levels/LevelDifficulty.h"

const char* levelDifficultyName(LevelDifficulty difficulty) {
    for (const auto& [name, value] : platform::EnumNames<LevelDifficulty>::entries)
        if (value == difficulty)
            return name;
    return "?";
}
