#pragma once

#include <glm/vec4.hpp>

#include "platform/scene/FieldTable.h"
#include "platform/widgets/Widget.h"

namespace platform {

// A filled, optionally rounded and outlined rectangle.
class Image : public Widget {
public:
    float cornerRadius = 0.0f; // reference units
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f; // reference units; 0 draws no outline

    static void describe(FieldTable<Image>& t);
};

} // namespace platform
