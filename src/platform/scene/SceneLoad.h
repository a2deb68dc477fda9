#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class Scene;

// A scene being prepared on a worker thread. Progress runs from 0 to 0.9 while preparing and
// stays at 0.9 until activation is allowed; the engine then activates it on the main thread at
// the end of a frame, after which it is done with progress 1.
class SceneLoad {
public:
    explicit SceneLoad(std::string sceneName);
    ~SceneLoad();
    SceneLoad(const SceneLoad&) = delete;
    SceneLoad& operator=(const SceneLoad&) = delete;

    const std::string& sceneName() const { return sceneName_; }
    float progress() const { return progress_.load(); }
    bool isDone() const { return done_.load(); }
    bool allowSceneActivation() const { return allow_.load(); }
    void setAllowSceneActivation(bool allow) { allow_.store(allow); }
    // Non-empty when preparing failed; the load is then done and no scene changes.
    std::string error() const;

private:
    friend class SceneManager;
    std::string sceneName_;
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> prepared_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> allow_{true};
    mutable std::mutex mutex_;
    std::string error_;
    std::unique_ptr<Scene> scene_;
    // The preparation, until a worker runs it (loads in step with the frames start it late).
    std::function<void()> prepare_;
    std::thread worker_;
};

} // namespace platform
