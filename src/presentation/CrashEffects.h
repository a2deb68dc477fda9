#pragma once

#include <memory>
#include <vector>

#include "common/VehicleStatus.h"
#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"
#include "platform/scene/Prefab.h"

namespace platform {
class ObjectPool;
}
namespace Vehicle {
class Engine;
}
class GameController;

// Puts pooled effects where vehicles crash: one copy of each effect template at every vehicle
// that has just turned into a wreck. The copies return to their pools by themselves
// (TimedDisable, ParticleSystemDisable). Place it after the object "GameController", whose
// vehicle pools it watches.
class CrashEffects : public platform::Behaviour {
public:
    // Effect templates, one pool each.
    std::vector<platform::PrefabRef> Effects;
    // Copies made up front per effect; a pool grows when a pile-up needs more.
    int PoolSize = 4;
    // Height above the wreck's origin at which the effects start.
    float Lift = 1.0f;

    static void describe(platform::FieldTable<CrashEffects>& t);

    CrashEffects();
    ~CrashEffects() override;

    void onCreate() override;
    void onUpdate() override;

    const std::vector<std::unique_ptr<platform::ObjectPool>>& pools() const { return pools_; }

private:
    struct Watched {
        Vehicle::Engine* engine;
        VehicleStatus last;
    };
    // Takes in vehicles that the game controller's pools have made since the last frame.
    void watchNewVehicles();

    GameController* gameController_ = nullptr;
    std::vector<std::unique_ptr<platform::ObjectPool>> pools_;
    std::vector<Watched> watched_;
    int copiesSeen_ = 0;
};
