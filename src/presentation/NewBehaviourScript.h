#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

class PostProcess;

// Holds the picture at its own saturation while its object is active: each frame it copies
// `seturation` into the main camera's PostProcess.
class NewBehaviourScript : public platform::Behaviour {
public:
    float seturation = 1.0f;
    // The PostProcess on the main camera's object, found at creation.
    PostProcess* _posprocess = nullptr;

    static void describe(platform::FieldTable<NewBehaviourScript>& t);

    void onCreate() override;
    void onUpdate() override;
};
