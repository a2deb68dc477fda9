#pragma once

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
    explicit PostProcess(ProgramCache* cache = nullptr);
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    // Binds the world target of the given size for drawing; samples 0 means no multisampling.
    void begin(int width, int height, int samples);
    // Resolves the multisampled picture into the colour texture (nothing to do without one).
    void resolve();
    // Draws the world picture over the whole of framebuffer `targetFbo`, its alpha made 1.
    void present(GLuint targetFbo, int targetWidth, int targetHeight, float saturation);

private:
    void release();

    ShaderProgram program_;
    GLuint vao_ = 0;
    GLuint fbo_ = 0;
    GLuint colorTexture_ = 0;
    GLuint depth_ = 0;
    GLuint msaaFbo_ = 0;
    GLuint msaaColor_ = 0;
    GLuint msaaDepth_ = 0;
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    GLint maxSamples_ = 0;
};

} // namespace tapstop::frontend
