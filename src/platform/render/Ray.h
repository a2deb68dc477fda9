/*
 * at() gives the point that far along only while direction keeps unit length.
 */
#pragma once

#include <glm/vec3.hpp>

namespace platform {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length
    glm::vec3 at(float distance) const { return origin + direction * distance; }
};

} // namespace platform
