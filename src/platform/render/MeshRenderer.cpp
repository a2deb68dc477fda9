/*
 * Ties the shape's fields to scene data and builds the matrix that places the unit shape in the
 * world.
 */
#include "platform/render/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Transform.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void MeshRenderer::describe(FieldTable<MeshRenderer>& t) {
    t.field("shape", &MeshRenderer::shape)
        .field("size", &MeshRenderer::size)
        .field("offset", &MeshRenderer::offset)
        .field("color", &MeshRenderer::color)
        .field("emissive", &MeshRenderer::emissive)
        .field("castShadow", &MeshRenderer::castShadow)
        .field("visible", &MeshRenderer::visible);
}

glm::mat4 MeshRenderer::shapeToWorld() const {
    glm::vec3 extent = size;
    // A plane ignores size.y; a 0 there would otherwise make the matrix singular.
    if (shape == MeshShape::Plane)
        extent.y = 1.0f;
    // Applied right to left: scaling comes before the offset, so size does not stretch the offset.
    return transform().localToWorld() * glm::translate(glm::mat4(1.0f), offset) *
           glm::scale(glm::mat4(1.0f), extent);
}

} // namespace platform
