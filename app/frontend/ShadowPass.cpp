/*
 * Turns each caster into a ground quad on the CPU, then draws the whole batch twice: once into
 * alpha alone, once to darken the colour. footprint() measures the caster's transformed unit cube
 * along its heading, and a strength of 0 tells draw() to skip it. Discs are tested against the
 * depth already drawn and scale the colour already there, so the ground must be drawn first. The
 * state that draw() changes is set to fixed values at the end rather than to what it was before.
 */
#include "frontend/ShadowPass.h"

#include <algorithm>
#include <cmath>

#include "frontend/QuadCorners.h"
#include "platform/render/MeshRenderer.h"

namespace tapstop::frontend {

namespace {
constexpr float kGroundY = 0.01f;
// The darkest a shadow gets: a cover of 0.5 halves the colour beneath.
constexpr float kStrength = 0.5f;
// Above this height of its lowest point an object casts no shadow.
constexpr float kFadeHeight = 6.0f;

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aDisc; // disc coordinates (-1..1, -1..1) and strength
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
out vec3 vDisc;
void main() {
    vDisc = aDisc;
    // Pulled a little toward the eye so the disc also shows on thin road slabs lying on the ground.
    vec3 p = aPosition + normalize(uCameraPosition - aPosition) * 0.15;
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

// Full strength up to radius 0.45, half at 0.725 and nothing from 1 on, so the quad's corners,
// about 1.41 out, stay clear.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec3 vDisc;
out vec4 fragColor;
void main() {
    float r = length(vDisc.xy);
    fragColor = vec4(0.0, 0.0, 0.0, vDisc.z * (1.0 - smoothstep(0.45, 1.0, r)));
}
)";
} // namespace

ShadowPass::ShadowPass(ProgramCache* cache)
    : program_("shadow", kVertex, kFragment, cache), buffer_({3, 3}) {}

ShadowPass::Footprint ShadowPass::footprint(const platform::MeshRenderer& caster) {
    Footprint f;
    const glm::mat4 m = caster.shapeToWorld();
    // With w = 0 the translation drops out, leaving only the direction of the local +Z axis.
    glm::vec3 ahead(m * glm::vec4(0, 0, 1, 0));
    glm::vec2 fwd(ahead.x, ahead.z);
    // A caster pointing straight up or down has no heading on the ground, so it is taken from the
    // local X axis: a side of (1, 0, 0) gives forward (0, 1), which is +Z.
    if (glm::length(fwd) < 1e-4f) {
        const glm::vec3 side(m * glm::vec4(1, 0, 0, 0));
        fwd = glm::vec2(-side.z, side.x);
    }
    // Both axes vanish on the ground, so normalizing would divide by almost zero. The default
    // strength of 0 means no shadow.
    if (glm::length(fwd) < 1e-6f)
        return f;
    fwd = glm::normalize(fwd);
    // Right of a heading in the left-handed ground plane: yaw 0 faces +Z with +X to the right.
    const glm::vec2 right(fwd.y, -fwd.x);
    float minR = 1e30f, maxR = -1e30f, minF = 1e30f, maxF = -1e30f, minY = 1e30f;
    // The bits of i pick each corner's signs: i = 5 is (+0.5, -0.5, +0.5).
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                               (i & 4) ? 0.5f : -0.5f, 1.0f);
        const glm::vec3 p(m * corner);
        const glm::vec2 g(p.x, p.z);
        minR = std::min(minR, glm::dot(g, right));
        maxR = std::max(maxR, glm::dot(g, right));
        minF = std::min(minF, glm::dot(g, fwd));
        maxF = std::max(maxF, glm::dot(g, fwd));
        minY = std::min(minY, p.y);
    }
    // Casters reaching more than half a unit below the ground get no shadow.
    if (minY < -0.5f)
        return f;
    // A lowest point at 3 gives a fade of 0.5 and so a strength of 0.25. At or below the ground
    // the fade stays 1.
    const float fade = std::clamp(1.0f - std::max(minY, 0.0f) / kFadeHeight, 0.0f, 1.0f);
    f.right = right;
    f.forward = fwd;
    // The extents were measured from the world origin, so the midpoints along both axes add up to
    // a world position.
    f.centre = right * (minR + maxR) * 0.5f + fwd * (minF + maxF) * 0.5f;
    // A little wider than the footprint so the soft edge shows beyond the body.
    f.halfRight = (maxR - minR) * 0.5f * 1.3f + 0.1f;
    // A body 2 long gets a half extent of 1 * 1.3 + 0.1 = 1.4.
    f.halfForward = (maxF - minF) * 0.5f * 1.3f + 0.1f;
    f.strength = kStrength * fade;
    return f;
}

void ShadowPass::draw(const std::vector<platform::MeshRenderer*>& casters, const FrameView& view) {
    vertices_.clear();
    for (const platform::MeshRenderer* caster : casters) {
        const Footprint f = footprint(*caster);
        if (f.strength <= 0.0f)
            continue;
        for (const auto [u, v] : kQuadCorners) {
            const glm::vec2 g =
                f.centre + f.right * (u * f.halfRight) + f.forward * (v * f.halfForward);
            // The second component of g is world z. Six floats a vertex match the buffer's {3, 3}.
            vertices_.insert(vertices_.end(), {g.x, kGroundY, g.y, u, v, f.strength});
        }
    }
    if (vertices_.empty())
        return;
    program_.use();
    program_.set("uViewProjection", view.viewProjection);
    program_.set("uCameraPosition", view.cameraPosition);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Darkest cover per pixel into alpha.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    // GL_MAX ignores the blend factors: covers of 0.3 and 0.5 on one pixel leave 0.5, not a sum.
    glBlendEquation(GL_MAX);
    glBlendFunc(GL_ONE, GL_ONE);
    buffer_.draw(vertices_, GL_TRIANGLES);
    // Colour times (1 - cover), and the cover back to 0 so a second disc leaves the pixel alone.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquation(GL_FUNC_ADD);
    // The source factors are zero, so the shader's output is ignored and only the stored alpha
    // counts.
    glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_DST_ALPHA, GL_ZERO, GL_ZERO);
    buffer_.draw(vertices_, GL_TRIANGLES);
    // Later passes rely on these values, and a GL_MAX or a closed depth mask left behind would
    // spoil them.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
}

} // namespace tapstop::frontend
