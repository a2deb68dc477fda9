#include "platform/pool/PoolMember.h"

#include "platform/core/Object.h"
#include "platform/pool/PooledCopy.h"

namespace platform {

Object* PoolMember::pool() const {
    const PooledCopy* copy = object().getComponent<PooledCopy>();
    return copy ? copy->holder() : nullptr;
}

void PoolMember::returnToPool() {
    Transform& t = transform();
    // Reparented before it is deactivated: the hierarchy must not change during the disable steps.
    if (Object* holder = pool(); holder && t.parent() != &holder->transform())
        t.setParent(&holder->transform(), false);
    object().setActive(false);
}

} // namespace platform
