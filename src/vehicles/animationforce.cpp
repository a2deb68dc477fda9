/*
 * Pushes a rigid body along a fixed world axis once a delay has passed, until a vehicle hits it.
 * The delay runs down in frame updates, while the push is applied in physics steps.
 */
#include "vehicles/animationforce.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/FieldCodec.h"

void animationforce::describe(platform::FieldTable<animationforce>& t) {
    using A = animationforce;
    t.field("previousPosition", &A::previousPosition)
        .field("crash", &A::crash)
        .field("power", &A::power)
        .field("wait", &A::wait)
        .field("stopAfterCrash", &A::stopAfterCrash)
        .field("direction", &A::direction);
}

// These are world axes, so the object's own rotation does not turn the push.
glm::vec3 animationforce::worldDirection(Direction direction) {
    switch (direction) {
    case Direction::Forward:
        return {0.0f, 0.0f, 1.0f};
    case Direction::Back:
        return {0.0f, 0.0f, -1.0f};
    case Direction::Left:
        return {-1.0f, 0.0f, 0.0f};
    case Direction::Right:
        return {1.0f, 0.0f, 0.0f};
    }
    return glm::vec3(0.0f);
}

void animationforce::onCreate() {
    rb = object().getComponent<platform::RigidBody>();
    // Worked out once; changing direction later has no effect on the push.
    directionVector = worldDirection(direction);
}

void animationforce::onUpdate() {
    if (wait > 0.0f)
        wait -= engine().time().deltaTime();
}

void animationforce::onPhysicsStep() {
    // The wait must fall below 0. A wait that starts at exactly 0 is never counted down, so no
    // push comes; a negative one pushes from the first step.
    if (crash || !(wait < 0.0f) || !rb)
        return;
    // power is both the force and the speed limit: with 10, a body at speed 9 is pushed with 10
    // and one at 10 is not.
    if (glm::length(rb->velocity()) < power)
        rb->addForce(directionVector * power);
}

void animationforce::onCollisionEnter(const platform::Collision& collision) {
    if (collision.collider && collision.collider->object().compareTag("Vehicle") && stopAfterCrash)
        crash = true;
}
