#pragma once

#include <vector>

#include "frontend/FrameView.h"
#include "frontend/ShaderProgram.h"
#include "frontend/StreamBuffer.h"

namespace platform {
class MeshRenderer;
}

namespace tapstop::frontend {

class ProgramCache;

// Soft round shadows: a dark disc on the ground (y 0.01) under each shadow caster, sized to its
// footprint and turned with its heading, fainter the higher it floats. Overlapping discs darken a
// pixel once: the discs first collect the darkest cover in the target's alpha, then a second draw
// applies it and clears the alpha again. The target's alpha must be 0 before (the opaque pass
// leaves it untouched).
class ShadowPass {
public:
    explicit ShadowPass(ProgramCache* cache = nullptr);
    void draw(const std::vector<platform::MeshRenderer*>& casters, const FrameView& view);

    // Ground-plane ellipse of one caster: centre (x, z), half extents along its right and
    // forward, and the strength (0 when it casts nothing). Public for tests.
    struct Footprint {
        glm::vec2 centre{0.0f};
        glm::vec2 right{1.0f, 0.0f};
        glm::vec2 forward{0.0f, 1.0f};
        float halfRight = 0.0f;
        float halfForward = 0.0f;
        float strength = 0.0f;
    };
    static Footprint footprint(const platform::MeshRenderer& caster);

private:
    ShaderProgram program_;
    StreamBuffer buffer_;
    std::vector<float> vertices_;
};

} // namespace tapstop::frontend
