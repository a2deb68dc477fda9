#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

// The game-over dialog's "Replay": shows the last seconds before the crash again where the front
// end can (the window); where it cannot (headless, a replay) the button is not offered.
class CrashReplayButton : public platform::Behaviour {
public:
    static void describe(platform::FieldTable<CrashReplayButton>& t);
    void onCreate() override;
    void ShowCrashReplay();
};
