#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Assert.h"

namespace platform {

class AssetLibrary;
class ComponentRegistry;
class Object;
class Scene;

using Json = nlohmann::json;

// State of one build of objects from data: where errors point, and the object references that
// are resolved once the whole tree exists (before any creation step).
class LoadContext {
public:
    LoadContext(std::string file, Scene& scene, AssetLibrary& assets,
                const ComponentRegistry& registry)
        : file_(std::move(file)), scene_(&scene), assets_(&assets), registry_(&registry) {}

    const std::string& file() const { return file_; }
    Scene& scene() const { return *scene_; }
    AssetLibrary& assets() const { return *assets_; }
    const ComponentRegistry& registry() const { return *registry_; }

    // Raises Error "<file>: <where>: <problem>"; `where` is a JSON pointer such as
    // "/objects/2/components/0/maxSpeed".
    [[noreturn]] void fail(const std::string& where, const std::string& problem) const;

    // Relative paths resolve from the base (a template's root, set once it exists); absolute
    // ones ("/GUI/Score") and all paths in scene files resolve from the scene's roots.
    void setBase(Object* base) { base_ = base; }
    void defer(std::string path, std::string where, std::function<void(Object&)> bind);
    // Resolves every deferred reference; raises Error for the first that names no object.
    void resolve();
    Object* lookup(const std::string& path, Object* base) const;

    // A vector the load filled and may hold deferred reference slots: it must keep its buffer
    // until resolve(), which checks that in debug builds.
    template <class V> void pin(const std::vector<V>& v) {
#if TAPSTOP_ASSERTIONS
        pins_.push_back([&v, data = v.data(), size = v.size()] {
            return v.data() == data && v.size() == size;
        });
#else
        (void)v;
#endif
    }

private:
    struct PendingRef {
        std::string path;
        std::string where;
        std::function<void(Object&)> bind;
    };
    std::string file_;
    Scene* scene_;
    AssetLibrary* assets_;
    const ComponentRegistry* registry_;
    Object* base_ = nullptr;
    std::vector<PendingRef> refs_;
#if TAPSTOP_ASSERTIONS
    std::vector<std::function<bool()>> pins_;
#endif
};

} // namespace platform
