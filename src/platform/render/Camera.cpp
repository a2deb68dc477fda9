#include "platform/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void Camera::describe(FieldTable<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::main(const Scene& scene) {
    for (Object* o : scene.allObjects())
        if (o->activeInHierarchy() && o->compareTag("MainCamera"))
            if (auto* c = o->getComponent<Camera>(); c && c->enabled())
                return c;
    return nullptr;
}

Ray Camera::screenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const {
    const float aspect = screenSize.x / std::max(1.0f, screenSize.y);
    const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float nx = 2.0f * pixel.x / std::max(1.0f, screenSize.x) - 1.0f;
    const float ny = 2.0f * pixel.y / std::max(1.0f, screenSize.y) - 1.0f;
    const glm::vec3 local = glm::normalize(glm::vec3(nx * t * aspect, ny * t, 1.0f));
    const Transform& tr = transform();
    return Ray{tr.position(), glm::normalize(tr.rotation() * local)};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const {
    const Transform& tr = transform();
    const glm::vec3 local = glm::inverse(tr.rotation()) * (world - tr.position());
    const float aspect = screenSize.x / std::max(1.0f, screenSize.y);
    const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float z = std::abs(local.z) < 1e-6f ? 1e-6f : local.z;
    const float nx = local.x / (z * t * aspect);
    const float ny = local.y / (z * t);
    return {(nx + 1.0f) * 0.5f * screenSize.x, (ny + 1.0f) * 0.5f * screenSize.y, local.z};
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& tr = transform();
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), tr.position()) * glm::mat4_cast(tr.rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

} // namespace platform
