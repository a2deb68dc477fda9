#pragma once

#include <utility>
#include <vector>

#include "frontend/FrameView.h"
#include "frontend/MeshCache.h"
#include "frontend/ShaderProgram.h"
#include "frontend/StreamBuffer.h"

namespace platform {
class DebugDraw;
class MeshRenderer;
class Scene;
} // namespace platform

namespace tapstop::frontend {

class ProgramCache;

// Draws the scene's mesh renderers lit by one directional light plus ambient: opaque shapes
// first, then translucent ones back to front. Hidden renderers and inactive objects are skipped.
class SceneRenderer {
public:
    explicit SceneRenderer(ProgramCache* cache = nullptr);

    // Collects this frame's drawn renderers; call before draw() and before the shadow pass reads
    // casters().
    void collect(platform::Scene& scene);
    const std::vector<platform::MeshRenderer*>& casters() const { return casters_; }

    void drawOpaque(const FrameView& view);
    void drawTranslucent(const FrameView& view);
    // The debug overlay's solid cubes and lines (only called while the overlay is on).
    void drawDebug(const platform::DebugDraw& debug, const FrameView& view);

private:
    void bindLighting(const FrameView& view);
    // The lit program's model matrix and the normal matrix that goes with it.
    void setModel(const glm::mat4& model);
    void drawOne(const platform::MeshRenderer& r);

    MeshCache meshes_;
    ShaderProgram lit_;
    ShaderProgram lines_;
    StreamBuffer lineBuffer_;
    std::vector<platform::MeshRenderer*> opaque_;
    std::vector<platform::MeshRenderer*> translucent_;
    std::vector<platform::MeshRenderer*> casters_;
    // Per-frame scratch, kept so its storage is reused: translucent renderers by distance from
    // the eye, and the debug lines' vertices.
    std::vector<std::pair<float, const platform::MeshRenderer*>> sorted_;
    std::vector<float> lineVertices_;
};

} // namespace tapstop::frontend
