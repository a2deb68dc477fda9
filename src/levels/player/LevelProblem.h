#pragma once

#include <string>

// One thing wrong with a level file: where (a JSON pointer such as "/lanes/2/start") and what a
// person can do about it.
struct LevelProblem {
    std::string where;
    std::string message;

    bool operator==(const LevelProblem&) const = default;
};
