#include "Levels.h"

namespace tapstop::server {

bool isLevel(const std::string& name) {
    // The scene names of the catalogue's seven levels: "Level_0" and the level's number.
    return name.size() == 8 && name.compare(0, 7, "Level_0") == 0 && name[7] >= '1' &&
           name[7] <= '7';
}

} // namespace tapstop::server
