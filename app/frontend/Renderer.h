#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/Gl.h"

namespace platform {
class Engine;
}

namespace tapstop::frontend {

class ParticleRenderer;
class ProgramCache;
class PostProcess;
class SceneRenderer;
class ShadowPass;
class TextMeshRenderer;
class TextRenderer;
class UiRenderer;

// Draws the engine's active scene: the world through the main camera (meshes, shadows, 3D text,
// particles, the debug overlay when on), the camera's post effect, then the interface. Needs a
// current GLES 3.0 context for its whole life; the quality level is read every frame.
class Renderer {
public:
    // With a cache, programs linked in an earlier run are taken from it (see ProgramCache).
    explicit Renderer(ProgramCache* cache = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // One frame onto framebuffer `target` (0: the window) of width x height pixels.
    void render(platform::Engine& engine, GLuint target, int width, int height);
    // One frame into an offscreen picture; RGBA bytes, rows from the top. The engine's screen
    // size is set to the picture's first, so the interface is laid out for it.
    std::vector<std::uint8_t> renderToPixels(platform::Engine& engine, int width, int height);
    // The world alone, without the interface, into an offscreen picture as renderToPixels
    // gives it, through the camera as it stands: the engine's screen size is left as it is,
    // so play goes on unchanged.
    std::vector<std::uint8_t> renderWorldToPixels(platform::Engine& engine, int width, int height);

private:
    void draw(platform::Engine& engine, GLuint target, int width, int height, bool interface);
    std::vector<std::uint8_t> drawToPixels(platform::Engine& engine, int width, int height,
                                           bool interface);

    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<ShadowPass> shadows_;
    std::unique_ptr<ParticleRenderer> particles_;
    std::unique_ptr<TextMeshRenderer> textMeshes_;
    std::unique_ptr<PostProcess> post_;
    std::unique_ptr<UiRenderer> ui_;
    GLuint pixelFbo_ = 0;
    GLuint pixelColor_ = 0;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
};

} // namespace tapstop::frontend
