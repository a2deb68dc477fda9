#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void Camera::describe(FieldTable<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("fitCenter", &Camera::fitCenter)
        .field("fitExtents", &Camera::fitExtents)
        .field("fitMargin", &Camera::fitMargin)
        .field("turnToLongSide", &Camera::turnToLongSide)
        .field("widestFieldOfView", &Camera::widestFieldOfView);
}

Camera* Camera::main(const Scene& scene) {
    // Asked for every frame: the scene is walked, not listed.
    Camera* found = nullptr;
    scene.findObject([&](const Object& o) {
        if (o.activeInHierarchy() && o.compareTag("MainCamera"))
            if (auto* c = o.getComponent<Camera>(); c && c->enabled())
                found = c;
        return found != nullptr;
    });
    return found;
}

namespace {
// The sideways offset in [from, to] at which the corners' picture reaches as far to one side as
// to the other; the picture's reach falls on one side and grows on the other as the eye slides.
float centredOffset(const glm::vec3 (&corners)[8], int axis, float eyeZ, float from, float to) {
    auto lopsided = [&](float eyeS) {
        float plus = -std::numeric_limits<float>::infinity(), minus = plus;
        for (const glm::vec3& q : corners) {
            const float n = (q[axis] - eyeS) / std::max(q.z - eyeZ, 1e-6f);
            plus = std::max(plus, n);
            minus = std::max(minus, -n);
        }
        return plus - minus;
    };
    for (int i = 0; i < 40 && to - from > 1e-5f * (1.0f + std::abs(to)); ++i) {
        const float mid = (from + to) * 0.5f;
        (lopsided(mid) > 0.0f ? from : to) = mid;
    }
    return (from + to) * 0.5f;
}
} // namespace

void Camera::onEnable() {
    onUpdate();
}

void Camera::onUpdate() {
    if (const Engine* e = scene().enginePtr())
        fit(static_cast<float>(e->screenWidth()) /
            static_cast<float>(std::max(1, e->screenHeight())));
}

void Camera::fit(float aspect) {
    if (fitExtents == glm::vec3(0.0f))
        return;
    if (turnToLongSide)
        turnFor(aspect);
    transform().setPosition(fittedPosition(aspect));
}

void Camera::turnFor(float aspect) {
    Transform& tr = transform();
    if (!turned_)
        unturned_ = tr.rotation(); // what the scene or a behaviour gave it last
    // The world axis that the unturned picture shows from left to right.
    const glm::vec3 right = unturned_ * glm::vec3(1.0f, 0.0f, 0.0f);
    const bool rightIsX = std::abs(right.x) >= std::abs(right.z);
    const float alongRight = rightIsX ? fitExtents.x : fitExtents.z;
    const float across = rightIsX ? fitExtents.z : fitExtents.x;
    const bool turn = (aspect >= 1.0f) != (alongRight >= across);
    if (turn == turned_)
        return;
    const glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    tr.setRotation(turn ? quarter * unturned_ : unturned_);
    turned_ = turn;
}

// In the camera's own axes each side of the picture is a plane through the eye. Along one screen
// axis, with k the slope of the side planes, every corner q asks the eye to stand no further
// forward than z(q) - |s(q) - s(eye)| / k for the sideways offset s; the closest eye that meets
// both sides lies midway between the two tightest corners. The nearer of the two screen axes'
// answers is too close for the other, so the eye takes the further one; on the axis with room
// to spare it then slides until the box's picture is centred.
glm::vec3 Camera::fittedPosition(float aspect) const {
    const Transform& tr = transform();
    if (fitExtents == glm::vec3(0.0f))
        return tr.position();
    const glm::vec3 axes[3] = {tr.right(), tr.up(), tr.forward()};
    const float margin = 1.0f - std::clamp(fitMargin, 0.0f, 0.9f);
    const float slopeY =
        std::tan(glm::radians(std::clamp(verticalFieldOfView(aspect), 1.0f, 179.0f)) * 0.5f) *
        margin;
    const float slope[2] = {slopeY * std::max(aspect, 1e-3f), slopeY};
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float low[2] = {kInf, kInf}, high[2] = {kInf, kInf};
    glm::vec3 corners[8];
    for (int c = 0; c < 8; ++c) {
        const glm::vec3 q =
            fitCenter + fitExtents * glm::vec3(c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f,
                                               c & 4 ? 1.0f : -1.0f);
        corners[c] = {glm::dot(axes[0], q), glm::dot(axes[1], q), glm::dot(axes[2], q)};
        for (int a = 0; a < 2; ++a) {
            const float s = corners[c][a] / slope[a];
            low[a] = std::min(low[a], corners[c].z - s);
            high[a] = std::min(high[a], corners[c].z + s);
        }
    }
    const float eyeZ = std::min(low[0] + high[0], low[1] + high[1]) * 0.5f;
    glm::vec3 eye = axes[2] * eyeZ;
    for (int a = 0; a < 2; ++a)
        eye += axes[a] * centredOffset(corners, a, eyeZ, slope[a] * (eyeZ - low[a]),
                                       slope[a] * (high[a] - eyeZ));
    return eye;
}

float Camera::verticalFieldOfView(float aspect) const {
    if (widestFieldOfView <= 0.0f || aspect <= 0.0f)
        return fieldOfView;
    const float across = std::tan(glm::radians(std::clamp(widestFieldOfView, 1.0f, 179.0f)) * 0.5f);
    return std::min(fieldOfView, glm::degrees(2.0f * std::atan(across / aspect)));
}

Ray Camera::screenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const {
    const float aspect = screenSize.x / std::max(1.0f, screenSize.y);
    const float t = std::tan(glm::radians(verticalFieldOfView(aspect)) * 0.5f);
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
    const float t = std::tan(glm::radians(verticalFieldOfView(aspect)) * 0.5f);
    const float z = std::abs(local.z) < 1e-6f ? 1e-6f : local.z;
    const float nx = local.x / (z * t * aspect);
    const float ny = local.y / (z * t);
    return {(nx + 1.0f) * 0.5f * screenSize.x, (ny + 1.0f) * 0.5f * screenSize.y, local.z};
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& tr = transform();
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), tr.position()) * glm::mat4_cast(tr.rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(verticalFieldOfView(aspect)), aspect, nearClip,
                                 farClip);
}

} // namespace platform
