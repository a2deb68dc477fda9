/*
 * Builds a shape's vertices on its first draw, uploads them to a static buffer and draws from
 * there afterwards. A zero vao marks a shape not built yet, both for the lookup and for the
 * destructor, which needs the GL context still current.
 */
#include "frontend/MeshCache.h"

#include <cstddef>

#include "frontend/ProceduralMesh.h"

namespace tapstop::frontend {

MeshCache::~MeshCache() {
    for (auto& m : meshes_)
        if (m.vao) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
        }
}

const MeshCache::Mesh& MeshCache::shape(platform::MeshShape shape) {
    Mesh& m = meshes_[static_cast<std::size_t>(shape)];
    if (m.vao)
        return m;
    const std::vector<MeshVertex> vertices = buildShapeMesh(shape);
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    // The attribute pointers record the buffer bound to GL_ARRAY_BUFFER into the bound vertex
    // array, so both are bound before this and draw() needs only the vertex array.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glBindVertexArray(0);
    m.vertexCount = static_cast<GLsizei>(vertices.size());
    return m;
}

void MeshCache::draw(platform::MeshShape s) {
    const Mesh& m = shape(s);
    glBindVertexArray(m.vao);
    glDrawArrays(GL_TRIANGLES, 0, m.vertexCount);
}

} // namespace tapstop::frontend
