#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

// Developer drawing the game may add at any time on the main thread: lines, wire boxes and solid
// cubes in world space, kept by one engine (Engine::debugDraw()). The window draws the lists on
// top of the world only while the debug overlay is on (F3) and clears them after every frame.
// While the overlay is off nothing is kept, so headless runs never collect.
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

    void line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& color = glm::vec4(1.0f));
    // The twelve edges of a box centred at `center` with full edge lengths `size`.
    void wireBox(const glm::vec3& center, const glm::vec3& size,
                 const glm::vec4& color = glm::vec4(1.0f),
                 const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    void cube(const glm::vec3& center, const glm::vec3& size,
              const glm::vec4& color = glm::vec4(1.0f),
              const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    bool overlayEnabled() const { return enabled_; }
    void setOverlayEnabled(bool enabled);
    const std::vector<Line>& lines() const { return lines_; }
    const std::vector<Cube>& cubes() const { return cubes_; }
    void clear();

private:
    bool enabled_ = false;
    std::vector<Line> lines_;
    std::vector<Cube> cubes_;
};

} // namespace platform
