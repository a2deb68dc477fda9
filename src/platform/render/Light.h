#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {

class Scene;

// A directional light shining along its object's forward, plus the ambient light of the scene.
class Light : public Component {
public:
    glm::vec4 color{1.0f, 0.97f, 0.90f, 1.0f};
    float intensity = 1.0f;
    glm::vec4 ambientColor{0.42f, 0.45f, 0.52f, 1.0f};

    static void describe(FieldTable<Light>& t);
    // The first live light in scene order, or nullptr.
    static Light* main(Scene& scene);

    // Unit vector the light travels along (world space).
    glm::vec3 direction() const;
};

} // namespace platform
