#pragma once

#include <array>
#include <utility>

#include "platform/scene/FieldCodec.h"

// How fast traffic comes: the spawn scheduler draws the gap between jobs from a range that
// shrinks as the difficulty rises.
enum class LevelDifficulty { VeryEasy = 0, Easy = 1, Medium = 2, Hard = 3, VeryHard = 4 };

template <> struct platform::EnumNames<LevelDifficulty> {
    static constexpr std::array<std::pair<const char*, LevelDifficulty>, 5> entries{{
        {"VeryEasy", LevelDifficulty::VeryEasy},
        {"Easy", LevelDifficulty::Easy},
        {"Medium", LevelDifficulty::Medium},
        {"Hard", LevelDifficulty::Hard},
        {"VeryHard", LevelDifficulty::VeryHard},
    }};
};

// "VeryEasy" ... "VeryHard", as in scene data and traces.
const char* levelDifficultyName(LevelDifficulty difficulty);
