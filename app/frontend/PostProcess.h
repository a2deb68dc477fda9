#pragma once

#include <memory>

#include "frontend/Gl.h"
#include "frontend/ShaderProgram.h"

namespace tapstop::frontend {

class ProgramCache;

// The offscreen world picture and the full-screen pass that puts it on the target: the world is
// drawn into a colour texture (through a multisampled buffer when samples > 0, resolved after),
// then drawn onto the target with the post effect's saturation (1 as is, 0 grey), scaled up with
// linear filtering when the world was drawn at a lower resolution, and opaque.
class PostProcess {
public:
    // How the multisampled picture becomes the colour texture. Shaded: a full-screen pass that
    // averages the samples of a multisampled texture (GLES 3.1), whose program comes from the
    // program cache. Blit: a framebuffer blit, for contexts without multisampled textures; the
    // software driver builds the blit's pipeline anew at every start (about 40 ms).
    enum class Resolve { shaded, blit };

    // Resolves shaded where the context allows it, unless asked to blit.
    explicit PostProcess(ProgramCache* cache = nullptr, Resolve resolve = Resolve::shaded);
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    // Binds the world target of the given size for drawing; samples 0 means no multisampling.
    void begin(int width, int height, int samples);
    // Resolves the multisampled picture into the colour texture (nothing to do without one).
    void resolve();
    // How resolve() works in this context.
    Resolve resolveKind() const { return resolve_; }
    // Draws the world picture over the whole of framebuffer `targetFbo`, its alpha made 1.
    void present(GLuint targetFbo, int targetWidth, int targetHeight, float saturation);

private:
    void release();
    // One opaque triangle over the whole of the target, with the bound program and pictures.
    void drawFullScreen(GLuint targetFbo, int width, int height);

    ShaderProgram program_;
    ProgramCache* cache_ = nullptr;
    Resolve resolve_ = Resolve::shaded;
    // Made at the first multisampled picture: a context without GLES 3.1 could not compile it.
    std::unique_ptr<ShaderProgram> resolveProgram_;
    int resolveSamples_ = 0; // the sample count resolveProgram_ was written for
    GLuint vao_ = 0;
    GLuint fbo_ = 0;
    GLuint colorTexture_ = 0;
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
