/*
 * Names a difficulty from its table, with \"?\" as the fallback.
 */
#include "levels/LevelDifficulty.h"

const char* levelDifficultyName(LevelDifficulty difficulty) {
    return platform::enumName(difficulty, "?");
}
