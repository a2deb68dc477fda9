#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class Animator;
class Object;
} // namespace platform

class GameController;

// The pause dialog and the options panel of a level, on the container "GUI/Pause_GUI" whose
// children are "PauseDialog" and "Options". Pausing freezes the game through the game
// controller and pauses the sound effects; the panel swaps wait in real time, since the game is
// frozen while they run.
class PauseGUI : public platform::Behaviour {
public:
    // The state of the dialogs' animators while a dialog is open.
    static constexpr char kShowState[] = "pauseDialog_Show";

    // The heads-up pause button, hidden while the pause dialog is open.
    platform::Object* _pauseBtn = nullptr;
    GameController* _gc = nullptr;
    // Bound at creation: the animators of "PauseDialog", of "Options" and of the main camera.
    platform::Animator* _ani = nullptr;
    platform::Animator* _ani2 = nullptr;
    platform::Animator* _overlayAni = nullptr;

    static void describe(platform::FieldTable<PauseGUI>& t);

    void onCreate() override;

    void ShowPauseDialog();
    void ClosePauseDialog();
    // Pause dialog out, then, after the first clip of its animator in real time, options in.
    void ShowOptionsDialog();
    // The mirror image: options out, then the pause dialog in.
    void CloseOptionsDialog();

private:
    platform::Routine closePauseOpenOption();
    platform::Routine closeOptionOpenPause();
    platform::Routine swap(platform::Animator* closing, platform::Animator* opening);
};
