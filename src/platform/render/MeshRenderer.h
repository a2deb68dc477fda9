#pragma once

#include <array>
#include <utility>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {

template <class E> struct EnumNames;

enum class MeshShape {
    Box,
    Cylinder,
    Sphere,
    Capsule,
    Plane,
    // Railway shapes.
    Sleepers,
    // Scenery shapes.
    Roof,
    Cone,
    Fence,
    Crops,
    Windows,
};

template <> struct EnumNames<MeshShape> {
    static constexpr std::array<std::pair<const char*, MeshShape>, 11> entries{{
        {"box", MeshShape::Box},
        {"cylinder", MeshShape::Cylinder},
        {"sphere", MeshShape::Sphere},
        {"capsule", MeshShape::Capsule},
        {"plane", MeshShape::Plane},
        // Railway shapes.
        {"sleepers", MeshShape::Sleepers},
        // Scenery shapes.
        {"roof", MeshShape::Roof},
        {"cone", MeshShape::Cone},
        {"fence", MeshShape::Fence},
        {"crops", MeshShape::Crops},
        {"windows", MeshShape::Windows},
    }};
};

constexpr std::size_t kMeshShapeCount = EnumNames<MeshShape>::entries.size();

// A procedural low-poly shape drawn at its object. `size` is the shape's extent in the object's
// local units before the transform's scale: box edges; cylinder, sphere and capsule as diameter
// x, height y, diameter z (a capsule keeps round caps when its height is twice its width); a plane
// lies flat, x by z, facing up; sleepers are a row of bars across x, evenly spread along z
// (railway sleepers for a track of that length). Scenery shapes fill the same extent: a roof is a
// gable with its ridge along x; a cone stands on its base; a fence is one panel along x (a post
// at each end and in the middle, two rails); crops are six ridged rows along x; windows are a grid
// of panes on the four sides of a box, made to sit on a building a little smaller than the
// windows' own size. `offset` moves the shape within the object.
class MeshRenderer : public Component {
public:
    MeshShape shape = MeshShape::Box;
    glm::vec3 size{1.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 color{1.0f};
    // Added to the lit colour, so lamps and lights glow in the dark too.
    glm::vec4 emissive{0.0f, 0.0f, 0.0f, 1.0f};
    bool castShadow = true;
    bool visible = true;

    static void describe(FieldTable<MeshRenderer>& t);

    // Whether a renderer draws it this frame: visible, enabled and its object active.
    bool drawn() const { return visible && isActiveAndEnabled(); }
    // From the shape's unit extent (-0.5..0.5 on each axis) to world space.
    glm::mat4 shapeToWorld() const;
};

} // namespace platform
