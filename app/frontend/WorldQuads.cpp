/*
 * Supplies a vertex shader for quads already in world space and a draw call that wraps a
 * StreamBuffer draw in temporary GL state.
 */
#include "frontend/WorldQuads.h"

#include "frontend/StreamBuffer.h"

namespace tapstop::frontend {

const char* const kWorldQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

void drawBlendedTwoSided(StreamBuffer& buffer, const std::vector<float>& vertices) {
    glEnable(GL_DEPTH_TEST);
    // If translucent triangles wrote depth, one drawn early would hide those behind it drawn
    // later.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    buffer.draw(vertices, GL_TRIANGLES);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

} // namespace tapstop::frontend
