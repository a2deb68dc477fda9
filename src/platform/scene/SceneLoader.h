#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/scene/LoadContext.h"
#include "platform/scene/Prefab.h"

namespace platform {

class AssetLibrary;
class ComponentRegistry;
class Object;
class Scene;

// Builds objects from scene and template data. No lifecycle step runs while building: a scene
// comes out not live, a template copy comes out inactive until its root is activated. Every
// error raises Error naming the file, the JSON path and the problem.
//
// Hostile data meets limits far above any real scene: templates placed inside templates at most
// kMaxTemplateNesting deep, objects nested at most kMaxObjectDepth deep (templates included), and
// at most kMaxObjects objects and kMaxTemplateValues JSON values of template data (a template
// copied twice counts twice) in one scene load or one template copy. The second figure bounds
// what few objects with many components or long lists would otherwise multiply.
class SceneLoader {
public:
    static constexpr int kMaxTemplateNesting = 64;
    static constexpr int kMaxObjectDepth = 128;
    static constexpr int kMaxObjects = 50000;
    static constexpr std::size_t kMaxTemplateValues = 1000000;

    SceneLoader(AssetLibrary& assets, const ComponentRegistry& registry)
        : assets_(assets), registry_(registry) {}

    std::unique_ptr<Scene> loadFile(const std::string& sceneName, const std::string& path) const;
    std::unique_ptr<Scene> loadJson(const std::string& sceneName, const Json& data,
                                    const std::string& file) const;
    // A copy of a template under parent (or as a root). With active, the root is then activated,
    // which runs the copy's creation and enable steps on a live scene.
    Object& instantiate(Scene& scene, const Prefab& prefab, Object* parent, bool active) const;

private:
    class Build;
    AssetLibrary& assets_;
    const ComponentRegistry& registry_;
};

} // namespace platform
