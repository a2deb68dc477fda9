#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/RoutineFrames.h"

namespace platform {

class Time;

using RoutineId = std::uint64_t;

// A timed sequence written as a C++20 coroutine: `Routine fade() { co_await NextFrame{}; }`.
// Started with Component::startRoutine; the engine resumes it once per frame when its wait is
// over. Finished when the body returns; stopped when the owner's object is deactivated.
class Routine {
public:
    enum class Wait { None, NextFrame, RealSeconds, ScaledSeconds, Until };

    struct promise_type {
        Wait wait = Wait::None;
        double until = 0.0;
        std::function<bool()> predicate;
        const Time* time = nullptr;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
        // Frames are reused (RoutineFrames.h).
        static void* operator new(std::size_t size) { return routine_frames::take(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            routine_frames::give(frame, size);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    // True when the routine's current wait is over at the given time.
    bool ready(const Time& time) const;
    // Runs the routine up to its next wait; rethrows what its body threw.
    void resume(const Time& time);

private:
    void reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
template <Routine::Wait kind> struct TimedWait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
} // namespace detail

// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::Wait::NextFrame;
    }
    void await_resume() const noexcept {}
};

// Resumes in the first frame in which real time has advanced by the delay; ignores time scale.
using WaitForRealSeconds = detail::TimedWait<Routine::Wait::RealSeconds>;
// Resumes once the scaled clock has advanced by the delay; stands still at time scale 0.
using WaitForSeconds = detail::TimedWait<Routine::Wait::ScaledSeconds>;

// Resumes in the first frame in which the predicate holds (checked once per frame).
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = Routine::Wait::Until;
        h.promise().predicate = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

} // namespace platform
