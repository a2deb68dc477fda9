#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

// Developer drawing the game may add at any time on the main thread: lines, wire boxes and solid
// cubes in world space. The window draws the list on top of the world only while the debug
// overlay is on (F3) and clears it after every frame. While the overlay is off nothing is kept,
// so headless runs never collect.
class DebugDraw {
public:
    struct Line {
        glm::vec3 from;
        glm::vec3 to;
        glm::vec4 color;
    };
    struct Cube {
        glm::vec3 center;
        glm::vec3 size;
        glm::quat rotation;
        glm::vec4 color;
    };

    static void line(const glm::vec3& from, const glm::vec3& to,
                     const glm::vec4& color = glm::vec4(1.0f));
    // The twelve edges of a box centred at `center` with full edge lengths `size`.
    static void wireBox(const glm::vec3& center, const glm::vec3& size,
                        const glm::vec4& color = glm::vec4(1.0f),
                        const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    static void cube(const glm::vec3& center, const glm::vec3& size,
                     const glm::vec4& color = glm::vec4(1.0f),
                     const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    static bool overlayEnabled();
    static void setOverlayEnabled(bool enabled);
    static const std::vector<Line>& lines();
    static const std::vector<Cube>& cubes();
    static void clear();
};

} // namespace platform
