#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/FieldTable.h"

class PauseGUI;

// The ways into and out of the pause dialog besides its buttons, on the same object as the
// PauseGUI: losing the window's focus (or going to the background) during a run opens the pause
// dialog as if its button were pressed, and nothing resumes by itself; the back key (Escape)
// presses the pause button during a run, goes back from the options panel to the pause dialog,
// and resumes from the pause dialog. A run is on while the pause button shows, the game is not
// over and the time scale is not 0 (help dialogs and adverts freeze it).
class PauseShortcuts : public platform::Behaviour {
public:
    static void describe(platform::FieldTable<PauseShortcuts>& t);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

private:
    bool runInProgress() const;
    void pressPauseButton();
    void back();

    PauseGUI* pause_ = nullptr;
    platform::SubscriptionId focusSubscription_ = 0;
};
