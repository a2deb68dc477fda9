#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "common/PositionStruct.h"
#include "common/VehicleStatus.h"
#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

class GameController;

namespace platform {
class MeshRenderer;
class Object;
class RigidBody;
struct AudioClip;
} // namespace platform

namespace Vehicle {

// The behaviour of every road vehicle: drives straight along the lane it was placed on, holds
// its status, scores once at the lane's scoring point, returns to its pool past the lane's end,
// and turns a contact with another vehicle into a crash that ends the run.
class Engine : public platform::Component {
public:
    bool engineRunStatus = false;
    float enginePower = 50.0f;
    // World units per second; 15 from each enable, then the game controller's override if set.
    float maxSpeed = 40.0f;
    // Taps never toggle this vehicle (emergency vehicles).
    bool unstoppable = false;
    VehicleStatus status = VehicleStatus::Running;
    platform::RigidBody* rb = nullptr;
    platform::MeshRenderer* mr = nullptr;
    platform::Object* smokeEffect = nullptr;
    // The lane; written by the spawner right after the pool has enabled the vehicle.
    PositionStruct position;
    GameController* gameController = nullptr;
    platform::Object* Light = nullptr;
    // Orientation when last enabled, imposed again at every physics step while running.
    glm::quat StartRotation{0.0f, 0.0f, 0.0f, 0.0f};
    // Set once the vehicle has scored on its current trip.
    bool addScore = false;

    static void describe(platform::FieldTable<Engine>& t);

    void SetPosition(PositionStruct pos);
    // The player's toggle between Running and Stop; ignored in demo runs and after game over.
    void StartOrStop();
    // Stops a running vehicle with the braking sound, whatever the run's state.
    void Stop();
    // Runs once when the vehicle crashes; emergency vehicles stop their siren here.
    virtual void crashTrigger() {}

    void onCreate() override;
    void onUpdate() override;
    void onPhysicsStep() override;
    void onCollisionEnter(const platform::Collision& collision) override;
    void onEnable() override;

protected:
    // The physics-step work by status; skipped while the game is paused.
    void engineCore();

private:
    void setStatus(VehicleStatus next);
    void emitStatus() const;
    void lockMovementByHeading();
    void playOnce(const platform::AudioClip* clip);
};

} // namespace Vehicle
