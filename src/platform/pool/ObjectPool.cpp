/*
 * Reuses objects by switching them on and off instead of creating and destroying them. The
 * constructor fills the pool through makeCopy(), and spawn() takes the first inactive copy or
 * makes another. No list of free copies is kept: a copy's own active flag decides, so deactivating
 * it is what gives it back.
 */
#include "platform/pool/ObjectPool.h"

#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/pool/PooledCopy.h"
#include "platform/scene/SceneManager.h"

namespace platform {

void PooledCopy::onDisable() {
    // The hierarchy must not change while an activation change runs, so a copy moved elsewhere
    // is put back under the holder when it is next handed out.
    Transform& t = transform();
    if (holder_ && t.parent() == &holder_->transform()) {
        t.setLocalPosition(glm::vec3(0.0f));
        t.setLocalRotation(glm::quat(1, 0, 0, 0));
    }
}

ObjectPool::ObjectPool(Engine& engine, PrefabRef prefab, std::string name, int size,
                       bool autoResize)
    : engine_(engine), prefab_(std::move(prefab)), name_(std::move(name)), autoResize_(autoResize) {
    // Checked before the holder is created, so a failed pool leaves no empty object in the scene.
    if (!prefab_)
        throw Error("Pool '" + name_ + "' has no template to copy");
    holder_ = &engine_.scene().createObject(name_);
    copies_.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        makeCopy();
}

Object& ObjectPool::makeCopy() {
    Object& copy = engine_.scenes().instantiate(*prefab_, holder_, false);
    copy.addComponent<PooledCopy>(holder_);
    engine_.physics().prepare(copy);
    engine_.callLoad(copy);
    copies_.push_back(&copy);
    return copy;
}

int ObjectPool::activeCount() const {
    int n = 0;
    for (Object* o : copies_)
        n += o->activeSelf() ? 1 : 0;
    return n;
}

Object* ObjectPool::spawn(const glm::vec3& position, const glm::quat& rotation) {
    Object* free = nullptr;
    // Destroyed copies stay in the list and must be skipped; they still count in size().
    for (Object* o : copies_)
        if (!o->activeSelf() && !o->destroyed()) {
            free = o;
            break;
        }
    if (!free) {
        if (!autoResize_)
            return nullptr;
        free = &makeCopy();
    }
    if (free->transform().parent() != &holder_->transform())
        free->transform().setParent(&holder_->transform(), false);
    // Placed before activation so that enable steps see the final pose, not the one left from the
    // last use.
    free->transform().setPositionAndRotation(position, rotation);
    free->setActive(true);
    return free;
}

} // namespace platform
