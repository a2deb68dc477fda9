/*
 * Adds flashing lights, a siren and a share in the level's vehicle count to the common vehicle
 * behaviour. Enabling starts the looping siren and raises the count; a crash or disabling lowers
 * the count and fades the siren out. The siren is held by id between calls, so stopSiren can run
 * after both a crash and the disabling that follows.
 */
#include "vehicles/Ambulance.h"

#include "common/GameEvents.h"
#include "game/GameController.h"
#include "levels/LevelController.h"
#include "platform/audio/AudioHandle.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/scene/FieldCodec.h"

namespace Vehicle {

void Ambulance::describe(platform::FieldTable<Ambulance>& t) {
    platform::FieldTable<Engine> base;
    Engine::describe(base);
    t.inherit(base);
    t.field("LightSwitch", &Ambulance::LightSwitch).field("activeLight", &Ambulance::activeLight);
}

void Ambulance::onCreate() {
    Engine::onCreate();
    Light1 = object().findChild("Light_1");
    // The second light is looked up only when the first exists, so a vehicle without "Light_1"
    // never switches "Light_2".
    Light2 = Light1 ? object().findChild("Light_2") : nullptr;
    time = LightSwitch;
}

void Ambulance::onEnable() {
    Engine::onEnable();
    if (!gameController)
        return;
    platform::SoundManager& sound = engine().sound();
    sirenFxAudio =
        sound.playSound(gameController->sirenFx, gameController->soundVolume, true, &object());
    // The handle is tested because the sound manager may have none for this id; the vehicle then
    // drives on without siren settings.
    if (platform::AudioHandle* siren = sound.getAudio(sirenFxAudio)) {
        siren->set3DMinDistance(kSirenMinDistance);
        siren->set3DMaxDistance(kSirenMaxDistance);
        siren->audioSource().spatialBlend = kSirenSpatialBlend;
    }
    emitSiren(true);
    changeCounter(1);
}

void Ambulance::onDisable() {
    changeCounter(-1);
    stopSiren();
}

void Ambulance::onUpdate() {
    Engine::onUpdate();
    if (time > LightSwitch) {
        time = 0.0f;
        // With activeLight 1 this turns Light_1 off and Light_2 on and stores 2; the next change
        // does the reverse.
        const bool firstOn = activeLight == 1;
        if (Light1)
            Light1->setActive(!firstOn);
        if (Light2)
            Light2->setActive(firstOn);
        activeLight = firstOn ? 2 : 1;
    }
    time += engine().time().deltaTime();
}

void Ambulance::crashTrigger() {
    stopSiren();
    changeCounter(-1);
}

void Ambulance::changeCounter(int by) {
    if (!gameController)
        return;
    if (LevelController* lc = gameController->getLevelController())
        lc->unstoppableCounter += by;
}

void Ambulance::stopSiren() {
    platform::AudioHandle* siren = engine().sound().getAudio(sirenFxAudio);
    // Clearing the id first makes it forgotten on every path out, and the test below keeps a siren
    // already fading from being stopped or reported off a second time.
    sirenFxAudio = 0;
    if (!siren || siren->isStopping())
        return;
    siren->fadeOutStop();
    emitSiren(false);
}

void Ambulance::emitSiren(bool on) const {
    if (GameEvents::listening(engine()))
        GameEvents::emit(engine(), "siren",
                         {{"id", GameEvents::objectId(engine(), &object())}, {"on", on}});
}

} // namespace Vehicle
