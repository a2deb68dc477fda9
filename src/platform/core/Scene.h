#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

class Component;
class Engine;
class Object;
class Transform;

// The objects of one scene, in scene order (roots in order, each depth first). Objects made
// before the scene is live get no lifecycle calls; the engine makes the scene live on activation.
class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Index in the scene registry, or -1.
    int buildIndex() const { return buildIndex_; }
    void setBuildIndex(int index) { buildIndex_ = index; }
    bool live() const { return engine_ != nullptr; }
    Engine& engine() const;
    Engine* enginePtr() const { return engine_; }

    // New object, active, as the last child of parent (or the last root). On a live scene a
    // component added to an object active in the hierarchy runs its creation and enable steps at
    // once.
    Object& createObject(std::string name, Object* parent = nullptr);

    const std::vector<Transform*>& roots() const { return roots_; }
    // The first active object with this exact name, in scene order, or nullptr.
    Object* find(std::string_view name) const;
    // An object by path from the roots ("GUI/PauseBtn"), active or not, or nullptr.
    Object* findPath(std::string_view path) const;
    // Every object of the scene in scene order.
    std::vector<Object*> allObjects() const;
    // The first object in scene order for which match(Object&) holds, or nullptr. Walks the tree
    // without listing it, for looks made every frame; match must leave the tree as it is.
    template <class Match> Object* findObject(Match&& match) const {
        for (Transform* r : roots_)
            if (Object* o = findBelow(*r, match))
                return o;
        return nullptr;
    }
    std::size_t objectCount() const { return objects_.size(); }

    // Live components in scene order, rebuilt lazily after structural changes.
    const std::vector<Component*>& componentOrder();
    // The same, only those whose type overrides the step hook, so a frame walk reads no others.
    const std::vector<Component*>& componentsWithHook(Component::StepHook hook);
    void markOrderDirty() { orderDirty_ = true; }

    // Engine side.
    void attachEngine(Engine* engine) { engine_ = engine; }
    void queueDestroy(Object& object);
    void flushDestroyed();

private:
    friend class Object;
    friend class Transform;
    template <class Match> static Object* findBelow(Transform& t, Match& match) {
        if (match(t.object()))
            return &t.object();
        for (Transform* c : t.children())
            if (Object* o = findBelow(*c, match))
                return o;
        return nullptr;
    }
    void collectOrder(Transform& t);
    void refreshOrder();
    static std::size_t hookSlot(Component::StepHook hook);

    std::string name_;
    int buildIndex_ = -1;
    Engine* engine_ = nullptr;
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Transform*> roots_;
    std::vector<Object*> pendingDestroy_;
    std::vector<Component*> order_;
    // order_ filtered by each step hook, in the order of Component::StepHook's bits.
    std::vector<Component*> hooked_[3];
    bool orderDirty_ = true;
};

} // namespace platform
