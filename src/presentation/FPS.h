#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class Text;
}

// Shows a smoothed frame rate in the text field on its object, "FPS(2): 30.00". It averages real
// frame time, so it runs on while the game is frozen; the average starts at 0 and moves a tenth
// of the way each frame, so the first frames read high.
class FPS : public platform::Behaviour {
public:
    static constexpr char kPrefix[] = "FPS(2): ";

    // Smoothed real frame time, seconds.
    float deltaTime = 0.0f;
    // The text field on the same object, found at the first frame.
    platform::Text* text = nullptr;

    static void describe(platform::FieldTable<FPS>& t);

    void onStart() override;
    void onUpdate() override;
};
