#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "frontend/ProceduralMesh.h"

namespace tapstop::frontend {
namespace {

using platform::MeshShape;

class ProceduralMeshTest : public ::testing::TestWithParam<MeshShape> {};

// Shapes made of several parts are not convex around the origin, and windows leave the ground
// floor and the roof free.
bool convex(MeshShape s) {
    return s != MeshShape::Fence && s != MeshShape::Crops && s != MeshShape::Windows;
}
bool fillsHeight(MeshShape s) {
    return s != MeshShape::Plane && s != MeshShape::Windows;
}

TEST_P(ProceduralMeshTest, FacesPointOutwardWindFrontFacingAndFillTheUnitExtent) {
    const std::vector<MeshVertex> mesh = buildShapeMesh(GetParam());
    ASSERT_FALSE(mesh.empty());
    ASSERT_EQ(mesh.size() % 3, 0u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    glm::vec3 areaWeighted(0.0f);
    float volume = 0.0f;
    for (std::size_t i = 0; i < mesh.size(); i += 3) {
        const glm::vec3 a = mesh[i].position, b = mesh[i + 1].position, c = mesh[i + 2].position;
        const glm::vec3 n = mesh[i].normal;
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
        // Flat shading: one normal per face.
        EXPECT_EQ(mesh[i + 1].normal, n);
        EXPECT_EQ(mesh[i + 2].normal, n);
        const glm::vec3 cross = glm::cross(b - a, c - a);
        // Left-handed world: a front face's cross product runs against its outward normal.
        EXPECT_LT(glm::dot(cross, n), 0.0f) << "triangle " << i / 3;
        volume += glm::dot(a, -cross) / 6.0f;
        // Sleepers are many boxes: each face points away from the middle of its own bar.
        glm::vec3 middle(0.0f);
        if (GetParam() == MeshShape::Sleepers) {
            const float slot = 1.0f / kSleeperCount;
            middle.z = -0.5f + slot * (std::floor(((a.z + b.z + c.z) / 3.0f + 0.5f) / slot) + 0.5f);
        }
        if (GetParam() != MeshShape::Plane && convex(GetParam())) {
            EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f - middle), 0.0f)
                << "triangle " << i / 3 << " faces inward";
        }
        areaWeighted += -cross * 0.5f;
        for (const glm::vec3& p : {a, b, c}) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    if (GetParam() == MeshShape::Plane) {
        EXPECT_EQ(mesh[0].normal, glm::vec3(0, 1, 0));
        EXPECT_NEAR(lo.y, 0.0f, 1e-6f);
        EXPECT_NEAR(hi.y, 0.0f, 1e-6f);
    } else {
        // A closed surface: its outward area vectors cancel out, and it encloses a positive
        // volume, which an inside-out part would take away from.
        EXPECT_NEAR(glm::length(areaWeighted), 0.0f, 1e-4f);
        EXPECT_GT(volume, 0.01f);
        EXPECT_LE(volume, 1.0f + 1e-4f);
    }
    if (fillsHeight(GetParam())) {
        EXPECT_NEAR(lo.y, -0.5f, 1e-5f);
        EXPECT_NEAR(hi.y, 0.5f, 1e-5f);
    }
    EXPECT_GE(lo.y, -0.5f - 1e-5f);
    EXPECT_LE(hi.y, 0.5f + 1e-5f);
    EXPECT_NEAR(lo.x, -0.5f, 1e-5f);
    EXPECT_NEAR(hi.x, 0.5f, 1e-5f);
    EXPECT_GE(lo.z, -0.5f - 1e-5f);
    EXPECT_LE(hi.z, 0.5f + 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ProceduralMeshTest,
                         ::testing::Values(MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere,
                                           MeshShape::Capsule, MeshShape::Plane,
                                           MeshShape::Sleepers, MeshShape::Roof, MeshShape::Cone,
                                           MeshShape::Fence, MeshShape::Crops, MeshShape::Windows));

TEST(ProceduralMeshShapesTest, SleepersAreSeparateBarsWithGapsBetween) {
    // Along z, the vertices sit only at the two faces of each bar, and the bars do not touch.
    std::vector<float> zs;
    for (const MeshVertex& v : buildShapeMesh(MeshShape::Sleepers))
        zs.push_back(v.position.z);
    std::sort(zs.begin(), zs.end());
    zs.erase(std::unique(zs.begin(), zs.end(), [](float x, float y) { return y - x < 1e-6f; }),
             zs.end());
    ASSERT_EQ(zs.size(), 2u * kSleeperCount);
    const float slot = 1.0f / kSleeperCount;
    for (int i = 0; i < kSleeperCount; ++i) {
        EXPECT_NEAR(zs[2 * i + 1] - zs[2 * i], slot * kSleeperFill, 1e-5f);
        if (i > 0) {
            EXPECT_NEAR(zs[2 * i] - zs[2 * i - 1], slot * (1.0f - kSleeperFill), 1e-5f);
        }
    }
}

TEST(ProceduralMeshShapesTest, CapsuleCapsAreRoundWhenTwiceAsTallAsWide) {
    // Scaled to 1 x 2 x 1, every cap vertex lies one radius (0.5) from its cap centre.
    for (const MeshVertex& v : buildShapeMesh(MeshShape::Capsule)) {
        const glm::vec3 p = v.position * glm::vec3(1, 2, 1);
        if (std::abs(p.y) > 0.5f + 1e-4f) {
            const glm::vec3 centre(0, p.y > 0 ? 0.5f : -0.5f, 0);
            EXPECT_NEAR(glm::length(p - centre), 0.5f, 1e-4f);
        }
    }
}

} // namespace
} // namespace tapstop::frontend
