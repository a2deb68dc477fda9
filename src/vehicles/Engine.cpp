/*
 * Drives a vehicle along its lane and moves it through Running, Stop, Crash and Finish. Taps and
 * the front sensor change the status through StartOrStop and Stop, collisions set Crash, and
 * engineCore acts on the status in each physics step and detects the score point and the end of
 * the route. setStatus reports each change. Enabling the object begins a trip, so its rotation
 * must be set beforehand, and finishing disables it again.
 */
#include "vehicles/Engine.h"

#include "common/GameEvents.h"
#include "game/GameController.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/FieldCodec.h"

namespace Vehicle {

namespace {
constexpr float kEnableSpeedLimit = 15.0f;
constexpr float kStandardGravity = -9.81f;
constexpr float kForceScale = 50.0f;
constexpr float kExplosionRadius = 1.0f;
constexpr float kExplosionUpwardModifier = 3.0f;

bool within(float v, float lo, float hi) {
    return v >= lo && v <= hi;
}
} // namespace

void Engine::describe(platform::FieldTable<Engine>& t) {
    t.field("engineRunStatus", &Engine::engineRunStatus)
        .field("enginePower", &Engine::enginePower)
        .field("maxSpeed", &Engine::maxSpeed)
        .field("unstoppable", &Engine::unstoppable)
        .field("status", &Engine::status)
        .field("position", &Engine::position)
        .method("StartOrStop", &Engine::StartOrStop)
        .method("Stop", &Engine::Stop);
}

void Engine::SetPosition(PositionStruct pos) {
    position = pos;
}

// Toggles between Stop and Running; a crashed or finished vehicle ignores it, as does every
// vehicle in a demo or after game over.
void Engine::StartOrStop() {
    if (!gameController || gameController->demo || gameController->getGameOverFlag())
        return;
    if (status == VehicleStatus::Stop) {
        setStatus(VehicleStatus::Running);
    } else if (status == VehicleStatus::Running) {
        playOnce(gameController->brakingFx);
        setStatus(VehicleStatus::Stop);
    }
}

// Unlike StartOrStop this can never set a vehicle moving, so repeated calls are harmless and the
// braking sound plays once per stop.
void Engine::Stop() {
    if (status != VehicleStatus::Running)
        return;
    if (gameController)
        playOnce(gameController->brakingFx);
    setStatus(VehicleStatus::Stop);
}

void Engine::onCreate() {
    rb = object().getComponent<platform::RigidBody>();
    mr = object().getComponent<platform::MeshRenderer>();
    smokeEffect = object().findChild("Smoke");
    platform::Object* controller = scene().find("GameController");
    gameController = controller ? controller->getComponent<GameController>() : nullptr;
    if (!gameController)
        throw platform::Error("GameController component is missing");
    Light = object().findChild("Farovi na kolima");
}

void Engine::onEnable() {
    if (Light && gameController && gameController->Night)
        Light->setActive(true);
    // The limit is put back on every hand-out; a positive SpeedLimit from the game controller
    // replaces it in onUpdate.
    maxSpeed = kEnableSpeedLimit;
    // engineCore turns the body back to this rotation in every running step, so a vehicle enabled
    // with the wrong heading keeps it for the whole trip.
    StartRotation = transform().rotation();
    if (smokeEffect)
        smokeEffect->setActive(false);
    status = VehicleStatus::Running;
    // Each hand-out starts a new trip, so the trace sees Running even when the status was already.
    emitStatus();
    lockMovementByHeading();
}

// Freezes the sideways axis so bumps cannot push the vehicle out of its lane. Headings near 0 or
// 180 degrees travel along Z and lock X; those near 90 or 270 travel along X and lock Z. Each
// range reaches 10 degrees either way, so 85 locks Z, while 45 matches neither and leaves the
// constraints as they were.
void Engine::lockMovementByHeading() {
    if (!rb)
        return;
    const float yaw = transform().yaw();
    using platform::Freeze;
    // Headings near 0 wrap round, so 355 and 5 need two open-ended tests instead of one range.
    if (yaw <= 10.0f || yaw >= 350.0f || within(yaw, 170.0f, 190.0f))
        rb->setConstraints(Freeze::PositionX | Freeze::RotationY);
    if (within(yaw, 80.0f, 100.0f) || within(yaw, 260.0f, 280.0f))
        rb->setConstraints(Freeze::PositionZ | Freeze::RotationY);
}

void Engine::onUpdate() {
    if (gameController && gameController->CarSettingsOverwrite.SpeedLimit > 0.0f)
        maxSpeed = gameController->CarSettingsOverwrite.SpeedLimit;
}

void Engine::onPhysicsStep() {
    // Returning here while paused also keeps engineCore free to use the controller without testing
    // it.
    if (!gameController || gameController->pause)
        return;
    engineCore();
}

void Engine::engineCore() {
    switch (status) {
    case VehicleStatus::Running: {
        const glm::vec3 forward = transform().forward();
        if (rb) {
            // Above the limit the push just ceases; nothing brakes the vehicle here.
            if (glm::length(rb->velocity()) <= maxSpeed) {
                // Scales the push with the scene's gravity: -9.81 gives 1, and -19.62 gives 2,
                // twice the force.
                const float gravityFactor = engine().physics().gravity().y / kStandardGravity;
                rb->addForce(forward * enginePower * kForceScale * gravityFactor *
                             engine().time().fixedDeltaTime());
            }
            // About the centre of mass: about the origin, at ground level, a slightly rolled
            // vehicle would be moved sideways out of its lane.
            rb->setRotationAboutCentreOfMass(StartRotation);
        }
        const glm::vec3 p = transform().position();
        // The product turns negative once the point lies behind the vehicle: heading along +Z at z
        // 12 with the point at z 10 gives -2. addScore then keeps later steps from paying the 100
        // points again.
        if (glm::dot(forward, position.getPointOfScore() - p) < 0.0f && !addScore) {
            addScore = true;
            if (!gameController->demo)
                gameController->updateScore(100);
        }
        // The Finish branch runs in the next physics step, since this switch has already chosen
        // its case.
        if (glm::dot(forward, position.End - p) < 0.0f)
            setStatus(VehicleStatus::Finish);
        break;
    }
    case VehicleStatus::Stop:
        // Repeated each step, so a vehicle pushed while it waits does not roll away.
        if (rb)
            rb->setVelocity(glm::vec3(0.0f));
        break;
    case VehicleStatus::Crash:
        if (Light)
            Light->setActive(false);
        break;
    case VehicleStatus::Finish:
        // Motion and rotation are cleared before the object goes inactive, so that the next trip
        // does not inherit them.
        if (rb) {
            rb->setVelocity(glm::vec3(0.0f));
            rb->setAngularVelocity(glm::vec3(0.0f));
            rb->setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
        // Lets the next trip of this reused vehicle score again.
        addScore = false;
        object().setActive(false);
        break;
    }
}

void Engine::onCollisionEnter(const platform::Collision& collision) {
    if (!collision.collider || !collision.collider->object().compareTag("Vehicle"))
        return;
    // Sound, blast, crashTrigger and game over belong to the first hit; later hits on a wreck skip
    // them.
    if (status != VehicleStatus::Crash) {
        // The lane lock must go, or the wreck could not be thrown sideways or spin.
        if (rb)
            rb->setConstraints(platform::Freeze::None);
        if (gameController) {
            const float force = gameController->CarSettingsOverwrite.CollisionForce;
            platform::RigidBody* other = collision.rigidBody;
            // The blast pushes the other body, not this one, and needs a contact point as its
            // centre.
            if (force > 0.0f && other && !collision.contacts.empty())
                other->addExplosionForce(force, collision.contacts.front().point, kExplosionRadius,
                                         kExplosionUpwardModifier);
            playOnce(gameController->crashFx);
        }
        // The hook for derived vehicles, called while the status is still the one before the
        // crash.
        crashTrigger();
        if (gameController && !gameController->demo)
            gameController->gameOver();
    }
    setStatus(VehicleStatus::Crash);
    if (smokeEffect)
        smokeEffect->setActive(true);
}

// Setting the same status again does nothing, so listeners get one event per change.
void Engine::setStatus(VehicleStatus next) {
    if (status == next)
        return;
    status = next;
    emitStatus();
}

void Engine::emitStatus() const {
    if (!GameEvents::listening(engine()))
        return;
    GameEvents::emit(
        engine(), "status",
        {{"id", GameEvents::objectId(engine(), &object())}, {"status", vehicleStatusName(status)}});
}

void Engine::playOnce(const platform::AudioClip* clip) {
    if (clip)
        engine().sound().playSound(clip, 1.0f, false, nullptr);
}

} // namespace Vehicle
