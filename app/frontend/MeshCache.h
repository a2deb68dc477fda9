#pragma once

#include <array>

#include "frontend/Gl.h"
#include "platform/render/MeshRenderer.h"

namespace tapstop::frontend {

// GPU copies of the procedural shapes, built once on first use and kept for the context's life.
// Attribute 0 is the position, attribute 1 the face normal.
class MeshCache {
public:
    struct Mesh {
        GLuint vao = 0;
        GLuint vbo = 0;
        GLsizei vertexCount = 0;
    };

    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    void draw(platform::MeshShape shape);

private:
    const Mesh& shape(platform::MeshShape shape);

    std::array<Mesh, platform::kMeshShapeCount> meshes_{};
};

} // namespace tapstop::frontend
