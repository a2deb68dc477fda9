#pragma once

#include <memory>
#include <string>

#include "platform/pool/ObjectPool.h"

// One vehicle pool of the game controller, named after its carOnLevel entry.
struct PoolObject {
    std::unique_ptr<platform::ObjectPool> pool;
    std::string name;
};
