#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class RectTransform;
}

// The game-over dialog's "Replay": shows the last seconds before the crash again where the front
// end can (the window); where it cannot (headless, a replay) the button is not offered, and the
// button beside it in its row (rowPartner) takes the whole row, so no gap is left.
class CrashReplayButton : public platform::Behaviour {
public:
    static void describe(platform::FieldTable<CrashReplayButton>& t);
    platform::RectTransform* rowPartner = nullptr;

    void onCreate() override;
    void ShowCrashReplay();
};
