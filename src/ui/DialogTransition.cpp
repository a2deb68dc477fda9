#include "ui/DialogTransition.h"

#include <charconv>
#include <string>

#include "common/GameEvents.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace DialogTransition {

namespace {
// Clip lengths are floats, and 0.4f is 0.4000000060 s: waited as such, the wait would miss the
// frame at 0.4 s. The wait takes the decimal the float stands for instead.
double asWritten(float seconds) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, seconds);
    double out = seconds;
    std::from_chars(text, written.ptr, out);
    return out;
}

// Ends once the dialog's show has played through, or at once when it shows no longer.
platform::WaitUntil playedThrough(platform::Animator* dialog) {
    return {[dialog] { return !shown(dialog) || dialog->normalizedTime() >= 1.0f; }};
}

void announce(const platform::Animator* dialog) {
    if (shown(dialog))
        GameEvents::emit(dialog->engine(), "menu", {{"dialog", dialog->object().name()}});
}
} // namespace

double firstClipLength(const platform::Animator& animator) {
    return animator.clips().empty() ? 0.0 : asWritten(animator.clips().front().length);
}

bool shown(const platform::Animator* dialog) {
    return dialog && dialog->currentState() == kShow;
}

platform::Routine show(platform::Animator* opening) {
    if (!opening)
        co_return;
    opening->play(kShow);
    co_await playedThrough(opening);
    announce(opening);
}

platform::Routine run(platform::Animator* closing, platform::Animator* opening) {
    if (!closing || !opening)
        co_return;
    closing->play(kClose);
    if (closing->clips().empty()) {
        platform::Log::warning("The dialog '" + closing->object().name() +
                               "' has no animation clip; '" + opening->object().name() +
                               "' is not shown");
        co_return;
    }
    co_await platform::WaitForRealSeconds{firstClipLength(*closing)};
    opening->play(kShow);
    co_await playedThrough(opening);
    announce(opening);
}

} // namespace DialogTransition
