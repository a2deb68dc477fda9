#pragma once

#include <cmath>
#include <optional>

#include <glm/glm.hpp>

namespace platform {

// Distance along a ray (unit direction) to where it enters a ball; none if it misses or starts
// inside.
inline std::optional<float> raySphere(const glm::vec3& origin, const glm::vec3& direction,
                                      const glm::vec3& centre, float radius) {
    const glm::vec3 m = origin - centre;
    const float c = glm::dot(m, m) - radius * radius;
    if (c <= 0.0f)
        return std::nullopt;
    const float b = glm::dot(m, direction);
    const float disc = b * b - c;
    if (b > 0.0f || disc < 0.0f)
        return std::nullopt;
    return -b - std::sqrt(disc);
}

} // namespace platform
