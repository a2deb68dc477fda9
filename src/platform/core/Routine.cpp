/*
 * Runs a coroutine from wait to wait: awaiting stores the kind of wait and its end time in the
 * promise, ready tests them, and resume clears them and continues the body.
 */
#include "platform/core/Routine.h"

#include "platform/core/Time.h"

namespace platform {

namespace detail {
template <Routine::Wait kind>
void TimedWait<kind>::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = kind;
    const double now =
        kind == Routine::Wait::RealSeconds ? p.time->realtimeSinceStartup() : p.time->time();
    p.until = now + seconds;
}
// The member's body is visible only here, so both kinds must be instantiated here.
template struct TimedWait<Routine::Wait::RealSeconds>;
template struct TimedWait<Routine::Wait::ScaledSeconds>;
} // namespace detail

bool Routine::ready(const Time& time) const {
    if (done())
        return false;
    const auto& p = handle_.promise();
    switch (p.wait) {
    case Wait::None:
    case Wait::NextFrame:
        return true;
    case Wait::RealSeconds:
        // The margin absorbs rounding: ten steps of 0.1 add up to slightly less than 1.
        return time.realtimeSinceStartup() + 1e-9 >= p.until;
    case Wait::ScaledSeconds:
        return time.time() + 1e-9 >= p.until;
    case Wait::Until:
        return !p.predicate || p.predicate();
    }
    return true;
}

void Routine::resume(const Time& time) {
    if (done())
        return;
    auto& p = handle_.promise();
    // Set before resuming, because a timed wait in the body reads the clock through it.
    p.time = &time;
    p.wait = Wait::None;
    p.predicate = nullptr;
    handle_.resume();
    if (p.error) {
        auto error = std::exchange(p.error, nullptr);
        std::rethrow_exception(error);
    }
}

} // namespace platform
