/*
 * Collects interface quads as triangles in one vertex list and draws them with a single shader,
 * which picks its path by a mode number stored in the vertex. begin() sets the target size and
 * empties the list and the clip; rect(), picture() and text() append, and flush() draws what is
 * pending. A flush comes early when the clip or the picture texture changes, since both are GL
 * state that holds for a whole draw call, and end() flushes the rest. Quads therefore reach the
 * target in call order.
 */
#include "frontend/UiBatch.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "frontend/TextRenderer.h"

namespace tapstop::frontend {

namespace {
constexpr float kShape = 0.0f;
constexpr float kGlyph = 1.0f;
constexpr float kSolid = 2.0f;
constexpr float kPicture = 3.0f;

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aShape; // half width, half height, corner radius, outline width
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aOutline;
layout(location = 5) in vec3 aUvMode; // uv, mode (0 shape, 1 glyph, 2 solid fill, 3 picture)
uniform mat4 uProjection;
out vec2 vLocal;
out vec4 vShape;
out vec4 vColor;
out vec4 vOutline;
out vec3 vUvMode;
void main() {
    vLocal = aLocal;
    vShape = aShape;
    vColor = aColor;
    vOutline = aOutline;
    vUvMode = aUvMode;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The distance d is negative inside the rounded rectangle and zero on its edge; cover falls from 1
// to 0 between half a pixel inside and half a pixel outside. With half size 50 by 20 and radius 8,
// the point (50, 0) gives q = (8, -12) and d = 0, hence cover 0.5. An outline of width 2 puts a
// second edge further in: at d = -1 inside is 0 and the outline shows, at d = -3 it is 1 and the
// fill shows.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vLocal;
in vec4 vShape;
in vec4 vColor;
in vec4 vOutline;
in vec3 vUvMode;
uniform sampler2D uAtlas;
uniform sampler2D uPicture;
out vec4 fragColor;
float roundedCover() {
    float radius = min(vShape.z, min(vShape.x, vShape.y));
    vec2 q = abs(vLocal) - vShape.xy + radius;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    return clamp(0.5 - d, 0.0, 1.0);
}
void main() {
    if (vUvMode.z > 2.5) {
        vec4 t = texture(uPicture, vUvMode.xy);
        fragColor = vec4(t.rgb * vColor.rgb, t.a * vColor.w * roundedCover());
        return;
    }
    if (vUvMode.z > 1.5) {
        fragColor = vColor;
        return;
    }
    if (vUvMode.z > 0.5) {
        float coverage = texture(uAtlas, vUvMode.xy).x;
        fragColor = vec4(vColor.rgb, vColor.w * coverage);
        return;
    }
    float radius = min(vShape.z, min(vShape.x, vShape.y));
    vec2 q = abs(vLocal) - vShape.xy + radius;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float cover = clamp(0.5 - d, 0.0, 1.0);
    vec4 c = vColor;
    if (vShape.w > 0.0) {
        float inside = clamp(0.5 - (d + vShape.w), 0.0, 1.0);
        c = mix(vOutline, vColor, inside);
    }
    fragColor = vec4(c.rgb, c.w * cover);
}
)";
} // namespace

// The attribute sizes add up to the 19 floats that rect(), picture() and text() write per vertex,
// in the order of the shader's locations.
UiBatch::UiBatch(TextRenderer& text, ProgramCache* cache)
    : text_(text), program_("interface", kVertex, kFragment, cache), buffer_({2, 2, 4, 4, 4, 3}) {}

void UiBatch::begin(int width, int height) {
    width_ = width;
    height_ = height;
    vertices_.clear();
    clip_.reset();
    glDisable(GL_SCISSOR_TEST);
}

void UiBatch::rect(const platform::Rect& px, const glm::vec4& color, float radius,
                   float outlineWidth, const glm::vec4& outlineColor) {
    // A fill with no opacity is still drawn when a visible outline surrounds it.
    if (px.w <= 0.0f || px.h <= 0.0f ||
        (color.w <= 0.0f && (outlineWidth <= 0.0f || outlineColor.w <= 0.0f)))
        return;
    const glm::vec2 c = px.center();
    const glm::vec2 half(px.w * 0.5f, px.h * 0.5f);
    // A radius beyond half the shorter side is cut down: 30 on a 40 by 20 rectangle becomes 10.
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    auto quad = [&](glm::vec2 lo, glm::vec2 hi, float mode) {
        if (hi.x <= lo.x || hi.y <= lo.y)
            return;
        auto vertex = [&](float x, float y) {
            vertices_.insert(vertices_.end(),
                             {x, y, x - c.x, y - c.y, half.x, half.y, radius, outlineWidth, color.x,
                              color.y, color.z, color.w, outlineColor.x, outlineColor.y,
                              outlineColor.z, outlineColor.w, 0.0f, 0.0f, mode});
        };
        vertex(lo.x, lo.y);
        vertex(hi.x, lo.y);
        vertex(hi.x, hi.y);
        vertex(lo.x, lo.y);
        vertex(hi.x, hi.y);
        vertex(lo.x, hi.y);
    };
    if (radius <= 0.0f && outlineWidth <= 0.0f) {
        quad(px.min(), px.max(), kSolid);
        return;
    }
    // The edge band (one pixel of margin outside for anti-aliasing) takes the distance test; the
    // inside, away from corners and outline, is a plain fill, which keeps big panels cheap.
    const glm::vec2 lo = px.min() - 1.0f, hi = px.max() + 1.0f;
    // For 200 by 100 pixels with radius 8 and outline 2 the band is 9, which leaves a plain inside
    // of 182 by 82 and strips 10 pixels thick, margin included.
    const float band = std::max(radius, outlineWidth) + 1.0f;
    const glm::vec2 inLo = px.min() + band, inHi = px.max() - band;
    if (inHi.x <= inLo.x || inHi.y <= inLo.y) {
        quad(lo, hi, kShape);
        return;
    }
    quad(inLo, inHi, kSolid);
    // The bottom and top strips take the full width and the side strips just the height between
    // them. The pieces must not overlap, or a see-through colour would be blended twice there.
    quad(lo, {hi.x, inLo.y}, kShape);
    quad({lo.x, inHi.y}, hi, kShape);
    quad({lo.x, inLo.y}, {inLo.x, inHi.y}, kShape);
    quad({inHi.x, inLo.y}, {hi.x, inHi.y}, kShape);
}

void UiBatch::picture(const platform::Rect& px, GLuint texture, const glm::vec4& tint,
                      float radius) {
    if (px.w <= 0.0f || px.h <= 0.0f || tint.w <= 0.0f || !texture)
        return;
    // Pending quads sample picture_ at the time they are drawn, so they must go out before it
    // changes.
    if (texture != picture_)
        flush();
    picture_ = texture;
    const glm::vec2 c = px.center();
    const glm::vec2 half(px.w * 0.5f, px.h * 0.5f);
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    auto vertex = [&](float u, float v) {
        const float x = px.x + u * px.w, y = px.y + v * px.h;
        vertices_.insert(vertices_.end(),
                         {x, y, x - c.x, y - c.y, half.x, half.y, radius, 0.0f, tint.x, tint.y,
                          tint.z, tint.w, 0, 0, 0, 0, u, v, kPicture});
    };
    vertex(0, 0);
    vertex(1, 0);
    vertex(1, 1);
    vertex(0, 0);
    vertex(1, 1);
    vertex(0, 1);
}

void UiBatch::text(const TextBlock& block, const glm::vec4& color) {
    if (color.w <= 0.0f)
        return;
    for (const TextQuad& q : block.quads)
        forEachGlyphVertex(q, [&](float x, float y, float u, float v) {
            vertices_.insert(vertices_.end(), {x, y, 0, 0, 0, 0, 0, 0, color.x, color.y, color.z,
                                               color.w, 0, 0, 0, 0, u, v, kGlyph});
        });
}

void UiBatch::setClip(std::optional<platform::Rect> px) {
    if (px == clip_)
        return;
    flush();
    clip_ = px;
    if (clip_) {
        glEnable(GL_SCISSOR_TEST);
        // Rounds outward to whole pixels: x 10.4 with width 20.2 gives 10 to 31, a width of 21.
        // Negative sizes, which glScissor rejects, become 0.
        const int x0 = static_cast<int>(std::floor(clip_->x)),
                  y0 = static_cast<int>(std::floor(clip_->y));
        const int x1 = static_cast<int>(std::ceil(clip_->x + clip_->w));
        const int y1 = static_cast<int>(std::ceil(clip_->y + clip_->h));
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

bool UiBatch::shows(const platform::Rect& px) const {
    platform::Rect seen = platform::intersect(
        px, {0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)});
    // The answer depends on the clip at the moment of the call, so setClip() has to come first.
    if (clip_)
        seen = platform::intersect(seen, *clip_);
    return seen.w > 0.0f && seen.h > 0.0f;
}

void UiBatch::flush() {
    if (vertices_.empty())
        return;
    program_.use();
    program_.set("uProjection",
                 glm::ortho(0.0f, static_cast<float>(width_), 0.0f, static_cast<float>(height_)));
    program_.set("uAtlas", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, text_.texture());
    program_.set("uPicture", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, picture_);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: drawing alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    buffer_.draw(vertices_, GL_TRIANGLES);
    vertices_.clear();
}

void UiBatch::end() {
    flush();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    clip_.reset();
}

} // namespace tapstop::frontend
