/*
 * Draws one white triangle through PostProcess twice, once for each way of resolving the
 * multisampled world picture, and compares the two results pixel by pixel. resolvedTriangle makes
 * the whole pass, from begin to the read-back, and also reports which resolve was really in use,
 * since a context may lack what the shaded one needs.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "frontend/Gl.h"
#include "frontend/PostProcess.h"
#include "frontend/ShaderProgram.h"

namespace tapstop::frontend {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A white triangle with slanted edges on black, drawn into the world picture with 4x
// multisampling, resolved, and put on an offscreen target that is read back.
std::vector<std::uint8_t> resolvedTriangle(PostProcess::Resolve resolve,
                                           PostProcess::Resolve* used) {
    PostProcess post(nullptr, resolve);
    *used = post.resolveKind();
    // The corners come from gl_VertexID, so no vertex buffer is needed.
    ShaderProgram triangle("triangle", R"(#version 300 es
void main() {
    vec2 corners[3] = vec2[3](vec2(-0.8, -0.7), vec2(0.9, -0.4), vec2(-0.2, 0.85));
    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
}
)",
                           R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)");
    // Stays empty, but a core profile context draws only with some vertex array object bound.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    GLuint target = 0;
    GLuint targetColor = 0;
    glGenRenderbuffers(1, &targetColor);
    glBindRenderbuffer(GL_RENDERBUFFER, targetColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glGenFramebuffers(1, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, targetColor);

    // Comes after the target's set-up, which leaves the target's framebuffer bound; the triangle
    // has to go into the world picture instead.
    post.begin(kWidth, kHeight, 4);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    triangle.use();
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    post.present(target, kWidth, kHeight, 1.0f);

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    // Bound again so that the read does not depend on what present leaves bound. A row is 64 x 4 =
    // 256 bytes, a multiple of the default pack alignment of 4, so the rows follow each other
    // without padding.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glDeleteFramebuffers(1, &target);
    glDeleteRenderbuffers(1, &targetColor);
    glDeleteVertexArrays(1, &vao);
    return pixels;
}

// The suite's hidden window gives the context; its renderer stays unused.
class PostProcessTest : public test::RenderTest {};

TEST_F(PostProcessTest, TheShadedResolveAveragesTheSamplesAsTheBlitDoes) {
    PostProcess::Resolve shadedUsed{};
    PostProcess::Resolve blitUsed{};
    const auto shaded = resolvedTriangle(PostProcess::Resolve::shaded, &shadedUsed);
    const auto blit = resolvedTriangle(PostProcess::Resolve::blit, &blitUsed);
    EXPECT_EQ(blitUsed, PostProcess::Resolve::blit);
    // If the shaded resolve was not used, the comparison would say nothing about it.
    if (shadedUsed != PostProcess::Resolve::shaded)
        GTEST_SKIP() << "this context has no multisampled textures";

    int edge = 0; // pixels the triangle only partly covers
    int worst = 0;
    for (std::size_t i = 0; i < shaded.size(); i += 4) {
        // A plain average of four samples gives about 64, 128 or 191 for one, two or three
        // covered, all inside these bounds.
        if (shaded[i] > 20 && shaded[i] < 235)
            ++edge;
        // Bytes are promoted to int before the subtraction, so a negative difference does not
        // wrap.
        for (std::size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(shaded[i + c] - blit[i + c]));
    }
    // Without this, two resolves that both left hard edges would agree and pass.
    EXPECT_GT(edge, 20) << "the edges are blended, not stepped";
    EXPECT_LE(worst, 1) << "the two resolves differ by at most rounding";
}

} // namespace
} // namespace tapstop::frontend
