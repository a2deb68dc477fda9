#pragma once

#include "platform/core/Routine.h"

namespace platform {
class Animator;
}

// Dialogs of the menus are shown and hidden only by playing these states on their animators.
// A transition closes one dialog, waits in real time for the first clip its animator lists and
// then shows the other; the trace's "menu" event says when a dialog has finished showing.
namespace DialogTransition {

inline constexpr char kShow[] = "pauseDialog_Show";
inline constexpr char kClose[] = "pauseDialog_Close";

// Seconds of the first clip the animator lists, as written in the data; 0 when it lists none.
double firstClipLength(const platform::Animator& animator);
// Whether the dialog's last played state is its show state.
bool shown(const platform::Animator* dialog);
// Close, wait, show. A closing dialog without clips is outside what a transition supports: it
// is said in the log and the opening dialog is not shown.
platform::Routine run(platform::Animator* closing, platform::Animator* opening);
// Plays the show state now and emits "menu" {dialog} once it has played through.
platform::Routine show(platform::Animator* opening);

} // namespace DialogTransition
