#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "platform/scene/FieldTable.h"
#include "platform/widgets/Widget.h"

namespace platform {

// A filled, optionally rounded and outlined rectangle, or a picture.
class Image : public Widget {
public:
    // A PNG file under the asset roots (e.g. "pictures/Level_01.png") stretched over the rect and
    // tinted by color, corners rounded likewise; empty, or a file that cannot be read, draws the
    // plain fill.
    std::string sprite;
    float cornerRadius = 0.0f; // reference units
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f; // reference units; 0 draws no outline

    static void describe(FieldTable<Image>& t);
};

} // namespace platform
