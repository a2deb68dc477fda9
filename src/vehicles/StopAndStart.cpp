#include "vehicles/StopAndStart.h"

#include <limits>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/widgets/Canvas.h"
#include "vehicles/Engine.h"

// Nothing to set from data: the vehicle and the tap capsule are found at creation.
void StopAndStart::describe(platform::FieldTable<StopAndStart>& t) {
    (void)t;
}

void StopAndStart::onCreate() {
    platform::Object* parent = object().parent();
    if (!parent)
        throw platform::Error("Parent object not found");
    engine = parent->getComponent<Vehicle::Engine>();
    CapsuleColliderClick = object().getComponent<platform::CapsuleCollider>();
}

void StopAndStart::onUpdate() {
    if (!engine || engine->status == VehicleStatus::Crash || engine->unstoppable)
        return;
    // The field `engine` hides Component::engine(), hence the qualified calls.
    for (const platform::Touch& touch : platform::Component::engine().input().touches())
        if (touch.phase == platform::TouchPhase::Began)
            CheckRaycast(glm::vec3(touch.position, 0.0f));
}

void StopAndStart::CheckRaycast(glm::vec3 pos) {
    const platform::Camera* camera = platform::Camera::main(scene());
    // A scene without a main camera has nothing to tap through.
    if (!camera)
        return;
    platform::Engine& loop = platform::Component::engine();
    ray = camera->screenPointToRay(glm::vec2(pos),
                                   glm::vec2(loop.screenWidth(), loop.screenHeight()));
    const std::optional<platform::RaycastHit> found =
        loop.physics().raycast(ray, std::numeric_limits<float>::infinity(), kTapLayerMask);
    hit = found.value_or(platform::RaycastHit{});
    // A touch on the interface (a dialog's button over the road) is the interface's alone; only
    // the vehicle the ray found asks.
    if (found && CapsuleColliderClick && hit.collider == CapsuleColliderClick &&
        !platform::Canvas::interfaceAt(scene(), glm::vec2(pos)))
        engine->StartOrStop();
}
