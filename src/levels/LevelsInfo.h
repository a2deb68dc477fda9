#pragma once

#include <string>

#include "platform/scene/FieldTable.h"

// One level of the catalogue.
struct LevelsInfo {
    // The level's scene name, also the stem of its stored lock key.
    std::string Name;
    // Counted from 1: the entry's catalogue index plus 1.
    int No = 0;
    bool Lock = false;
    // The score that opens this level when reached while playing the level before it.
    int ReachScoreToUnlock = 0;
};

template <> struct platform::RecordFields<LevelsInfo> {
    static void describe(platform::FieldTable<LevelsInfo>& t);
};
