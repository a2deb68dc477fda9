#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Event.h"
#include "platform/input/InputObserver.h"
#include "runner/ReplayFile.h"
#include "runner/ReplayFrames.h"

namespace platform {
class Engine;
class Scene;
} // namespace platform

namespace tapstop {

struct Options;

// Records the session from the engine's start: the stored values at start and, per frame, the
// time and every input report. Each run of a level (a scene with a GameController outside demo
// mode) is saved in `folder` as "<scene>.last.tapreplay" at its game over and again when it ends
// (another scene, or the end of the session); a run that set a new best is also saved as
// "<scene>.best.tapreplay" (a daily run's as "daily-YYYY-MM-DD.best.tapreplay"); so is a run
// left by its menus that set one. Frames go to a buffer reserved up front, so recording allocates
// nothing per frame. A file that cannot be written is logged as an error; play goes on.
class ReplayRecorder : public platform::InputObserver {
public:
    ReplayRecorder(platform::Engine& engine, const Options& options, std::string startScene,
                   std::string folder);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // The next press reported is the runner's own (scripted or autoplayed), which the trace lists.
    void nextPressIsScripted() { scriptedNext_ = true; }
    // The game's events, from the run recorder: a game over or a new best saves.
    void gameEvent(std::string_view event, const nlohmann::json& data);
    // The session entered debug mode at its start (the runner's --debug), which a replay repeats.
    void recordDebugEntered() { file_.debug = true; }
    // The session ends: saves the run in progress.
    void finish();

    void fingerPressed(int fingerId, glm::vec2 position) override;
    void fingerMoved(int fingerId, glm::vec2 position) override;
    void fingerReleased(int fingerId, glm::vec2 position) override;
    void fingerCancelled(int fingerId) override;
    void backPressed() override;
    void textTyped(std::string_view utf8) override;
    void textKeyPressed(platform::TextEdit::Kind key) override;
    void frameBegan() override;

    const ReplayFile& recording() const { return file_; }
    // The recorded frame of the last game over (0 before one) and the paths of the vehicles that
    // crashed in it.
    std::int64_t crashFrame() const { return crashFrame_; }
    const std::vector<std::vector<int>>& crashed() const { return crashed_; }

private:
    void sceneStarted(platform::Scene& scene);
    void saveRun();
    void add(const ReplayInput& input);

    platform::Engine& engine_;
    std::string folder_;
    ReplayFile file_;
    ReplayFrameWriter writer_;
    platform::SubscriptionId focusSubscription_ = 0;
    platform::SubscriptionId sceneSubscription_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool levelRun_ = false;
    bool newBest_ = false;
    // The stem of the best's file: the level's scene, or the day's board for a daily run.
    std::string bestName_;
    bool savePending_ = false;
    bool runLeft_ = false;
    bool scriptedNext_ = false;
    std::int64_t crashFrame_ = 0;
    std::vector<std::vector<int>> crashed_;
};

} // namespace tapstop
