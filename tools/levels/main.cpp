// Prints the level catalogue the game reads, one level a line in play order: its scene name, the
// score that opens it and its title, separated by tabs. The tools take their level lists from
// it, so a level added to the catalogue is in every tool's list. TAPSTOP_ASSETS puts a folder of
// assets before the game's own, as for the game.
//   tapstop_levels
#include <iostream>

#include "levels/LevelCatalogue.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"

int main(int argc, char**) {
    if (argc != 1) {
        std::cerr << "usage: tapstop_levels\n";
        return 2;
    }
    try {
        platform::Engine engine;
        for (const LevelEntry& level : LevelCatalogue::of(engine).entries())
            std::cout << level.Name << '\t' << level.ReachScoreToUnlock << '\t' << level.title
                      << '\n';
    } catch (const platform::Error& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
