#include "frontend/ProceduralMesh.h"

#include <cmath>
#include <utility>

#include <glm/gtc/constants.hpp>

namespace tapstop::frontend {

namespace {
constexpr int kSegments = 12;

struct Ring {
    float radius;
    float y;
};

// Adds one triangle with its face normal pointing away from the centre. Every solid shape here is
// convex around the origin, so the centroid tells outward from inward.
void addTriangle(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c,
                 const glm::vec3* fixedNormal = nullptr) {
    glm::vec3 cross = glm::cross(b - a, c - a);
    if (glm::length(cross) < 1e-9f)
        return;
    glm::vec3 n = glm::normalize(cross);
    const glm::vec3 reference = fixedNormal ? *fixedNormal : (a + b + c) / 3.0f;
    if (glm::dot(n, reference) < 0.0f)
        n = -n;
    // Front faces in window space come from a cross product opposite the outward normal in
    // these left-handed world coordinates.
    if (glm::dot(cross, n) > 0.0f)
        std::swap(b, c);
    out.push_back({a, n});
    out.push_back({b, n});
    out.push_back({c, n});
}

void addQuad(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    // Split along the diagonal so both halves share one plane when the quad is planar.
    const glm::vec3 centre = (a + b + c + d) * 0.25f;
    glm::vec3 n = glm::cross(b - a, d - a);
    if (glm::length(n) < 1e-9f)
        n = glm::cross(c - b, a - b);
    if (glm::dot(n, centre) < 0.0f)
        n = -n;
    n = glm::normalize(n);
    addTriangle(out, a, b, c, &n);
    addTriangle(out, a, c, d, &n);
}

glm::vec3 onRing(const Ring& r, int segment) {
    const float angle = glm::two_pi<float>() * static_cast<float>(segment) / kSegments;
    return {r.radius * std::cos(angle), r.y, r.radius * std::sin(angle)};
}

// A solid of revolution about Y from a profile of rings, bottom to top; open ends get flat caps.
std::vector<MeshVertex> revolve(const std::vector<Ring>& rings) {
    std::vector<MeshVertex> out;
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        const Ring& lo = rings[i];
        const Ring& hi = rings[i + 1];
        for (int s = 0; s < kSegments; ++s) {
            const glm::vec3 a = onRing(lo, s), b = onRing(lo, s + 1);
            const glm::vec3 c = onRing(hi, s + 1), d = onRing(hi, s);
            if (lo.radius < 1e-6f)
                addTriangle(out, a, c, d);
            else if (hi.radius < 1e-6f)
                addTriangle(out, a, b, c);
            else
                addQuad(out, a, b, c, d);
        }
    }
    for (const Ring* end : {&rings.front(), &rings.back()}) {
        if (end->radius < 1e-6f)
            continue;
        const glm::vec3 centre(0.0f, end->y, 0.0f);
        const glm::vec3 n(0.0f, end->y < 0.0f ? -1.0f : 1.0f, 0.0f);
        for (int s = 0; s < kSegments; ++s)
            addTriangle(out, centre, onRing(*end, s), onRing(*end, s + 1), &n);
    }
    return out;
}

std::vector<MeshVertex> box() {
    std::vector<MeshVertex> out;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            glm::vec3 p[4];
            const float corners[4][2] = {
                {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            for (int i = 0; i < 4; ++i) {
                p[i][axis] = side;
                p[i][u] = corners[i][0];
                p[i][v] = corners[i][1];
            }
            addQuad(out, p[0], p[1], p[2], p[3]);
        }
    return out;
}

// Rings of a half sphere of radius (rx, ry) above (or below) height y0, equator first.
void capRings(std::vector<Ring>& rings, float rx, float ry, float y0, bool top, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const float a = glm::half_pi<float>() * static_cast<float>(i) / steps;
        rings.push_back({rx * std::cos(a), y0 + (top ? 1.0f : -1.0f) * ry * std::sin(a)});
    }
}

// Railway shapes.

// Boxes across the full x and y extent, one per slot along z, each centred in its slot.
std::vector<MeshVertex> sleepers() {
    const std::vector<MeshVertex> bar = box();
    std::vector<MeshVertex> out;
    out.reserve(bar.size() * kSleeperCount);
    const float slot = 1.0f / kSleeperCount;
    for (int i = 0; i < kSleeperCount; ++i) {
        const float z = -0.5f + slot * (static_cast<float>(i) + 0.5f);
        for (const MeshVertex& v : bar)
            out.push_back(
                {{v.position.x, v.position.y, z + v.position.z * slot * kSleeperFill}, v.normal});
    }
    return out;
}
} // namespace

std::vector<MeshVertex> buildShapeMesh(platform::MeshShape shape) {
    using platform::MeshShape;
    switch (shape) {
    case MeshShape::Box:
        return box();
    case MeshShape::Cylinder:
        return revolve({{0.5f, -0.5f}, {0.5f, 0.5f}});
    case MeshShape::Sphere: {
        std::vector<Ring> rings;
        constexpr int kBands = 8;
        for (int i = 0; i <= kBands; ++i) {
            const float a = glm::pi<float>() * static_cast<float>(i) / kBands;
            rings.push_back({0.5f * std::sin(a), -0.5f * std::cos(a)});
        }
        return revolve(rings);
    }
    case MeshShape::Capsule: {
        // Round caps when the height is twice the width: cap height 0.25 of the unit extent.
        std::vector<Ring> bottom;
        capRings(bottom, 0.5f, 0.25f, -0.25f, false, 3);
        std::vector<Ring> rings(bottom.rbegin(), bottom.rend());
        rings.push_back({0.5f, -0.25f});
        rings.push_back({0.5f, 0.25f});
        capRings(rings, 0.5f, 0.25f, 0.25f, true, 3);
        return revolve(rings);
    }
    case MeshShape::Plane: {
        std::vector<MeshVertex> out;
        const glm::vec3 up(0.0f, 1.0f, 0.0f);
        const glm::vec3 a(-0.5f, 0, -0.5f), b(0.5f, 0, -0.5f), c(0.5f, 0, 0.5f), d(-0.5f, 0, 0.5f);
        addTriangle(out, a, b, c, &up);
        addTriangle(out, a, c, d, &up);
        return out;
    }
    case MeshShape::Sleepers:
        return sleepers();
    }
    return {};
}

} // namespace tapstop::frontend
