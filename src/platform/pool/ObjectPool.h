#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Prefab.h"

namespace platform {

class Engine;
class Object;

// Copies of one template, made up front as inactive children of a holder object named after the
// pool. A copy handed out is placed and activated; a copy that is deactivated returns to the
// holder at the world origin at the end of that frame and is free again.
class ObjectPool {
public:
    // Makes the holder as a scene root and `size` inactive copies. The pool must not outlive the
    // scene it was made in.
    ObjectPool(Engine& engine, PrefabRef prefab, std::string name, int size,
               bool autoResize = true);
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    const std::string& name() const { return name_; }
    Object& holder() const { return *holder_; }
    // A free copy at the position and rotation, activated (its creation and enable steps run
    // inside this call). With no free copy: one more is made when auto-resize is on, else nullptr.
    Object* spawn(const glm::vec3& position, const glm::quat& rotation);
    int size() const { return static_cast<int>(copies_.size()); }
    int activeCount() const;
    const std::vector<Object*>& copies() const { return copies_; }

private:
    Object& makeCopy();
    Engine& engine_;
    PrefabRef prefab_;
    std::string name_;
    bool autoResize_;
    Object* holder_;
    std::vector<Object*> copies_;
};

} // namespace platform
