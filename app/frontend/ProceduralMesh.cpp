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

// A quad with a known outward normal, for shapes that are not convex around the origin.
void addFace(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d,
             glm::vec3 normal) {
    addTriangle(out, a, b, c, &normal);
    addTriangle(out, a, c, d, &normal);
}

// An axis-aligned box from lo to hi, each face's normal pointing away from the box's own centre.
void addBox(std::vector<MeshVertex>& out, glm::vec3 lo, glm::vec3 hi) {
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            glm::vec3 p[4];
            const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int i = 0; i < 4; ++i) {
                p[i][axis] = side ? hi[axis] : lo[axis];
                p[i][u] = corners[i][0] ? hi[u] : lo[u];
                p[i][v] = corners[i][1] ? hi[v] : lo[v];
            }
            glm::vec3 n(0.0f);
            n[axis] = side ? 1.0f : -1.0f;
            addFace(out, p[0], p[1], p[2], p[3], n);
        }
}

// A prism along x whose cross-section is the triangle of base z0..z1 at y -0.5 and apex at
// (apexZ, 0.5).
void addRidge(std::vector<MeshVertex>& out, float z0, float z1, float apexZ) {
    const glm::vec3 a(-0.5f, -0.5f, z0), b(-0.5f, -0.5f, z1), t(-0.5f, 0.5f, apexZ);
    const glm::vec3 x(1.0f, 0.0f, 0.0f);
    const glm::vec3 slopeNear = glm::normalize(glm::vec3(0.0f, apexZ - z0, -1.0f));
    const glm::vec3 slopeFar = glm::normalize(glm::vec3(0.0f, z1 - apexZ, 1.0f));
    addFace(out, a, a + x, t + x, t, slopeNear);
    addFace(out, b, t, t + x, b + x, slopeFar);
    addFace(out, a, b, b + x, a + x, glm::vec3(0.0f, -1.0f, 0.0f));
    const glm::vec3 west(-1.0f, 0.0f, 0.0f);
    addTriangle(out, a, b, t, &west);
    addTriangle(out, a + x, b + x, t + x, &x);
}

std::vector<MeshVertex> fence() {
    std::vector<MeshVertex> out;
    constexpr float kPost = 0.03f; // half the width of a post, of the panel's length
    for (float x : {-0.5f + kPost, 0.0f, 0.5f - kPost})
        addBox(out, {x - kPost, -0.5f, -0.5f}, {x + kPost, 0.5f, 0.5f});
    for (float y : {-0.1f, 0.3f})
        addBox(out, {-0.5f + 2 * kPost, y - 0.06f, -0.3f}, {0.5f - 2 * kPost, y + 0.06f, 0.3f});
    return out;
}

std::vector<MeshVertex> crops() {
    std::vector<MeshVertex> out;
    constexpr int kRows = 6;
    for (int i = 0; i < kRows; ++i) {
        const float z0 = -0.5f + static_cast<float>(i) / kRows;
        const float z1 = z0 + 1.0f / kRows;
        addRidge(out, z0, z1, (z0 + z1) * 0.5f);
    }
    return out;
}

// Panes in a grid of columns by floors on each side, standing 0.02 of the size proud of a
// building 0.96 as large, so they never flicker against its walls.
std::vector<MeshVertex> windows() {
    std::vector<MeshVertex> out;
    constexpr int kColumns = 4, kFloors = 6;
    constexpr float kWall = 0.48f;
    for (int axis : {0, 2})
        for (float side : {-1.0f, 1.0f})
            for (int c = 0; c < kColumns; ++c)
                for (int f = 0; f < kFloors; ++f) {
                    const int across = 2 - axis;
                    const float u0 = -0.5f + (c + 0.2f) / kColumns, u1 = u0 + 0.6f / kColumns;
                    const float v0 = -0.5f + (f + 0.3f) / kFloors, v1 = v0 + 0.5f / kFloors;
                    glm::vec3 lo, hi;
                    lo[axis] = side < 0 ? -0.5f : kWall;
                    hi[axis] = side < 0 ? -kWall : 0.5f;
                    lo[across] = u0;
                    hi[across] = u1;
                    lo.y = v0;
                    hi.y = v1;
                    addBox(out, lo, hi);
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
    case MeshShape::Roof: {
        std::vector<MeshVertex> out;
        addRidge(out, -0.5f, 0.5f, 0.0f);
        return out;
    }
    case MeshShape::Cone:
        return revolve({{0.5f, -0.5f}, {0.0f, 0.5f}});
    case MeshShape::Fence:
        return fence();
    case MeshShape::Crops:
        return crops();
    case MeshShape::Windows:
        return windows();
    case MeshShape::Sleepers:
        return sleepers();
    case MeshShape::Plane: {
        std::vector<MeshVertex> out;
        const glm::vec3 up(0.0f, 1.0f, 0.0f);
        const glm::vec3 a(-0.5f, 0, -0.5f), b(0.5f, 0, -0.5f), c(0.5f, 0, 0.5f), d(-0.5f, 0, 0.5f);
        addTriangle(out, a, b, c, &up);
        addTriangle(out, a, c, d, &up);
        return out;
    }
    }
    return {};
}

} // namespace tapstop::frontend
