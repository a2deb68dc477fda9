#pragma once

#include <glm/vec2.hpp>

#include "platform/widgets/Rect.h"

namespace platform {

class Object;

// Where an object sits under its canvas. The layout rect is where anchors, pivot, position and
// size put it, before any transform scale; rect() maps it to canvas units with the local scales
// of the object and of its parents applied, each about its own pivot.
class RectLayout {
public:
    // The canvas itself: a rect of the given size in reference units, unscaled.
    static RectLayout root(glm::vec2 canvasSize);
    // The placement of any object, found by walking up to the nearest object with a Canvas (or
    // to the top of the hierarchy, which then stands on a default canvas of the screen).
    static RectLayout of(const Object& object);
    // The placement of a direct child of the object placed here: its RectTransform, or the
    // whole parent rect when it has none.
    RectLayout child(const Object& child) const;

    // On the canvas, scales applied.
    Rect rect() const;
    // Canvas units per layout unit of this object's children: drags divide by it.
    glm::vec2 childScale() const { return parentScale_ * ownScale_; }

private:
    Rect layout_;
    glm::vec2 pivotPoint_{0.0f};
    glm::vec2 ownScale_{1.0f};
    glm::vec2 parentOffset_{0.0f};
    glm::vec2 parentScale_{1.0f};
    bool portrait_ = false; // the canvas is upright
};

} // namespace platform
