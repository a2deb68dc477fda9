#pragma once

#include "platform/core/Component.h"

namespace platform {

class Object;

// Base of behaviours on pooled copies that hand themselves back to their pool.
class PoolMember : public Component {
public:
    // The holder object of the pool that made this copy, or nullptr outside a pool.
    Object* pool() const;
    // Puts the object back under its pool's holder and deactivates it (its disable steps run
    // inside this call). Outside a pool the object is only deactivated.
    void returnToPool();
};

} // namespace platform
