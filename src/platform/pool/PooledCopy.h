#pragma once

#include "platform/core/Component.h"

namespace platform {

// Added by a pool to each copy: when the copy is deactivated it waits at the world origin under
// its holder until it is handed out again.
class PooledCopy : public Component {
public:
    explicit PooledCopy(Object* holder = nullptr) : holder_(holder) {}
    // The holder object of the pool that made this copy.
    Object* holder() const { return holder_; }
    void onDisable() override;

private:
    Object* holder_;
};

} // namespace platform
