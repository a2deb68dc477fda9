/*
 * Keeps each object's effective active state in step with its own flag, its parents and its scene,
 * and turns changes of that state into component hooks. A call to setActive passes through
 * hierarchyChanged to refreshActive, which works down the subtree. Hooks may call back into the
 * same objects, so the new state is stored before they run and loops go by index. While the scene
 * is not live, no hooks run from here.
 */
#include "platform/core/Object.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Scene.h"

namespace platform {

Object::Object(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

Engine& Object::engine() const {
    return scene_->engine();
}

void Object::setLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw Error("Layer " + std::to_string(layer) + " of object '" + name_ +
                    "' is outside 0 to 31");
    layer_ = layer;
}

Object* Object::parent() const {
    return transform_.parent() ? &transform_.parent()->object() : nullptr;
}

Object* Object::findChild(std::string_view path) const {
    Transform* t = transform_.find(path);
    return t ? &t->object() : nullptr;
}

void Object::setActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    // activeSelf_ alone keeps the wish until a refresh in a live scene reads it.
    if (!scene_->live()) {
        activeInHierarchy_ = false;
        return;
    }
    hierarchyChanged();
}

void Object::refreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !destroyed_ && scene_->live();
    if (now == activeInHierarchy_)
        return;
    // Set before the hooks, so a setActive made inside one compares against the new state.
    activeInHierarchy_ = now;
    scene_->markOrderDirty();
    Engine& e = scene_->engine();
    if (now) {
        for (std::size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
            Component& c = *components_[i];
            if (!c.created_)
                e.callCreate(c);
            // Asked again because callCreate may have disabled the component or deactivated the
            // object.
            if (c.enabled_ && !c.live_ && activeInHierarchy_)
                e.callEnable(c);
        }
    } else {
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (components_[i]->live_)
                e.callDisable(*components_[i]);
        e.stopRoutines(*this);
    }
    // Children follow the state this object ended up in (a hook may have changed it).
    const bool mine = activeInHierarchy_;
    const std::vector<Transform*>& children = transform_.children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        // The reset below to the largest size_t wraps to 0 at the next ++i.
        const std::size_t count = children.size();
        children[i]->object().refreshActive(mine);
        // A hook moved children in or out: go over them again (refreshing twice changes nothing).
        if (children.size() != count)
            i = static_cast<std::size_t>(-1);
    }
}

void Object::destroy() {
    if (destroyed_)
        return;
    scene_->queueDestroy(*this);
}

void Object::attachComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    layoutChanged();
    scene_->markOrderDirty();
    // Otherwise the hooks wait for refreshActive, which runs them when the object becomes active.
    if (scene_->live() && activeInHierarchy_) {
        Engine& e = scene_->engine();
        e.callCreate(c);
        if (c.enabled_ && activeInHierarchy_)
            e.callEnable(c);
    }
}

// Picks the list by the current parent_, so it must run before parent_ changes, and attachToParent
// after.
void Object::detachFromParent() {
    auto& list = transform_.parent_ ? transform_.parent_->children_ : scene_->roots_;
    list.erase(std::remove(list.begin(), list.end(), &transform_), list.end());
    scene_->markOrderDirty();
}

void Object::attachToParent() {
    auto& list = transform_.parent_ ? transform_.parent_->children_ : scene_->roots_;
    list.push_back(&transform_);
    layoutChanged();
    scene_->markOrderDirty();
}

void Object::hierarchyChanged() {
    if (!scene_->live())
        return;
    // A root has no parent to hold it back, so it counts as having an active one.
    const Object* p = parent();
    refreshActive(p ? p->activeInHierarchy_ : true);
}

} // namespace platform
