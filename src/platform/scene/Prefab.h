#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

// A template: the parsed description of an object tree, placed in scenes and copied by pools.
struct Prefab {
    std::string name;
    std::string file;
    nlohmann::json root;
};

using PrefabRef = std::shared_ptr<const Prefab>;

} // namespace platform
