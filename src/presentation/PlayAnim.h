#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class Animator;
}

// After a start delay in game time, plays the state "help_popup" once on the main camera.
class PlayAnim : public platform::Behaviour {
public:
    static constexpr char kState[] = "help_popup";

    // Seconds before the animation plays; counts down.
    float startAfter = 0.0f;
    // Set once the animation has been played.
    bool trigger = false;
    // The main camera's animator, found at the first frame.
    platform::Animator* ani = nullptr;

    static void describe(platform::FieldTable<PlayAnim>& t);

    void onStart() override;
    void onUpdate() override;
};
