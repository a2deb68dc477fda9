#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/Ray.h"
#include "platform/scene/FieldTable.h"

namespace platform {

class Scene;

// A perspective camera looking along its object's forward (+Z), +X to the right of the screen.
// The main camera is the first active one tagged "MainCamera". Screen points are pixels with the
// origin at the bottom left.
class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    glm::vec4 backgroundColor{0.45f, 0.62f, 0.80f, 1.0f};

    static void describe(FieldTable<Camera>& t);
    static Camera* main(const Scene& scene);

    // The ray from the camera through a screen pixel of a screen of the given size.
    Ray screenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const;
    // Pixel position of a world point; z is the distance in front of the camera (negative behind).
    glm::vec3 worldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
    // Matrices for a renderer: view from world, and a depth range of -1 to 1.
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;
};

} // namespace platform
