/*
 * Gathers the active particle systems' particles into one list, sorts it by distance and turns
 * each entry into a quad facing the camera. The quads are built on the CPU and handed over for
 * drawing in a single call at the end. Both lists are members, so their storage carries over
 * between frames.
 */
#include "frontend/ParticleRenderer.h"

#include <algorithm>

#include "frontend/QuadCorners.h"
#include "frontend/WorldQuads.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"

namespace tapstop::frontend {

namespace {
// vUv is the sprite's corner, -1..1 on both axes.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vUv);
    float a = vColor.w * (1.0 - smoothstep(0.55, 1.0, r));
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";
} // namespace

ParticleRenderer::ParticleRenderer(ProgramCache* cache)
    : program_("particles", kWorldQuadVertex, kFragment, cache), buffer_({3, 2, 4}) {}

void ParticleRenderer::draw(platform::Scene& scene, const FrameView& view) {
    sprites_.clear();
    // Thinning counts within each system: of 5 particles, 0, 2 and 4 stay, and a lone particle is
    // still drawn.
    const std::size_t step = view.allParticles ? 1 : 2;
    for (platform::Component* c : scene.componentOrder()) {
        auto* system = dynamic_cast<platform::ParticleSystem*>(c);
        if (!system || !system->isActiveAndEnabled())
            continue;
        const auto& particles = system->particles();
        for (std::size_t i = 0; i < particles.size(); i += step) {
            const auto& p = particles[i];
            const glm::vec3 d = p.position - view.cameraPosition;
            // The first value is the squared distance, which sorts the same as the true one and
            // saves a square root.
            sprites_.push_back({glm::dot(d, d), p.position, system->sizeOf(p), system->colorOf(p)});
        }
    }
    if (sprites_.empty())
        return;
    std::sort(sprites_.begin(), sprites_.end(),
              [](const Sprite& a, const Sprite& b) { return a.distance > b.distance; });
    vertices_.clear();
    vertices_.reserve(sprites_.size() * 6 * 9);
    for (const Sprite& s : sprites_) {
        const glm::vec3 right = view.cameraRight * (s.size * 0.5f);
        const glm::vec3 up = view.cameraUp * (s.size * 0.5f);
        for (const auto [u, v] : kQuadCorners) {
            const glm::vec3 p = s.position + right * u + up * v;
            // Nine floats a vertex, in the 3, 2, 4 grouping given to buffer_ in the constructor;
            // the two must change together, along with the reserve above.
            vertices_.insert(vertices_.end(),
                             {p.x, p.y, p.z, u, v, s.color.x, s.color.y, s.color.z, s.color.w});
        }
    }
    program_.use();
    program_.set("uViewProjection", view.viewProjection);
    drawBlendedTwoSided(buffer_, vertices_);
}

} // namespace tapstop::frontend
