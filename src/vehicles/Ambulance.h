#pragma once

#include <cstdint>

#include "vehicles/Engine.h"

namespace Vehicle {

// An emergency vehicle (ambulance or police car): a vehicle the player cannot stop (its template
// sets `unstoppable`) that alternates its two lights "Light_1" and "Light_2" in every status, plays
// a looping siren that follows it, and keeps the level controller's count of emergency vehicles
// on the road: one more each time it is handed out, one less when it crashes and again when it is
// disabled.
class Ambulance : public Engine {
public:
    // The distances (world units) between which the siren falls off, and how positional it is.
    static constexpr float kSirenMinDistance = 25.0f;
    static constexpr float kSirenMaxDistance = 30.0f;
    static constexpr float kSirenSpatialBlend = 0.8f;

    // Seconds between two alternations of the lights.
    float LightSwitch = 0.3f;
    platform::Object* Light1 = nullptr;
    platform::Object* Light2 = nullptr;
    // Which light is on: 1 or 2.
    std::int32_t activeLight = 1;
    // Seconds since the last alternation; starts at LightSwitch, so the first comes in the
    // second frame. Not reset when the vehicle is reused.
    float time = 0.0f;
    // The sound manager's id of the siren now playing, 0 for none. The handle itself is looked up
    // by id, since the manager releases it once the siren has stopped.
    int sirenFxAudio = 0;

    static void describe(platform::FieldTable<Ambulance>& t);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;
    void crashTrigger() override;

private:
    void changeCounter(int by);
    void stopSiren();
    void emitSiren(bool on) const;
};

} // namespace Vehicle
