#pragma once

#include <vector>

#include "frontend/FrameView.h"
#include "frontend/ShaderProgram.h"
#include "frontend/StreamBuffer.h"

namespace platform {
class Scene;
}

namespace tapstop::frontend {

class ProgramCache;

// Draws the live particle systems' particles as soft round camera-facing billboards, alpha
// blended back to front over the world. Without FrameView::allParticles only every other particle
// is drawn.
class ParticleRenderer {
public:
    explicit ParticleRenderer(ProgramCache* cache = nullptr);
    void draw(platform::Scene& scene, const FrameView& view);

private:
    struct Sprite {
        float distance;
        glm::vec3 position;
        float size;
        glm::vec4 color;
    };
    ShaderProgram program_;
    StreamBuffer buffer_;
    std::vector<Sprite> sprites_;
    std::vector<float> vertices_;
};

} // namespace tapstop::frontend
