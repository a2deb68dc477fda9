/*
 * Opens and closes the pause dialog and swaps it with the options panel. Opening and closing are
 * mirror images that touch the camera overlay, the pause button, the dialog, the game controller
 * and the sound effects in one call. The swaps are routines instead, because the outgoing dialog
 * must finish its closing clip before the other comes in. They leave the game and the sounds as
 * they are, so the game stays paused while the player moves between the two.
 */
#include "ui/PauseGUI.h"

#include <string>

#include "game/GameController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldCodec.h"
#include "ui/DialogTransition.h"

namespace {
constexpr char kClose[] = "pauseDialog_Close";
constexpr char kOverlayShow[] = "MainCameraOverlay_Show";
constexpr char kOverlayHide[] = "MainCameraOverlay_Hide";

// Lets the operations run on with a missing animator: that part just does not move.
void play(platform::Animator* animator, const char* state) {
    if (animator)
        animator->play(state);
}
} // namespace

void PauseGUI::describe(platform::FieldTable<PauseGUI>& t) {
    // The three animators can be given by the scene, but onCreate replaces them with what it
    // finds, even when that is null. The button and the controller come from the scene alone.
    t.field("_pauseBtn", &PauseGUI::_pauseBtn)
        .field("_gc", &PauseGUI::_gc)
        .field("_ani", &PauseGUI::_ani)
        .field("_ani2", &PauseGUI::_ani2)
        .field("_overlayAni", &PauseGUI::_overlayAni);
    t.method("ShowPauseDialog", &PauseGUI::ShowPauseDialog)
        .method("ClosePauseDialog", &PauseGUI::ClosePauseDialog)
        .method("ShowOptionsDialog", &PauseGUI::ShowOptionsDialog)
        .method("CloseOptionsDialog", &PauseGUI::CloseOptionsDialog);
}

void PauseGUI::onCreate() {
    auto childAnimator = [this](const char* name) -> platform::Animator* {
        platform::Object* child = object().findChild(name);
        return child ? child->getComponent<platform::Animator>() : nullptr;
    };
    _ani = childAnimator("PauseDialog");
    _ani2 = childAnimator("Options");
    platform::Camera* camera = platform::Camera::main(scene());
    _overlayAni = camera ? camera->object().getComponent<platform::Animator>() : nullptr;

    // Everything found is kept; the operations skip what is missing.
    std::string missing;
    // Joins the names with commas, so one error lists everything absent, such as "_pauseBtn, _gc",
    // rather than stopping at the first.
    auto note = [&missing](bool absent, const char* what) {
        if (absent)
            missing += std::string(missing.empty() ? "" : ", ") + what;
    };
    note(!_ani, "an Animator on the child \"PauseDialog\"");
    note(!_ani2, "an Animator on the child \"Options\"");
    note(!_overlayAni, "an Animator on the main camera");
    note(!_pauseBtn, "_pauseBtn");
    note(!_gc, "_gc");
    if (!missing.empty())
        throw platform::Error("PauseGUI on '" + object().name() + "' lacks " + missing);
}

// Hiding the button does more than clear the screen: PauseShortcuts takes an active pause button
// as a sign that a run is in progress.
void PauseGUI::ShowPauseDialog() {
    play(_overlayAni, kOverlayShow);
    if (_pauseBtn)
        _pauseBtn->setActive(false);
    play(_ani, kShowState);
    if (_gc)
        _gc->pauseGame();
    // Music and interface sounds play on; objects' own audio sources are not in this category.
    engine().sound().pauseAll(platform::AudioCategory::Sound);
}

void PauseGUI::ClosePauseDialog() {
    play(_overlayAni, kOverlayHide);
    if (_pauseBtn)
        _pauseBtn->setActive(true);
    play(_ani, kClose);
    // Resumes the same category that ShowPauseDialog paused; the two must stay matched or effects
    // would remain silent.
    engine().sound().resumeAll(platform::AudioCategory::Sound);
    if (_gc)
        _gc->resumeGame();
}

void PauseGUI::ShowOptionsDialog() {
    startRoutine(closePauseOpenOption());
}

void PauseGUI::CloseOptionsDialog() {
    startRoutine(closeOptionOpenPause());
}

platform::Routine PauseGUI::closePauseOpenOption() {
    // Hands on the routine made by swap without being a coroutine itself; startRoutine in the
    // caller runs it.
    return swap(_ani, _ani2);
}

platform::Routine PauseGUI::closeOptionOpenPause() {
    return swap(_ani2, _ani);
}

// Works in both directions because the two animators share the same state names.
platform::Routine PauseGUI::swap(platform::Animator* closing, platform::Animator* opening) {
    play(closing, kClose);
    // A missing closing animator gives 0, and the other dialog then opens without a wait.
    const double wait = closing ? DialogTransition::firstClipLength(*closing) : 0.0;
    if (wait > 0.0)
        co_await platform::WaitForRealSeconds{wait};
    play(opening, kShowState);
}
