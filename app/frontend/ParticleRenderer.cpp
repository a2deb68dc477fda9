#include "frontend/ParticleRenderer.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"

namespace tapstop::frontend {

namespace {
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = vColor.w * (1.0 - smoothstep(0.55, 1.0, r));
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";
} // namespace

ParticleRenderer::ParticleRenderer()
    : program_("particles", kVertex, kFragment), buffer_({3, 2, 4}) {}

void ParticleRenderer::draw(platform::Scene& scene, const FrameView& view) {
    sprites_.clear();
    const bool thinned = view.quality <= 0;
    for (platform::Component* c : scene.componentOrder()) {
        auto* system = dynamic_cast<platform::ParticleSystem*>(c);
        if (!system || !system->isActiveAndEnabled())
            continue;
        const auto& particles = system->particles();
        for (std::size_t i = 0; i < particles.size(); i += thinned ? 2 : 1) {
            const auto& p = particles[i];
            const glm::vec3 d = p.position - view.cameraPosition;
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
        auto corner = [&](float u, float v) {
            const glm::vec3 p = s.position + right * u + up * v;
            vertices_.insert(vertices_.end(),
                             {p.x, p.y, p.z, u, v, s.color.x, s.color.y, s.color.z, s.color.w});
        };
        corner(-1, -1);
        corner(1, -1);
        corner(1, 1);
        corner(-1, -1);
        corner(1, 1);
        corner(-1, 1);
    }
    program_.use();
    program_.set("uViewProjection", view.viewProjection);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    buffer_.draw(vertices_, GL_TRIANGLES);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

} // namespace tapstop::frontend
