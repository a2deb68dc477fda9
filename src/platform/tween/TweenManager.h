#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class TweenCurve { Linear, SineEaseIn };

// Keyed float tweens advanced by the engine once per frame in scaled frame time.
class TweenManager {
public:
    using StepAction = std::function<void(float value)>;
    using EndAction = std::function<void()>;

    // The curve's value at progress p in [0, 1]; sine ease-in is 1 - cos(p * pi / 2).
    static float evaluate(TweenCurve curve, float p);

    // Starts a tween of `from` to `to` over `duration` seconds. A tween already running under
    // the key is stopped first (its end action does not run). The step action receives the
    // value each frame, and the final value `to` before the end action.
    void start(const std::string& key, float from, float to, float duration, TweenCurve curve,
               StepAction step, EndAction end = {});
    void stop(const std::string& key);
    bool running(const std::string& key) const;
    void clear() { tweens_.clear(); }
    std::size_t count() const { return tweens_.size(); }

    // Engine side: advances every tween by dt scaled seconds.
    void advance(float dt);

private:
    struct Tween {
        std::string key;
        float from;
        float to;
        float duration;
        float elapsed;
        TweenCurve curve;
        StepAction step;
        EndAction end;
        bool stopped;
        std::uint64_t serial;
    };
    std::vector<Tween> tweens_;
    std::uint64_t serial_ = 0;
};

} // namespace platform
