#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/widgets/TextAlignment.h"

namespace platform {

class Object;
class Scene;
class Text;

// Helpers for interfaces built in code rather than loaded from data.

// A widget object placed by one anchor point of its parent.
Object& placeWidget(Scene& scene, const char* name, Object& parent, glm::vec2 anchor,
                    glm::vec2 position, glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f});
// A widget object that fills its parent's rect.
Object& fillWidget(Scene& scene, const char* name, Object& parent);
// Text on a widget object.
Text& addLabel(Object& o, std::string text, float fontSize, TextAlignment alignment,
               glm::vec4 color, bool bold = false);

} // namespace platform
