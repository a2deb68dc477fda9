/*
 * Owns the objects in a flat list, while roots_ and each transform's children give the tree that
 * look-ups and walks follow. Component lists for the frame are cached and rebuilt on demand after
 * markOrderDirty. Destruction has two stages: queueDestroy marks a subtree at once, and
 * flushDestroyed later runs its final steps and frees it.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"

namespace platform {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() = default;

Engine& Scene::engine() const {
    if (!engine_)
        throw Error("Scene '" + name_ + "' is not active in an engine");
    return *engine_;
}

Object& Scene::createObject(std::string name, Object* parent) {
    objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
    Object& o = *objects_.back();
    // Set before attachToParent, which reads it to choose between the parent's children and the
    // roots.
    o.transform_.parent_ = parent ? &parent->transform() : nullptr;
    o.attachToParent();
    // Set directly, as a new object has no components to create or enable; those attached later
    // start in attachComponent.
    if (live())
        o.activeInHierarchy_ = !parent || parent->activeInHierarchy_;
    return o;
}

// Depth first, parents before children, and the first match wins. An inactive object hides its
// whole subtree.
Object* Scene::find(std::string_view name) const {
    Object* found = nullptr;
    auto visit = [&](auto&& self, Transform* t) -> bool {
        Object& o = t->object();
        // Walking down from the roots, activeSelf along the way is what makes an object active;
        // objects later in the scene count during its activation, before their own turn.
        if (!o.activeSelf_)
            return false;
        if (o.name() == name) {
            found = &o;
            return true;
        }
        for (Transform* c : t->children())
            if (self(self, c))
                return true;
        return false;
    };
    for (Transform* r : roots_)
        if (visit(visit, r))
            break;
    return found;
}

// Unlike find, this also returns inactive objects. For "A/B/C" the root must be named "A" and
// "B/C" is looked up beneath it; when one root "A" lacks that path, the next root of that name is
// tried.
Object* Scene::findPath(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* r : roots_) {
        if (r->object().name() != head)
            continue;
        if (slash == std::string_view::npos)
            return &r->object();
        if (Transform* t = r->find(path.substr(slash + 1)))
            return &t->object();
    }
    return nullptr;
}

std::vector<Object*> Scene::allObjects() const {
    std::vector<Object*> out;
    out.reserve(objects_.size());
    auto visit = [&](auto&& self, Transform* t) -> void {
        out.push_back(&t->object());
        for (Transform* c : t->children())
            self(self, c);
    };
    for (Transform* r : roots_)
        visit(visit, r);
    return out;
}

// Lists a parent's components before its children's. Only the object's state is tested, so
// disabled components of active objects are listed too.
void Scene::collectOrder(Transform& t) {
    Object& o = t.object();
    if (!o.activeInHierarchy_)
        return;
    for (const auto& c : o.components_)
        order_.push_back(c.get());
    for (Transform* c : t.children())
        collectOrder(*c);
}

void Scene::refreshOrder() {
    if (!orderDirty_)
        return;
    // Room for every component, live or not, so activating pooled copies never grows it.
    std::size_t all = 0;
    for (const auto& o : objects_)
        all += o->components_.size();
    order_.reserve(all);
    order_.clear();
    for (Transform* r : roots_)
        collectOrder(*r);
    const Component::StepHook hooks[3] = {Component::kPhysicsStepHook, Component::kUpdateHook,
                                          Component::kPostRenderHook};
    // Slot numbers must match hookSlot, which maps a hook back to its list.
    for (std::size_t slot = 0; slot < 3; ++slot) {
        hooked_[slot].reserve(all);
        hooked_[slot].clear();
        for (Component* c : order_)
            if (c->hasStepHook(hooks[slot]))
                hooked_[slot].push_back(c);
    }
    orderDirty_ = false;
}

// The reference is to the cached list itself, whose contents change when a later call rebuilds it.
const std::vector<Component*>& Scene::componentOrder() {
    refreshOrder();
    return order_;
}

std::size_t Scene::hookSlot(Component::StepHook hook) {
    switch (hook) {
    case Component::kPhysicsStepHook:
        return 0;
    case Component::kUpdateHook:
        return 1;
    default:
        TAPSTOP_ASSERT(hook == Component::kPostRenderHook, "a frame walk for no single hook");
        return 2;
    }
}

const std::vector<Component*>& Scene::componentsWithHook(Component::StepHook hook) {
    refreshOrder();
    return hooked_[hookSlot(hook)];
}

void Scene::queueDestroy(Object& object) {
    auto mark = [](auto&& self, Object& o) -> void {
        // Marking the whole subtree now keeps refreshActive from activating any of it again and
        // makes a later destroy() on a child return early.
        o.destroyed_ = true;
        for (Transform* c : o.transform().children())
            self(self, c->object());
    };
    mark(mark, object);
    // Only the top object is queued; the flush reaches the rest through its children.
    pendingDestroy_.push_back(&object);
}

void Scene::flushDestroyed() {
    if (pendingDestroy_.empty())
        return;
    std::vector<Object*> queue;
    // Taken out first, so objects queued by steps that run below go into the emptied list and wait
    // for the next flush.
    queue.swap(pendingDestroy_);
    std::vector<Object*> doomed;
    for (Object* root : queue) {
        // Disable and destroy steps run children last, then the subtree is freed.
        auto visit = [&](auto&& self, Object& o) -> void {
            if (std::find(doomed.begin(), doomed.end(), &o) != doomed.end())
                return;
            for (const auto& c : o.components_)
                if (c->live_ && engine_)
                    engine_->callDisable(*c);
            if (engine_)
                engine_->stopRoutines(o);
            // Cleared between the disable and destroy steps, so destroy steps already see the
            // object as inactive.
            o.activeInHierarchy_ = false;
            for (const auto& c : o.components_)
                if (engine_)
                    engine_->callDestroy(*c);
            doomed.push_back(&o);
            for (Transform* c : o.transform().children())
                self(self, c->object());
        };
        // Queued objects can overlap. If a child was queued before its parent, the child is
        // handled and detached first, and the parent's walk no longer meets it.
        if (std::find(doomed.begin(), doomed.end(), root) != doomed.end())
            continue;
        visit(visit, *root);
        // Needs the old parent_ to find the right list, so parent_ is cleared afterwards.
        // Descendants stay linked, as they are freed together with this object.
        root->detachFromParent();
        root->transform_.parent_ = nullptr;
    }
    // The engine is told while all doomed objects still exist; they are freed just below.
    for (Object* o : doomed)
        if (engine_)
            engine_->objectDestroyed(*o);
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&](const std::unique_ptr<Object>& o) {
                                      return std::find(doomed.begin(), doomed.end(), o.get()) !=
                                             doomed.end();
                                  }),
                   objects_.end());
    // The cached lists may still point to freed components, so they must be rebuilt before the
    // next walk.
    markOrderDirty();
}

} // namespace platform
