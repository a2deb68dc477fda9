#pragma once

#include <vector>

#include "frontend/FrameView.h"
#include "frontend/ShaderProgram.h"
#include "frontend/StreamBuffer.h"
#include "frontend/TextLayout.h"

namespace platform {
class Scene;
}

namespace tapstop::frontend {

class ProgramCache;

class TextRenderer;

// Draws the live TextMesh components as glyph quads in the world: the text runs along the
// object's right and up, so it reads correctly to a camera looking along the object's forward;
// one line is characterSize world units tall (times the object's scale). Seen from both sides.
class TextMeshRenderer {
public:
    explicit TextMeshRenderer(TextRenderer& text, ProgramCache* cache = nullptr);
    void draw(platform::Scene& scene, const FrameView& view);

private:
    TextRenderer& text_;
    TextLayouter layouter_;
    ShaderProgram program_;
    StreamBuffer buffer_;
    std::vector<float> vertices_;
};

} // namespace tapstop::frontend
