#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class PostEffect;
}

// The saturation image effect of a camera: after each rendered frame it hands its saturation to
// the full-screen pass `mat` (the camera's PostEffect), through which the window draws the
// picture (1 as it is, 0 grey). The window reads it when it draws the next frame.
class PostProcess : public platform::Behaviour {
public:
    // The pass with the float parameter "_Saturation"; the PostEffect beside this behaviour when
    // the data names none.
    platform::PostEffect* mat = nullptr;
    float saturation = 1.0f;

    static void describe(platform::FieldTable<PostProcess>& t);

    void onCreate() override;
    void onPostRender() override;
};
