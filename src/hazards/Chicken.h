#pragma once

#include "hazards/RoadClosure.h"
#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class AudioSource;
class Object;
} // namespace platform

class GameController;

// A chicken crossing: now and then a chance roll sends the chicken from StartPoint to EndPoint
// across the lanes at `speed`. Reaching the end scores 1000 with an achievement; a vehicle that
// touches it (through its ChickenTrigger) kills it in a puff, which costs the run nothing.
// Progress is measured in game time, so a pause holds the chicken where it is.
class Chicken : public platform::Behaviour {
public:
    static constexpr int kSavedScore = 1000;
    static constexpr const char* kSavedMessage = "You saved chicken and earned 1000 extra points";

    float speed = 1.0f;
    float StartAfter = 0.0f;
    // A roll from 0 to 99 that is at most Chance starts a run: 0 is one roll in 100, 99 every
    // roll, a negative value never.
    int Chance = 0;
    float ChanceCircleSec = 10.0f;
    float startTime = 0.0f;
    platform::Object* ChickenGO = nullptr;
    platform::Object* StartPoint = nullptr;
    platform::Object* EndPoint = nullptr;
    platform::AudioSource* RunnningFx = nullptr;
    platform::AudioSource* DeadFx = nullptr;
    platform::Object* DeadParticle = nullptr;
    float journeyLength = 0.0f;
    bool Running = false;
    // Seconds until the next chance roll.
    float Timer = 0.0f;
    GameController* gameController = nullptr;

    static void describe(platform::FieldTable<Chicken>& t);

    void onCreate() override;
    void onUpdate() override;

    // Starts a run from StartPoint, facing EndPoint.
    void Run();
    // Kills the chicken where it is and shows the death effect there; the next roll comes
    // ChanceCircleSec later.
    void Dead();

    // The start and end points and the path between them, for the debug overlay; does nothing
    // while it is off.
    void DrawPath() const;

private:
    // The way ahead of the running chicken, closed for the traffic until it is across.
    void updateClosure();
    RoadClosure* closure_ = nullptr;
    void roll(float dt);
    void advance();
    float gameTime() const;
    void emit(const char* event) const;

    // A crossing without its body or points cannot run; it was said once, at creation.
    bool broken_ = false;
};
