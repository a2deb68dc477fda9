#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class Object;
}

class GameController;

// A spawn point with children "Start" and "End": hands out a vehicle from a random pool at
// "Start", facing "End", first after sleepOnStart seconds and then every reSpawnFrom..reSpawnTo
// seconds of game time. It neither tests the start area nor writes a lane into the vehicle.
class StartPosition : public platform::Behaviour {
public:
    GameController* gameContoller = nullptr;
    float reSpawnFrom = 4.0f;
    float reSpawnTo = 4.0f;
    float sleepOnStart = 0.0f;

    static void describe(platform::FieldTable<StartPosition>& t);

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    // The vehicle handed out last, or nullptr.
    platform::Object* lastSpawned() const { return lastSpawned_; }

private:
    void spawn();

    float time = 0.0f;
    platform::Object* start_ = nullptr;
    platform::Object* end_ = nullptr;
    platform::Object* lastSpawned_ = nullptr;
    float reSpawn = 0.0f;
};
