#pragma once

#include <limits>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"

// A stretch of road a hazard holds closed, seen from above (x, z in world units).
struct ClosedStretch {
    glm::vec2 from{0.0f};
    glm::vec2 to{0.0f};
    // How far either side of the line from `from` to `to` a vehicle's centre must keep.
    float halfWidth = 0.0f;
    // Driving onto it costs the run (a train), not only what stands on it (a chicken).
    bool deadly = true;
    // Game time (time played) at which it opens again; infinity while nobody knows.
    float until = std::numeric_limits<float>::infinity();
};

// What a hazard closes right now, kept up to date by the hazard on its own object, so that
// anyone planning around hazards (the autoplayer) reads this and nothing of the hazard itself.
// Empty while the road is open.
class RoadClosure : public platform::Component {
public:
    const std::vector<ClosedStretch>& stretches() const { return stretches_; }
    void close(const ClosedStretch& stretch) { stretches_.push_back(stretch); }
    void open() { stretches_.clear(); }

private:
    std::vector<ClosedStretch> stretches_;
};
