#pragma once

#include <memory>

#include "frontend/Gl.h"
#include "frontend/ShaderProgram.h"

namespace tapstop::frontend {

class ProgramCache;

// The offscreen world picture and the full-screen pass that puts it on the target: the world is
// drawn into a colour texture, or into a multisampled one when samples > 0, then drawn onto the
// target with the post effect's saturation (1 as is, 0 grey), scaled up when the world was drawn
// at a lower resolution (linearly; a multisampled world at its nearest pixel), and opaque.
class PostProcess {
public:
    // How a multisampled picture's samples are averaged. Shaded: the present pass reads the
    // multisampled texture (GLES 3.1) and averages each pixel's samples itself; its program comes
    // from the program cache. Blit: a framebuffer blit into a colour texture first, for contexts
    // without multisampled textures; the software driver builds the blit's pipeline anew at
    // every start (about 40 ms).
    enum class Resolve { shaded, blit };

    // Resolves shaded where the context allows it, unless asked to blit.
    explicit PostProcess(ProgramCache* cache = nullptr, Resolve resolve = Resolve::shaded);
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    // Binds the world target of the given size for drawing; samples 0 means no multisampling.
    void begin(int width, int height, int samples);
    // How the samples are averaged in this context.
    Resolve resolveKind() const { return resolve_; }
    // Draws the world picture over the whole of framebuffer `targetFbo`, its alpha made 1.
    void present(GLuint targetFbo, int targetWidth, int targetHeight, float saturation);

private:
    void release();
    // The world's colour texture, with a depth buffer when the world is not multisampled.
    void makeResolvedWorld();
    // The multisampled world: its colour (a texture when shaded) and depth.
    void makeMultisampledWorld();
    // One opaque triangle over the whole of the target, with the bound program and pictures.
    void drawFullScreen(GLuint targetFbo, int width, int height);

    ShaderProgram program_;
    ProgramCache* cache_ = nullptr;
    Resolve resolve_ = Resolve::shaded;
    // Made at the first multisampled picture: a context without GLES 3.1 could not compile it.
    std::unique_ptr<ShaderProgram> multisampledProgram_;
    int multisampledSamples_ = 0; // the sample count multisampledProgram_ was written for
    GLuint vao_ = 0;
    GLuint fbo_ = 0;
    GLuint colorTexture_ = 0; // none for a multisampled world resolved shaded
    GLuint depth_ = 0;
    GLuint msaaFbo_ = 0;
    GLuint msaaColor_ = 0; // a texture when resolved shaded, else a renderbuffer
    GLuint msaaDepth_ = 0;
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    GLint maxSamples_ = 0;
};

} // namespace tapstop::frontend
