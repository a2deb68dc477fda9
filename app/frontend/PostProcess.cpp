/*
 * Gives the world an off-screen framebuffer to be drawn into, then puts the result on a target
 * framebuffer with its saturation adjusted. A frame calls begin(), draws, then calls present();
 * the buffers are rebuilt only when the size or sample count changes. A multisampled picture
 * reaches the target in one of two ways fixed at construction: a blit into a plain texture that is
 * then sampled, or a shader that averages the samples itself. All of it needs a current GL
 * context, the destructor included.
 */
#include "frontend/PostProcess.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Error.h"

namespace tapstop::frontend {

namespace {
// The vertex stage of both present passes. A program's stages share one language version, so
// each pass puts its own before it.
const char* kFullScreenVertex = R"(
out vec2 vUv;
void main() {
    // One triangle covering the screen, from the vertex index alone.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// GLSL wants #version ahead of the code on a line of its own, so the source passed in must begin
// with a line break.
std::string withVersion(const char* version, const std::string& source) {
    return std::string("#version ") + version + source;
}

// Saturation 0 leaves the grey of the luminance, 1 the colour as it was, and more than 1 pushes it
// further from grey. Pure red at 0.5 becomes about (0.65, 0.15, 0.15).
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uScene;
uniform float uSaturation;
out vec4 fragColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb;
    float luminance = dot(c, vec3(0.299, 0.587, 0.114));
    fragColor = vec4(mix(vec3(luminance), c, uSaturation), 1.0);
}
)";

// The present pass straight from a multisampled picture: each pixel the mean of its samples, as a
// blit resolves them, then the saturation. The sample count is written into the source
// (SAMPLES), so the driver unrolls the loop.
const char* kMultisampledFragment = R"(
precision mediump float;
uniform highp sampler2DMS uScene;
// World pixels per target pixel, and the world's last pixel.
uniform highp vec2 uScale;
uniform highp vec2 uLast;
uniform float uSaturation;
out vec4 fragColor;
void main() {
    ivec2 p = ivec2(min(gl_FragCoord.xy * uScale, uLast));
    vec3 sum = vec3(0.0);
    for (int i = 0; i < SAMPLES; ++i)
        sum += texelFetch(uScene, p, i).rgb;
    vec3 c = sum / float(SAMPLES);
    float luminance = dot(c, vec3(0.299, 0.587, 0.114));
    fragColor = vec4(mix(vec3(luminance), c, uSaturation), 1.0);
}
)";

bool hasMultisampledTextures() {
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return major > 3 || (major == 3 && minor >= 1);
}

// A multisampled renderbuffer attached to the bound framebuffer.
GLuint attachMultisampled(GLenum attachment, int samples, GLenum format, int width, int height) {
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
    return buffer;
}

// Looks at whatever framebuffer is bound, so it must follow the last attachment and come before
// another bind.
void checkComplete(const char* what) {
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw platform::Error(std::string("the ") + what + " framebuffer is incomplete");
}
} // namespace

PostProcess::PostProcess(ProgramCache* cache, Resolve resolve)
    : program_("post", withVersion("300 es", kFullScreenVertex).c_str(), kFragment, cache),
      cache_(cache),
      resolve_(resolve == Resolve::shaded && hasMultisampledTextures() ? Resolve::shaded
                                                                       : Resolve::blit) {
    glGenVertexArrays(1, &vao_);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    if (resolve_ == Resolve::shaded) {
        // The colour texture and the depth renderbuffer are given the same sample count, so the
        // lower limit rules: with 8 and 4, it is 4.
        GLint textureSamples = 0;
        glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &textureSamples);
        maxSamples_ = std::min(maxSamples_, textureSamples);
    }
}

PostProcess::~PostProcess() {
    release();
    glDeleteVertexArrays(1, &vao_);
}

void PostProcess::release() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &colorTexture_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteFramebuffers(1, &msaaFbo_);
    // msaaColor_ names a texture or a renderbuffer depending on resolve_, and GL keeps separate
    // names and delete calls for the two kinds.
    if (resolve_ == Resolve::shaded)
        glDeleteTextures(1, &msaaColor_);
    else
        glDeleteRenderbuffers(1, &msaaColor_);
    glDeleteRenderbuffers(1, &msaaDepth_);
    fbo_ = colorTexture_ = depth_ = msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
    // Zero sizes match no request, as begin() raises both sides to at least 1, so the next begin()
    // rebuilds.
    width_ = height_ = samples_ = 0;
}

