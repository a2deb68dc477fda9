#pragma once

#include <string>

namespace platform {

// A sound file known to the asset library. Length in seconds, read from its header.
struct AudioClip {
    std::string name;
    std::string path;
    double length = 0.0;
};

} // namespace platform
