/*
 * Draws a frame by sending the scene through a fixed run of passes into the target that post_ sets
 * up, then presenting that on the caller's framebuffer and laying the interface over it. Both
 * public routes, straight to a framebuffer or into a pixel vector, end in draw(), so they give the
 * same picture. The passes share the world target's alpha channel, which makes their order and the
 * colour masks between them part of the result. The pixel route keeps one framebuffer between
 * calls and rebuilds it when the size changes.
 */
#include "frontend/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frontend/FrameView.h"
#include "frontend/ParticleRenderer.h"
#include "frontend/PostProcess.h"
#include "frontend/QualitySettings.h"
#include "frontend/SceneRenderer.h"
#include "frontend/ShadowPass.h"
#include "frontend/TextMeshRenderer.h"
#include "frontend/TextRenderer.h"
#include "frontend/UiRenderer.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/Light.h"
#include "platform/render/PostEffect.h"

namespace tapstop::frontend {

namespace {
FrameView makeView(platform::Scene& scene, const platform::Camera& camera, float aspect) {
    FrameView v;
    v.viewProjection = camera.projectionMatrix(aspect) * camera.viewMatrix();
    const platform::Transform& t = camera.transform();
    v.cameraPosition = t.position();
    v.cameraRight = t.right();
    v.cameraUp = t.up();
    if (const platform::Light* light = platform::Light::main(scene)) {
        // The light's direction is the way it shines, so it is negated: a light pointing down (0,
        // -1, 0) gives (0, 1, 0). Intensity scales the direct colour only; ambient is taken as it
        // is.
        v.toLight = -light->direction();
        v.lightColor = glm::vec3(light->color) * light->intensity;
        v.ambient = glm::vec3(light->ambientColor);
    } else {
        // A scene without a light still reads as 3D: late-morning sun from behind the left.
        v.toLight = glm::normalize(glm::vec3(-0.35f, 0.85f, -0.4f));
        v.lightColor = glm::vec3(0.9f);
        v.ambient = glm::vec3(0.45f);
    }
    return v;
}
} // namespace

// text_ is declared before the members that take *text_, so it is built before them and destroyed
// after them. Moving it down in the class would hand them a null pointer's target.
Renderer::Renderer(ProgramCache* cache)
    : text_(std::make_unique<TextRenderer>()), scene_(std::make_unique<SceneRenderer>(cache)),
      shadows_(std::make_unique<ShadowPass>(cache)),
      particles_(std::make_unique<ParticleRenderer>(cache)),
      textMeshes_(std::make_unique<TextMeshRenderer>(*text_, cache)),
      post_(std::make_unique<PostProcess>(cache)),
      ui_(std::make_unique<UiRenderer>(*text_, cache)) {
    // Nothing else changes these, so they are set once for the context.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glClearDepthf(1.0f);
}

// GL ignores the name 0, so this also holds when no pixels were ever asked for. The passes are
// destroyed after this body, so the context must stay current until then.
Renderer::~Renderer() {
    glDeleteFramebuffers(1, &pixelFbo_);
    glDeleteRenderbuffers(1, &pixelColor_);
}

void Renderer::render(platform::Engine& engine, GLuint target, int width, int height) {
    draw(engine, target, width, height, true);
}

void Renderer::draw(platform::Engine& engine, GLuint target, int width, int height,
                    bool interface) {
    // At least one pixel each way keeps the aspect division below away from zero.
    width = std::max(1, width);
    height = std::max(1, height);
    platform::Scene& scene = engine.scene();
    const QualitySettings q = QualitySettings::forLevel(engine.time().qualityLevel());
    // At half scale 1280x720 becomes 640x360, and an odd width of 1281 rounds up to 641.
    const int worldWidth = std::max(1, static_cast<int>(std::lround(width * q.resolutionScale)));
    const int worldHeight = std::max(1, static_cast<int>(std::lround(height * q.resolutionScale)));

    platform::Camera* camera = platform::Camera::main(scene);
    post_->begin(worldWidth, worldHeight, q.samples);
    const glm::vec4 background =
        camera ? camera->backgroundColor : glm::vec4(0.08f, 0.09f, 0.11f, 1.0f);
    // glClear obeys the colour mask, depth mask and scissor, so any of them left over from earlier
    // drawing would leave part of the target uncleared.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    // Alpha starts at 0: the shadow pass keeps its cover there.
    glClearColor(background.x, background.y, background.z, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float saturation = 1.0f;
    if (camera) {
        // The aspect comes from the output size, not the rounded world size, so the quality level
        // does not alter the projection.
        FrameView view = makeView(scene, *camera, static_cast<float>(width) / height);
        view.allParticles = q.allParticles;
        scene_->collect(scene);
        // Opaque surfaces must not write alpha, or the shadow pass would take their values for
        // shadow cover.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        scene_->drawOpaque(view);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (q.shadows)
            shadows_->draw(scene_->casters(), view);
        textMeshes_->draw(scene, view);
        scene_->drawTranslucent(view);
        particles_->draw(scene, view);
        if (engine.debugDraw().overlayEnabled())
            scene_->drawDebug(engine.debugDraw(), view);
        if (const platform::PostEffect* effect = platform::PostEffect::on(*camera))
            saturation = effect->saturation();
    }
    // Runs without a camera too, so the target still gets the background. The interface follows at
    // full size, untouched by the resolution scale or the saturation.
    post_->present(target, width, height, saturation);
    if (interface)
        ui_->draw(engine, width, height);
}

std::vector<std::uint8_t> Renderer::renderToPixels(platform::Engine& engine, int width,
                                                   int height) {
    if (engine.screenWidth() != std::max(1, width) || engine.screenHeight() != std::max(1, height))
        engine.setScreenSize(std::max(1, width), std::max(1, height));
    return drawToPixels(engine, width, height, true);
}

std::vector<std::uint8_t> Renderer::renderWorldToPixels(platform::Engine& engine, int width,
                                                        int height) {
    return drawToPixels(engine, width, height, false);
}

std::vector<std::uint8_t> Renderer::drawToPixels(platform::Engine& engine, int width, int height,
                                                 bool interface) {
    width = std::max(1, width);
    height = std::max(1, height);
    // The stored size starts at 0x0, which no clamped size equals, so the first call always builds
    // the framebuffer.
    if (width != pixelWidth_ || height != pixelHeight_) {
        glDeleteFramebuffers(1, &pixelFbo_);
        glDeleteRenderbuffers(1, &pixelColor_);
        glGenRenderbuffers(1, &pixelColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, pixelColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenFramebuffers(1, &pixelFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, pixelFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  pixelColor_);
        pixelWidth_ = width;
        pixelHeight_ = height;
    }
    draw(engine, pixelFbo_, width, height, interface);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // The drawing may leave another framebuffer bound, and glReadPixels reads the bound one.
    glBindFramebuffer(GL_FRAMEBUFFER, pixelFbo_);
    // Keeps rows tightly packed: with an alignment of 8, a row 3 pixels wide would take 16 bytes
    // instead of 12 and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The passes leave working values in alpha; the picture itself is opaque.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    // GL reads bottom row first; pictures go top row first.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> line(row);
    // Swaps rows from the outside in: for height 5, rows 0 and 4, then 1 and 3, while row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
    return pixels;
}

} // namespace tapstop::frontend
