/*
 * Times and places vehicles at one spawn point: a countdown of sleepOnStart first, then a timer
 * whose length is drawn anew at each spawn. onStart covers a point with no initial sleep and
 * onUpdate covers the rest, both through spawn(). A sleepOnStart of exactly 0 is the state that
 * means awake, and the timer advances only in that state.
 */
#include "levels/StartPosition.h"

#include "common/GameEvents.h"
#include "game/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/FieldCodec.h"

void StartPosition::describe(platform::FieldTable<StartPosition>& t) {
    t.field("gameContoller", &StartPosition::gameContoller)
        .field("reSpawnFrom", &StartPosition::reSpawnFrom)
        .field("reSpawnTo", &StartPosition::reSpawnTo)
        .field("sleepOnStart", &StartPosition::sleepOnStart);
}

void StartPosition::onCreate() {
    start_ = object().findChild("Start");
    end_ = object().findChild("End");
    if (!start_ || !end_)
        throw platform::Error("Missing start or end gameobject in StartPosition gameobject.");
    start_->transform().lookAt(end_->transform().position());
    if (!gameContoller)
        platform::Log::error("StartPosition '" + object().name() +
                             "' has no gameContoller; it spawns nothing");
}

void StartPosition::onStart() {
    if (sleepOnStart == 0.0f)
        spawn();
}

void StartPosition::onUpdate() {
    const float dt = engine().time().deltaTime();
    // Tested before dt is added, so with reSpawn at 4 the spawn comes in the frame after time
    // reaches 4; the excess is dropped, not carried over.
    if (time >= reSpawn && sleepOnStart == 0.0f) {
        time = 0.0f;
        spawn();
    }
    if (sleepOnStart > 0.0f)
        sleepOnStart -= dt;
    // Falling below zero ends the sleep here. A countdown that lands exactly on 0 skips this
    // block, and the timer above spawns in the next frame, as reSpawn is still 0.
    if (sleepOnStart < 0.0f) {
        sleepOnStart = 0.0f;
        spawn();
    }
    if (sleepOnStart == 0.0f)
        time += dt;
}

void StartPosition::spawn() {
    // Drawn before the early returns, so a try that finds no pool or vehicle also waits a new
    // interval.
    reSpawn = engine().random().range(reSpawnFrom, reSpawnTo);
    lastSpawned_ = nullptr;
    // A spawn point whose creation failed stays idle.
    if (!start_ || !end_ || !gameContoller)
        return;
    platform::ObjectPool* pool = gameContoller->getRandomPool();
    if (!pool)
        return;
    const platform::Transform& at = start_->transform();
    lastSpawned_ = pool->spawn(at.position(), at.rotation());
    if (!lastSpawned_)
        return;
    lastSpawned_->setActive(true);
    if (GameEvents::listening(engine()))
        GameEvents::emit(engine(), "spawn",
                         {{"id", GameEvents::objectId(engine(), lastSpawned_)},
                          {"pool", pool->name()},
                          {"lane", -1}});
}
