#include "runner/HeadlessReplay.h"

#include <memory>

#include "common/PrefKeys.h"
#include "game/GameController.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneManager.h"
#include "runner/GameSetup.h"
#include "runner/HeadlessRunner.h"
#include "runner/Options.h"
#include "runner/ReplayPlayer.h"
#include "runner/RunRecorder.h"
#include "runner/TouchFeeder.h"

namespace tapstop {

namespace {
bool debugTuned(const platform::Preferences& prefs) {
    for (const char* key :
         {PrefKeys::kDebugDialogUnlock, PrefKeys::kDebugGravityStrength, PrefKeys::kDebugCarBounce,
          PrefKeys::kDebugCarSpeed, PrefKeys::kDebugCollisionForce})
        if (prefs.hasKey(key))
            return true;
    return false;
}

void takeSummary(ReplayOutcome& outcome, const RunRecorder& recorder) {
    const nlohmann::json summary = recorder.summary();
    outcome.score = summary.value("score", 0);
    outcome.gameOver = summary.value("gameOver", false);
    outcome.gameTime = summary.value("gameTime", 0.0);
}
} // namespace

ReplayOutcome playReplayHeadless(const ReplayFile& file) {
    Options options;
    options.headless = true;
    // Any name: it only tells the engine to run on a temporary store.
    options.replayFile = "(replay)";
    takeReplayOptions(file, options);
    platform::SteppedClock clock;
    clock.set(file.startTime);
    auto engine = makeGameEngine(options, &clock, nullptr);
    if (!engine->scenes().has(file.startScene))
        throw platform::Error("Replay: its scene '" + file.startScene + "' is not in this game");
    startFromReplay(*engine, file);
    std::unique_ptr<platform::Scene> first = engine->scenes().build(file.startScene);

    ReplayOutcome outcome;
    outcome.scene = file.runScene;
    bool inRun = false;
    bool runLeft = false;
    std::unique_ptr<RunRecorder> recorder;
    // Subscribed before the recorder, so the run's sums are read before a new scene resets them.
    const auto subscription = engine->sceneLoaded().subscribe([&](platform::Scene&) {
        if (inRun && !runLeft) {
            takeSummary(outcome, *recorder);
            runLeft = true;
        }
    });
    recorder = std::make_unique<RunRecorder>(*engine, "");
    TouchFeeder feeder(*engine, *recorder, options);
    ReplayPlayer player(*engine, clock, file, recorder.get());
    feeder.setReplay(nullptr, &player);
    engine->activateScene(std::move(first));
    if (file.debug)
        announceDebugMode(*engine);
    // Frame by frame, to know when the session is inside the run the file keeps.
    while (!engine->quitRequested() && !runLeft) {
        inRun = inRun || (player.played() + 1 >= file.runStartFrame &&
                          engine->scene().name() == file.runScene);
        clock.advance(1.0 / 30.0);
        feeder.beforeFrame();
        engine->frame();
        ++outcome.frames;
    }
    if (!inRun) {
        // The session never reached the run the file names: there is no run to sum up.
        outcome.scene.clear();
    } else if (!runLeft) {
        takeSummary(outcome, *recorder);
        // The run's own state wins over what the events said, as in the runner's report.
        if (platform::Object* o = engine->scene().find("GameController"))
            if (auto* gc = o->getComponent<GameController>()) {
                outcome.score = gc->score;
                outcome.gameOver = gc->getGameOverFlag();
                outcome.gameTime = gc->gameTime;
            }
    }
    outcome.debugTuned = debugTuned(engine->prefs());
    engine->sceneLoaded().unsubscribe(subscription);
    return outcome;
}

} // namespace tapstop
