/*
 * Stops a vehicle when another enters its front trigger, then restarts it after a wait.
 * onTriggerEnter stops the engine and arms the countdown; onUpdate advances it while the engine
 * stays in Stop, sounds the second beep and releases the vehicle through StartOrStop. The trigger
 * callbacks and the update share Stopped and InSafeArea, and both survive a new hand-out.
 */
#include "vehicles/AvoidCrashFront.h"

#include "common/GameEvents.h"
#include "game/GameController.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodec.h"
#include "vehicles/Engine.h"

void AvoidCrashFront::describe(platform::FieldTable<AvoidCrashFront>& t) {
    using A = AvoidCrashFront;
    t.field("BeepSec", &A::BeepSec)
        .field("StartAfter", &A::StartAfter)
        .field("InSafeArea", &A::InSafeArea)
        .field("Stopped", &A::Stopped)
        .field("StopCounter", &A::StopCounter)
        .field("Beeping", &A::Beeping);
}

void AvoidCrashFront::onCreate() {
    platform::Object* parent = object().parent();
    if (!parent)
        throw platform::Error("Parent object not found");
    engine = parent->getComponent<Vehicle::Engine>();
    // A vehicle without a game controller cannot drive; the sensor has nothing to guard then.
    if (!engine || !engine->gameController || !engine->gameController->CarAvoidFrontCrash)
        object().setActive(false);
}

void AvoidCrashFront::onEnable() {
    // Only the countdown and its beep start afresh here; Stopped keeps its value from the trip
    // before.
    StopCounter = 0.0f;
    Beeping = false;
}

void AvoidCrashFront::onUpdate() {
    GameController* gc = engine ? engine->gameController : nullptr;
    if (!gc)
        return;
    if (gc->getGameOverFlag())
        object().setActive(false);
    if (!Stopped)
        return;
    if (engine->status == VehicleStatus::Stop) {
        // Beeping limits the second beep to one per trip, since the counter stays above BeepSec
        // for many frames. With 5 and 15 seconds it sounds about 10 seconds before the restart.
        if (StopCounter > BeepSec && !Beeping) {
            playBeep(gc->Beep2);
            Beeping = true;
        }
        if (StopCounter > StartAfter) {
            StopCounter = 0.0f;
            // StartOrStop toggles, so it must be called while the status is Stop, as the enclosing
            // test ensures; on a running vehicle it would brake.
            engine->StartOrStop();
            Stopped = false;
            emitArmed();
        }
        // The field `engine` hides Component::engine(), hence the qualified call.
        StopCounter += platform::Component::engine().time().deltaTime();
    }
    // When something else set the vehicle running before the wait was over, the next stop counts
    // from 0 again, and the sensor stays armed.
    if (Stopped && engine->status == VehicleStatus::Running && StopCounter > 0.0f)
        StopCounter = 0.0f;
}

void AvoidCrashFront::onTriggerEnter(platform::Collider& other) {
    // The zone flag is updated before the vehicle test, so it follows no-stop zones whatever their
    // tag.
    if (other.object().layer() == kNoStopLayer)
        InSafeArea = false;
    if (!other.object().compareTag("Vehicle") || !InSafeArea || !engine)
        return;
    // Stop changes a running vehicle only, while the beep and the arming below follow in any
    // status.
    engine->Stop();
    if (engine->gameController)
        playBeep(engine->gameController->Beep1);
    Stopped = true;
    emitArmed();
}

void AvoidCrashFront::onTriggerExit(platform::Collider& other) {
    if (other.object().layer() == kNoStopLayer)
        InSafeArea = true;
}

void AvoidCrashFront::playBeep(const platform::AudioClip* clip) {
    if (clip)
        platform::Component::engine().sound().playSound(clip, 1.0f, false, nullptr);
}

// Reports the current value of Stopped, so callers must change the flag before calling.
void AvoidCrashFront::emitArmed() const {
    platform::Engine& e = platform::Component::engine();
    if (!GameEvents::listening(e) || !engine)
        return;
    GameEvents::emit(e, "sensor",
                     {{"id", GameEvents::objectId(e, &engine->object())}, {"armed", Stopped}});
}
