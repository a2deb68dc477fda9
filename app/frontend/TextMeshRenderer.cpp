/*
 * Draws the scene's text components in one blended call. draw() lays the texts out one after
 * another about the origin, scales and transforms their corners into world space on the CPU, and
 * collects them in vertices_, nine floats a vertex as buffer_ expects. The atlas texture is
 * fetched after the last layout, because laying out text can change the atlas.
 */
#include "frontend/TextMeshRenderer.h"

#include "frontend/TextLayout.h"
#include "frontend/TextRenderer.h"
#include "frontend/WorldQuads.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/widgets/TextMesh.h"

namespace tapstop::frontend {

namespace {
// Glyphs for world text are baked at this size and scaled into the world.
constexpr float kBakePixels = 64.0f;

const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float a = vColor.w * texture(uAtlas, vUv).x;
    if (a <= 0.01) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";
} // namespace

TextMeshRenderer::TextMeshRenderer(TextRenderer& text, ProgramCache* cache)
    : text_(text), program_("world text", kWorldQuadVertex, kFragment, cache), buffer_({3, 2, 4}) {}

void TextMeshRenderer::draw(platform::Scene& scene, const FrameView& view) {
    vertices_.clear();
    for (platform::Component* c : scene.componentOrder()) {
        auto* mesh = dynamic_cast<platform::TextMesh*>(c);
        if (!mesh || !mesh->isActiveAndEnabled() || mesh->text.empty() || mesh->color.w <= 0.0f)
            continue;
        TextStyle style;
        style.pixelSize = kBakePixels;
        style.alignment = mesh->alignment;
        style.wrap = false;
        // The block lives in layouter_ and is overwritten by the next layout() call, so its quads
        // are used up within this pass of the loop.
        const TextBlock& block =
            layouter_.layout(text_.atlas(), mesh->text, style, glm::vec2(0.0f), glm::vec2(0.0f));
        if (block.lineHeight <= 0.0f)
            continue;
        // Turns baked pixels into world units: with characterSize 0.5 and a line height of 80
        // pixels, a glyph 40 pixels wide becomes 0.25 units, before the object's own scale.
        const float unit = mesh->characterSize / block.lineHeight;
        const glm::mat4 m = mesh->transform().localToWorld();
        const glm::vec4& col = mesh->color;
        for (const TextQuad& q : block.quads)
            forEachGlyphVertex(q, [&](float x, float y, float u, float v) {
                const glm::vec3 p(m * glm::vec4(x * unit, y * unit, 0.0f, 1.0f));
                vertices_.insert(vertices_.end(),
                                 {p.x, p.y, p.z, u, v, col.x, col.y, col.z, col.w});
            });
    }
    if (vertices_.empty())
        return;
    program_.use();
    program_.set("uViewProjection", view.viewProjection);
    program_.set("uAtlas", 0);
    glActiveTexture(GL_TEXTURE0);
    // texture() may bind and upload, so unit 0 has to be active before it is called.
    glBindTexture(GL_TEXTURE_2D, text_.texture());
    drawBlendedTwoSided(buffer_, vertices_);
}

} // namespace tapstop::frontend
