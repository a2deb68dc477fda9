#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/MeshRenderer.h"

namespace tapstop::frontend {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// Flat-shaded triangles of a shape filling the unit extent -0.5..0.5 (a plane: the square at y 0
// facing up). Each face has its own normal for the faceted low-poly look; faces wind so that
// they are front-facing for the left-handed camera, which lets the renderer cull back faces.
std::vector<MeshVertex> buildShapeMesh(platform::MeshShape shape);

// Bars in the Sleepers shape, and the share of each bar's slot along z that the bar fills.
constexpr int kSleeperCount = 128;
constexpr float kSleeperFill = 0.4f;

} // namespace tapstop::frontend
