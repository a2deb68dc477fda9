#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Ray.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class CapsuleCollider;
}

namespace Vehicle {
class Engine;
}

// Tap control on a child of a vehicle: a touch that begins on this vehicle's tap capsule, the
// nearest layer-5 collider under the finger, toggles the vehicle between running and stopped.
class StopAndStart : public platform::Component {
public:
    // The physics layer of the tap capsules.
    static constexpr std::uint32_t kTapLayerMask = 1u << 5;

    Vehicle::Engine* engine = nullptr;
    platform::CapsuleCollider* collider = nullptr;
    platform::RaycastHit hit;
    platform::Ray ray;
    platform::CapsuleCollider* CapsuleColliderClick = nullptr;

    static void describe(platform::FieldTable<StopAndStart>& t);

    void onCreate() override;
    void onUpdate() override;

private:
    // The tap test for one screen point: pixel x and y, z unused.
    void CheckRaycast(glm::vec3 pos);
};
