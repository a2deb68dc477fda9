#pragma once

#include <glm/glm.hpp>

struct PositionStruct;

namespace platform {
class DebugDraw;
}

// Draws one lane (or railway track) on the debug overlay: its start and end, the line between
// them, the start area (half-size along the world axes) and the scoring point. Does nothing
// while the overlay is off.
void drawLane(platform::DebugDraw& debug, const PositionStruct& lane,
              const glm::vec3& startRectProtection);
