#pragma once

#include <string>

// One level as the catalogue lists it: what the menus, the level controller and the tools read.
struct LevelEntry {
    // The level's scene name, also the stem of its stored lock key.
    std::string Name;
    // The card's caption ("Level 1").
    std::string title;
    // The score that opens this level when reached while playing the level before it.
    int ReachScoreToUnlock = 0;
    // Locked on the first run, until the store says otherwise.
    bool lockedAtFirstRun = true;
    // The leaderboard the level reports to; empty reports nothing.
    std::string leaderboardId;
    // The card's picture, a PNG under the asset roots ("pictures/Level_01.png").
    std::string picture;
};
