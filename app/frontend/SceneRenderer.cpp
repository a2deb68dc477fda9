/*
 * Sorts a scene's mesh renderers into per-frame lists and draws them with one lit program, plus a
 * line program for the debug overlay. collect() fills the lists that the mesh passes and the
 * shadow pass read; they hold raw pointers, so the components must stay alive until the frame is
 * drawn. Each pass binds the lighting and sets the depth, blend and cull state it needs before
 * drawing. The translucent pass only tests depth, so the opaque pass has to run before it.
 */
#include "frontend/SceneRenderer.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/MeshRenderer.h"

namespace tapstop::frontend {

namespace {
// Lighting runs per vertex: faces are flat, so diffuse and ambient are exact there, and only the
// small specular term is interpolated. It keeps the fragment work minimal on software renderers.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
    float diffuse = max(dot(n, uToLight), 0.0);
    // Sky-facing faces take a little more ambient, so unlit sides still show their shape.
    vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
    vec3 toEye = normalize(uCameraPosition - world.xyz);
    vec3 halfway = normalize(uToLight + toEye);
    float specular = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), 24.0) * 0.18 : 0.0;
    vec3 lit = uColor.rgb * (ambient + uLightColor * diffuse) + uLightColor * specular + uEmissive;
    vColor = vec4(lit, uColor.a);
    gl_Position = uViewProjection * world;
}
)";

// Both programs colour per vertex, so they share the pass-through fragment stage.
const char* kColorFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Line points are already in world space, so there is no model matrix and no lighting here.
const char* kLineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";
} // namespace

// The line buffer's {3, 4} must match kLineVertex: position at location 0, RGBA at location 1, so
// 7 floats a vertex.
SceneRenderer::SceneRenderer(ProgramCache* cache)
    : lit_("lit", kLitVertex, kColorFragment, cache),
      lines_("lines", kLineVertex, kColorFragment, cache), lineBuffer_({3, 4}) {}

void SceneRenderer::collect(platform::Scene& scene) {
    opaque_.clear();
    translucent_.clear();
    casters_.clear();
    // An alpha below 0.999 counts as translucent: 0.5 goes to the blended list, while 0.9995 is
    // still drawn as opaque.
    for (platform::Component* c : scene.componentOrder()) {
        auto* r = dynamic_cast<platform::MeshRenderer*>(c);
        if (!r || !r->drawn())
            continue;
        (r->color.w < 0.999f ? translucent_ : opaque_).push_back(r);
        // Casting is independent of the alpha split, so a translucent mesh can be in both lists.
        // Planes are left out even when their castShadow is set.
        if (r->castShadow && r->shape != platform::MeshShape::Plane)
            casters_.push_back(r);
    }
}

// Uniform calls write to the program in use, so use() comes first, and setModel() and drawOne()
// rely on the lit program still being current.
void SceneRenderer::bindLighting(const FrameView& view) {
    lit_.use();
    lit_.set("uViewProjection", view.viewProjection);
    lit_.set("uToLight", view.toLight);
    lit_.set("uLightColor", view.lightColor);
    lit_.set("uAmbient", view.ambient);
    lit_.set("uCameraPosition", view.cameraPosition);
}

// The inverse transpose keeps normals perpendicular to their faces under uneven scale: a scale of
// (2, 1, 1) multiplies a normal's x by 0.5, not 2. The shader normalizes the result. The model's
// 3x3 part has to be invertible.
void SceneRenderer::setModel(const glm::mat4& model) {
    lit_.set("uModel", model);
    lit_.set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(model))));
}

void SceneRenderer::drawOne(const platform::MeshRenderer& r) {
    setModel(r.shapeToWorld());
    lit_.set("uColor", r.color);
    // The fourth component is the glow's intensity: (1, 0.5, 0, 2) is sent as (2, 1, 0).
    lit_.set("uEmissive", glm::vec3(r.emissive) * r.emissive.w);
    // A plane is seen from both sides; solids only from outside.
    if (r.shape == platform::MeshShape::Plane)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    meshes_.draw(r.shape);
}

void SceneRenderer::drawOpaque(const FrameView& view) {
    bindLighting(view);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    for (const platform::MeshRenderer* r : opaque_)
        drawOne(*r);
    // If the last mesh was a plane, drawOne() has left culling off.
    glEnable(GL_CULL_FACE);
}

void SceneRenderer::drawTranslucent(const FrameView& view) {
    if (translucent_.empty())
        return;
    sorted_.clear();
    for (const platform::MeshRenderer* r : translucent_) {
        // Column 3 of the matrix is its translation, the mesh's origin in world space. Squared
        // distances sort the same as real ones and need no root: 3 and 5 units become 9 and 25.
        const glm::vec3 centre(r->shapeToWorld()[3]);
        sorted_.push_back(
            {glm::dot(centre - view.cameraPosition, centre - view.cameraPosition), r});
    }
    // Farthest first, because each blended mesh must cover what is already behind it. Whole meshes
    // are ordered by their origins, not by triangle.
    std::sort(sorted_.begin(), sorted_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    bindLighting(view);
    glEnable(GL_DEPTH_TEST);
    // Depth is tested but not written: opaque shapes still hide these meshes, yet one translucent
    // mesh cannot block another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const auto& [distance, r] : sorted_)
        drawOne(*r);
    // Depth writes must come back on, as glClear also obeys the mask and would leave the depth
    // buffer uncleared.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

void SceneRenderer::drawDebug(const platform::DebugDraw& debug, const FrameView& view) {
    using platform::DebugDraw;
    bindLighting(view);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    for (const DebugDraw::Cube& c : debug.cubes()) {
        // Read right to left: the box is scaled along its own axes, then turned, then moved to its
        // centre.
        const glm::mat4 model = glm::translate(glm::mat4(1.0f), c.center) *
                                glm::mat4_cast(c.rotation) * glm::scale(glm::mat4(1.0f), c.size);
        setModel(model);
        lit_.set("uColor", c.color);
        // A glow of 30% of its own colour keeps a cube visible on sides the light does not reach.
        lit_.set("uEmissive", glm::vec3(c.color) * 0.3f);
        meshes_.draw(platform::MeshShape::Box);
    }
    if (!debug.lines().empty()) {
        lineVertices_.clear();
        // Two ends of 7 floats make 14 per line, so 3 lines reserve 42.
        lineVertices_.reserve(debug.lines().size() * 14);
        for (const DebugDraw::Line& l : debug.lines())
            for (const glm::vec3& p : {l.from, l.to})
                lineVertices_.insert(lineVertices_.end(),
                                     {p.x, p.y, p.z, l.color.x, l.color.y, l.color.z, l.color.w});
        lines_.use();
        lines_.set("uViewProjection", view.viewProjection);
        // Lines show through the world so hidden lanes and zones stay readable.
        glDisable(GL_DEPTH_TEST);
        lineBuffer_.draw(lineVertices_, GL_LINES);
        glEnable(GL_DEPTH_TEST);
    }
    glDisable(GL_BLEND);
}

} // namespace tapstop::frontend