void PostProcess::makeResolvedWorld() {
    glGenTextures(1, &colorTexture_);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // The default minifying filter expects mipmaps, and this texture has one level; without this
    // line it would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    // With multisampling this framebuffer only receives the resolved colour, so depth is needed
    // only when the world is drawn straight into it.
    if (samples_ == 0) {
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    checkComplete("world");
}

void PostProcess::makeMultisampledWorld() {
    glGenFramebuffers(1, &msaaFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
    if (resolve_ == Resolve::shaded) {
        glGenTextures(1, &msaaColor_);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, msaaColor_);
        // Fixed sample places, as a texture beside a multisampled renderbuffer needs.
        glTexStorage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples_, GL_RGBA8, width_, height_,
                                  GL_TRUE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE,
                               msaaColor_, 0);
        // SAMPLES is fixed when the shader is compiled, so a new count needs a new program.
        // release() leaves the program alone, so going from 4 samples to 0 and back to 4 reuses
        // it.
        if (!multisampledProgram_ || multisampledSamples_ != samples_) {
            const std::string fragment = withVersion(
                "310 es", "\n#define SAMPLES " + std::to_string(samples_) + kMultisampledFragment);
            multisampledProgram_.reset();
            multisampledProgram_ = std::make_unique<ShaderProgram>(
                "post multisampled", withVersion("310 es", kFullScreenVertex).c_str(),
                fragment.c_str(), cache_);
            multisampledSamples_ = samples_;
        }
    } else {
        msaaColor_ = attachMultisampled(GL_COLOR_ATTACHMENT0, samples_, GL_RGBA8, width_, height_);
    }
    msaaDepth_ =
        attachMultisampled(GL_DEPTH_ATTACHMENT, samples_, GL_DEPTH_COMPONENT24, width_, height_);
    checkComplete("multisampled world");
}

// Leaves the world framebuffer bound with a viewport to match, but clears nothing. The sample
// count is clamped to 0..maxSamples_, and 0 means drawing straight into the plain texture.
void PostProcess::begin(int width, int height, int samples) {
    width = std::max(1, width);
    height = std::max(1, height);
    samples = std::clamp(samples, 0, static_cast<int>(maxSamples_));
    if (width != width_ || height != height_ || samples != samples_) {
        release();
        width_ = width;
        height_ = height;
        samples_ = samples;
        // Shaded, the multisampled picture is presented as it is: no resolved copy to make.
        if (samples_ == 0 || resolve_ == Resolve::blit)
            makeResolvedWorld();
        if (samples_ > 0)
            makeMultisampledWorld();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, samples_ > 0 ? msaaFbo_ : fbo_);
    glViewport(0, 0, width_, height_);
}

void PostProcess::present(GLuint targetFbo, int targetWidth, int targetHeight, float saturation) {
    // Always a shaded pass, never a framebuffer copy: on a software driver a copy costs a
    // pipeline of its own to build at the first frame (about 50 ms) and is no faster after.
    glActiveTexture(GL_TEXTURE0);
    if (samples_ > 0 && resolve_ == Resolve::shaded) {
        multisampledProgram_->use();
        multisampledProgram_->set("uScene", 0);
        // With a 960 wide world and a 1920 wide target the scale is 0.5: the last pixel centre,
        // 1919.5, lands on 959.75 and is cut to 959. uLast guards against rounding past the edge,
        // where texelFetch is undefined. The target's sides must be above 0.
        multisampledProgram_->set("uScale", glm::vec2(static_cast<float>(width_) / targetWidth,
                                                      static_cast<float>(height_) / targetHeight));
        multisampledProgram_->set("uLast", glm::vec2(width_ - 1, height_ - 1));
        multisampledProgram_->set("uSaturation", std::max(0.0f, saturation));
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, msaaColor_);
        drawFullScreen(targetFbo, targetWidth, targetHeight);
        return;
    }
    if (samples_ > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    program_.use();
    program_.set("uSaturation", std::max(0.0f, saturation));
    program_.set("uScene", 0);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    drawFullScreen(targetFbo, targetWidth, targetHeight);
}

void PostProcess::drawFullScreen(GLuint targetFbo, int width, int height) {
    // The target must be bound before the draw: after a blit fbo_ is still bound, and sampling
    // colorTexture_ while drawing into it is undefined.
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    glViewport(0, 0, width, height);
    // These states stay off afterwards, so a later pass that wants depth, blending or culling has
    // to turn them on.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao_);
    // Indices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), so the visible square is covered
    // without a diagonal seam.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

} // namespace tapstop::frontend
