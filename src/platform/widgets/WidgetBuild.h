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

// The colours of the dialogs built in code.
namespace DialogColors {
inline constexpr glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.6f};
inline constexpr glm::vec4 kPanel{0.1f, 0.13f, 0.2f, 0.96f};
inline constexpr glm::vec4 kAccent{0.98f, 0.75f, 0.18f, 1.0f};
inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kDim{0.75f, 0.78f, 0.85f, 1.0f};
inline constexpr glm::vec4 kGreen{0.22f, 0.7f, 0.38f, 1.0f};
} // namespace DialogColors

// A dialog built in code: a root object, inactive so that every widget has its values before its
// first lifecycle step, with a canvas of its own drawn at sortOrder; a shade over the screen that
// takes every touch missing the panel, so nothing under the dialog reacts; and a rounded,
// outlined panel of `size` at the centre. The caller adds its behaviour to root and activates it.
struct BuiltDialog {
    Object& root;
    Object& panel;
};
BuiltDialog buildDialog(Scene& scene, const char* name, int sortOrder, glm::vec2 size);

} // namespace platform
