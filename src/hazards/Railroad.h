#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "common/PositionStruct.h"
#include "hazards/RoadClosure.h"
#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class Object;
class RigidBody;
struct AudioClip;
} // namespace platform

// A railway crossing: the train waits at the track's start for a random whole number of seconds,
// then a warning rings RailSound once and blinks the signal's two lights for LightSignalTime
// seconds, then the train is pushed along world -Z until GO has passed the track's end, where it
// is put back at the start, the lights go dark and a new wait is drawn. Vehicles meet the train
// through physics alone (its colliders carry the tag "Vehicle").
//
// The track (Position[0]) is given in the crossing object's frame and taken into the world at
// creation, so a placed template brings its track along; the crossing must not be turned away
// from world -Z, since that is where the train is pushed.
class Railroad : public platform::Behaviour {
public:
    platform::RigidBody* RB = nullptr;
    platform::Object* GO = nullptr;
    // Its children "light_1" and "light_2" are the two lights.
    platform::Object* Sign = nullptr;
    // The wait is drawn from StartFrom up to StartTo - 1 whole seconds; it is always StartFrom
    // when StartTo is not above it.
    int StartFrom = 0;
    int StartTo = 0;
    float SignLightSwitch = 0.0f;
    const platform::AudioClip* RailSound = nullptr;
    float Power = 0.0f;
    float LimitSpeed = 0.0f;
    float LightSignalTime = 3.0f;
    glm::vec3 startRectProtection{0.0f};
    std::vector<PositionStruct> Position{PositionStruct{}};
    bool _start = false;
    float _timeToStart = 0.0f;
    float _light = 0.0f;
    bool _lightSignalOn = false;
    float _lightSignalTime = 0.0f;
    platform::Object* _light_1 = nullptr;
    platform::Object* _light_2 = nullptr;
    // The sound manager's id of the warning sound; 0 while none plays.
    int _audio_clip_id = 0;

    static void describe(platform::FieldTable<Railroad>& t);

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onPhysicsStep() override;

    // The track, its start area and its midpoint for the debug overlay; does nothing while it is
    // off.
    void DrawTrack() const;

private:
    // The track while the signal blinks, from the warning until the train has gone.
    void updateClosure();
    RoadClosure* closure_ = nullptr;
    void RandomStart();
    void SwitchLight();
    void warn();
    void passed();
    void setLights(bool first, bool second);
    void emit(const char* event) const;
};
