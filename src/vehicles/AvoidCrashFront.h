#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
struct AudioClip;
}

namespace Vehicle {
class Engine;
}

// The front sensor on a child of a vehicle: a trigger volume ahead of it. Another vehicle that
// enters it stops this one (braking sound, first beep) and arms a countdown; a vehicle held in
// Stop while armed sounds a second beep after BeepSec and restarts by itself after StartAfter
// (seconds of game time). No-stop zones (layer 30) switch the automatic stop off while the sensor
// is inside one. Switched off for good at creation in levels without CarAvoidFrontCrash, and at
// game over.
class AvoidCrashFront : public platform::Component {
public:
    // The physics layer of the no-stop zones.
    static constexpr int kNoStopLayer = 30;

    float BeepSec = 5.0f;
    float StartAfter = 15.0f;
    Vehicle::Engine* engine = nullptr;
    // False while the sensor is inside a no-stop zone. One flag, not a count: leaving one of two
    // overlapping zones turns automatic stops back on.
    bool InSafeArea = true;
    // The wait-and-restart countdown is armed: set by an automatic stop, cleared by the automatic
    // restart, kept across trips.
    bool Stopped = true;
    // Seconds spent in Stop while armed.
    float StopCounter = 0.0f;
    // The second beep has sounded on this trip.
    bool Beeping = false;

    static void describe(platform::FieldTable<AvoidCrashFront>& t);

    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;

private:
    void playBeep(const platform::AudioClip* clip);
    void emitArmed() const;
};
