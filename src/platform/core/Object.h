#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

class Engine;
class Scene;

// A named thing in a scene with a transform and components. Created and owned by a Scene.
class Object {
public:
    Object(Scene& scene, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    // Physics layer, 0 to 31.
    int layer() const { return layer_; }
    void setLayer(int layer);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    Engine& engine() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs creation, enable and disable steps of the subtree at once, as the change requires.
    void setActive(bool active);
    // Queues this object and its children for destruction at the end of the frame.
    void destroy();
    bool destroyed() const { return destroyed_; }

    Object* parent() const;
    Object* findChild(std::string_view path) const;

    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        owned->template takeStepHooksOf<T>();
        T& ref = *owned;
        attachComponent(std::move(owned));
        return ref;
    }
    // The first component of type T (subclasses match), or nullptr.
    template <class T> T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    // The first component of type T for which match(T&) holds, or nullptr.
    template <class T, class Match> T* findComponent(Match&& match) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && match(*t))
                return t;
        return nullptr;
    }
    // Calls fn(T&) for each component of type T in order, listing nothing: for walks made
    // every frame.
    template <class T, class Fn> void forEachComponent(Fn&& fn) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                fn(*t);
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        return out;
    }
    // Depth first from this object; inactive objects only when asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return nullptr;
        if (auto* t = getComponent<T>())
            return t;
        for (Transform* c : transform_.children())
            if (auto* t = c->object().getComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // As getComponentsInChildren, appended to `out`, whose storage callers may reuse.
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_)
            return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        for (Transform* c : transform_.children())
            c->object().collectInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Engine side: lets a scene under construction attach components and objects silently.
    void attachComponent(std::unique_ptr<Component> component);
    // Engine side: counts up whenever any object anywhere gains a component or a new parent, so
    // what is worked out from the components of an object and its parents can be kept until then.
    static std::uint64_t layoutVersion() { return layoutVersion_.load(std::memory_order_relaxed); }

private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    void detachFromParent();
    void attachToParent();
    void hierarchyChanged();
    void refreshActive(bool parentActive);
    static void layoutChanged() { layoutVersion_.fetch_add(1, std::memory_order_relaxed); }
    // Engines run on several threads at once (the first scene starts on a worker).
    static inline std::atomic<std::uint64_t> layoutVersion_{0};

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace platform
