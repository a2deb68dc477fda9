/*
 * Turns a vehicle's change to the status Crash into one spawn from every effect pool. onCreate
 * builds the pools and finds the game controller. Each onUpdate first brings the watch list up to
 * date with the controller's pools, then compares each engine's status with the one remembered
 * from the last look. Only the change counts, so a wreck that stays a wreck spawns nothing more.
 */
#include "presentation/CrashEffects.h"

#include "game/GameController.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/FieldCodec.h"
#include "vehicles/Engine.h"

void CrashEffects::describe(platform::FieldTable<CrashEffects>& t) {
    t.field("Effects", &CrashEffects::Effects)
        .field("PoolSize", &CrashEffects::PoolSize)
        .field("Lift", &CrashEffects::Lift);
}

CrashEffects::CrashEffects() = default;
CrashEffects::~CrashEffects() = default;

void CrashEffects::onCreate() {
    if (platform::Object* o = scene().find("GameController"))
        gameController_ = o->getComponent<GameController>();
    for (std::size_t i = 0; i < Effects.size(); ++i) {
        if (!Effects[i])
            throw platform::Error("CrashEffects on '" + object().name() + "': effect " +
                                  std::to_string(i) + " names no template");
        pools_.push_back(std::make_unique<platform::ObjectPool>(engine(), Effects[i],
                                                                Effects[i]->name, PoolSize));
    }
    if (!gameController_)
        throw platform::Error("GameController component is missing");
}

void CrashEffects::watchNewVehicles() {
    int copies = 0;
    for (const PoolObject& p : gameController_->pools())
        copies += p.pool ? p.pool->size() : 0;
    // The total number of copies is the sign that a pool has grown: going from 12 to 13 rebuilds
    // the list, an equal total leaves it alone.
    if (copies == copiesSeen_)
        return;
    copiesSeen_ = copies;
    watched_.clear();
    for (const PoolObject& p : gameController_->pools())
        if (p.pool)
            for (platform::Object* copy : p.pool->copies())
                if (auto* e = copy->getComponent<Vehicle::Engine>())
                    watched_.push_back({e, e->status});
}

void CrashEffects::onUpdate() {
    if (!gameController_)
        return;
    watchNewVehicles();
    for (Watched& w : watched_) {
        const VehicleStatus now = w.engine->status;
        if (now == VehicleStatus::Crash && w.last != VehicleStatus::Crash) {
            const glm::vec3 at = w.engine->transform().position() + glm::vec3(0.0f, Lift, 0.0f);
            // In glm the first component is w, so this quaternion means no rotation.
            for (auto& pool : pools_)
                pool->spawn(at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
        // Stored for every status, so a vehicle that leaves Crash and crashes again later gets its
        // effects again.
        w.last = now;
    }
}
