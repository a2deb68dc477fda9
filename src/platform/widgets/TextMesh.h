#pragma once

#include <string>
#include <utility>

#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"
#include "platform/widgets/TextAlignment.h"

namespace platform {

// Text placed in the world, drawn facing along its transform's forward; the alignment says
// where the object's position sits on the text.
class TextMesh : public Component {
public:
    std::string text;
    float characterSize = 1.0f; // world units per line
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAlignment alignment = TextAlignment::MiddleCenter;

    static void describe(FieldTable<TextMesh>& t);

    void setText(std::string value) { text = std::move(value); }
};

} // namespace platform
