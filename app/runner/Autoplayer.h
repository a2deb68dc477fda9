#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

namespace platform {
class Engine;
}

namespace tapstop {

// A player that looks at the road (vehicle positions and headings) and acts only through taps at
// the vehicles' screen positions: it stops a vehicle that would meet crossing traffic or run into
// a stopped one, and lets it go again when the way is clear.
class Autoplayer {
public:
    virtual ~Autoplayer() = default;
    // Screen pixels (origin bottom left) to tap in this frame.
    virtual std::vector<glm::vec2> decide(platform::Engine& engine) = 0;
};

std::unique_ptr<Autoplayer> makeAutoplayer();

} // namespace tapstop
