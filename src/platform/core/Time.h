#pragma once

#include <cstdint>

namespace platform {

// The engine's clocks for the current frame. Written only by the engine's frame loop.
class Time {
public:
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;

    // Scaled seconds of this frame (real frame time capped at 1/3 s, times the scale).
    // Inside a physics step it is the fixed step.
    float deltaTime() const { return inPhysicsStep_ ? kFixedStep : deltaTime_; }
    // Real seconds of this frame, unscaled and uncapped.
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Scaled clock: sum of scaled frame times since start.
    double time() const { return time_; }
    // Scaled seconds since the current scene became active.
    double timeSinceLevelLoad() const { return time_ - levelLoadTime_; }
    // Real seconds since the engine started, from the injected clock.
    double realtimeSinceStartup() const { return realTime_; }
    // The calendar time of this frame in seconds since 1970-01-01 UTC: the date the session
    // started on plus the real time since. A replay sets the recorded start, so a session that
    // asks the date plays the same again on any later day.
    double utcNow() const { return utcAtClockZero_ + realTime_; }
    double utcAtClockZero() const { return utcAtClockZero_; }
    void setUtcAtClockZero(double seconds) { utcAtClockZero_ = seconds; }
    float fixedDeltaTime() const { return kFixedStep; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int qualityLevel() const { return qualityLevel_; }
    void setQualityLevel(int level) { qualityLevel_ = level; }
    std::int64_t frameCount() const { return frameCount_; }
    bool inPhysicsStep() const { return inPhysicsStep_; }

private:
    friend class Engine;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double levelLoadTime_ = 0.0;
    double realTime_ = 0.0;
    double utcAtClockZero_ = 0.0;
    double physicsAccumulator_ = 0.0;
    float timeScale_ = 1.0f;
    int targetFrameRate_ = 30;
    int qualityLevel_ = 2;
    std::int64_t frameCount_ = 0;
    bool inPhysicsStep_ = false;
};

} // namespace platform
