#pragma once

#include <chrono>

namespace platform {

// Source of real time in seconds. The window uses the wall clock; headless runs and tests
// step a clock by hand so that nothing ever sleeps.
class RealClock {
public:
    virtual ~RealClock() = default;
    virtual double now() const = 0;
};

class SteppedClock final : public RealClock {
public:
    double now() const override { return now_; }
    void advance(double seconds) { now_ += seconds; }
    // To an exact reading, as a replay gives them.
    void set(double now) { now_ = now; }

private:
    double now_ = 0.0;
};

class WallClock final : public RealClock {
public:
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace platform
