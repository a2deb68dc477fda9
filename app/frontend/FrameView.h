#pragma once

#include <glm/glm.hpp>

namespace tapstop::frontend {

// What every world pass of one frame needs from the camera and the light.
struct FrameView {
    glm::mat4 viewProjection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 cameraRight{1.0f, 0.0f, 0.0f};
    glm::vec3 cameraUp{0.0f, 1.0f, 0.0f};
    glm::vec3 toLight{0.0f, 1.0f, 0.0f}; // unit, from surfaces toward the light
    glm::vec3 lightColor{1.0f};          // colour times intensity
    glm::vec3 ambient{0.4f};
    bool allParticles = true; // false thins the particles out, at the lowest quality
};

} // namespace tapstop::frontend
