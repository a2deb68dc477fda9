/*
 * Pauses a level when the application loses focus and steers the back key through the pause
 * dialogs. It keeps no state of its own about what is open: it reads the animators, the pause
 * button and the controller of the PauseGUI on the same object. Both paths lead to runInProgress
 * before pausing, so a game that is over or already frozen is left alone.
 */
#include "ui/PauseShortcuts.h"

#include "game/GameController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/widgets/Button.h"
#include "ui/PauseGUI.h"

namespace {

// A dialog that is playing its closing state no longer counts as shown.
bool shown(const platform::Animator* animator) {
    return animator && animator->currentState() == PauseGUI::kShowState;
}
} // namespace

void PauseShortcuts::describe(platform::FieldTable<PauseShortcuts>&) {}

void PauseShortcuts::onCreate() {
    pause_ = object().getComponent<PauseGUI>();
    if (!pause_)
        throw platform::Error("PauseShortcuts on '" + object().name() +
                              "' needs a PauseGUI on the same object");
}

void PauseShortcuts::onEnable() {
    // The callback holds this object, so onDisable must end the subscription.
    focusSubscription_ = engine().focusChanged().subscribe([this](bool focused) {
        if (!focused && runInProgress())
            pressPauseButton();
    });
}

void PauseShortcuts::onDisable() {
    if (focusSubscription_ != 0)
        engine().focusChanged().unsubscribe(focusSubscription_);
    // Zero stands for no subscription, so a repeated disable does not unsubscribe twice.
    focusSubscription_ = 0;
}

void PauseShortcuts::onUpdate() {
    if (engine().input().backPressed())
        back();
}

bool PauseShortcuts::runInProgress() const {
    if (!pause_ || !pause_->_pauseBtn || !pause_->_gc)
        return false;
    // Three signs must agree: the button is visible, the game is not over and time is moving.
    return pause_->_pauseBtn->activeInHierarchy() && !pause_->_gc->getGameOverFlag() &&
           engine().time().timeScale() != 0.0f;
}

void PauseShortcuts::pressPauseButton() {
    // Through the button, so whatever the scene binds to it runs, as for a touch; a pause button
    // without one stands for the dialog itself.
    auto* button = pause_->_pauseBtn->getComponent<platform::Button>();
    if (!button)
        pause_->ShowPauseDialog();
    else if (button->canInteract())
        button->click();
}

void PauseShortcuts::back() {
    if (!pause_)
        return;
    // Options come before the pause dialog, so back steps out one panel at a time. Midway through
    // a swap neither is shown and the pause button is hidden, so the press has no effect.
    if (shown(pause_->_ani2))
        pause_->CloseOptionsDialog();
    else if (shown(pause_->_ani))
        pause_->ClosePauseDialog();
    else if (runInProgress())
        pressPauseButton();
}
