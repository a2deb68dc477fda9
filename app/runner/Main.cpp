#include "runner/Main.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/DebugUnlock.h"
#include "game/GameController.h"
#include "levels/DailyChallenge.h"
#include "levels/LevelDifficulty.h"
#include "platform/audio/SoundBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "runner/CrashReplayHost.h"
#include "runner/GameSetup.h"
#include "runner/HeadlessRunner.h"
#include "runner/LevelCommands.h"
#include "runner/Options.h"
#include "runner/OutputCheck.h"
#include "runner/ReplayFile.h"
#include "runner/ReplayPlayer.h"
#include "runner/ReplayPrefs.h"
#include "runner/ReplayRecorder.h"
#include "runner/RunRecorder.h"
#include "runner/TapScript.h"
#include "runner/TouchFeeder.h"

namespace tapstop {

namespace {
// A seed for a window run started without --seed: from the system's entropy, kept within what
// --seed accepts back and never 0.
std::uint64_t freshSeed() {
    std::random_device device;
    const std::uint64_t high = device(), low = device();
    return ((high << 32 | low) & 0x7fffffffffffffffull) | 1u;
}

constexpr int kRunFailed = 1;
constexpr int kBadInput = 2;

int fail(const std::string& message, int status = kBadInput) {
    std::cerr << "tapstop: " << message << '\n';
    return status;
}

nlohmann::json report(platform::Engine& engine, const Options& options, const std::string& scene,
                      long frames, const RunRecorder& recorder,
                      std::optional<double> firstPictureMs) {
    nlohmann::json report = {{"scene", scene},
                             {"activeScene", engine.scene().name()},
                             {"frames", frames},
                             {"seconds", engine.time().realtimeSinceStartup()},
                             {"seed", options.seed}};
    // Only a window has pictures; its time to the first one varies from run to run.
    if (firstPictureMs)
        report["firstFrameMs"] = std::round(*firstPictureMs * 10) / 10;
    const nlohmann::json summary = recorder.summary();
    for (auto it = summary.begin(); it != summary.end(); ++it)
        report[it.key()] = it.value();
    // The run's own state wins over what the events said, when the scene has a run.
    if (platform::Object* o = engine.scene().find("GameController"))
        if (auto* gc = o->getComponent<GameController>()) {
            report["score"] = gc->score;
            report["gameTime"] = gc->gameTime;
            report["gameOver"] = gc->getGameOverFlag();
            report["difficulty"] = levelDifficultyName(gc->difficulty);
            report["best"] = gc->getBestScore();
            report["newBest"] = gc->isNewBest();
        }
    return report;
}

// A run ready to play: the engine with its first scene active, and what records and feeds it.
// Members go in reverse order, the engine last.
struct PreparedRun {
    std::unique_ptr<platform::Engine> engine;
    std::string scene;
    std::unique_ptr<RunRecorder> recorder;
    std::unique_ptr<TouchFeeder> feeder;
    std::unique_ptr<ReplayRecorder> recording;
    std::unique_ptr<ReplayPlayer> player;
    std::unique_ptr<CrashReplayHost> crashReplay;
};

// A fault once the inputs and outputs were found good: the run fails, not its inputs.
class RunFailed : public platform::Error {
public:
    using platform::Error::Error;
};

// The recorders, the feeder and the crash replay around a built engine, then its first scene
// started.
void startPrepared(PreparedRun& run, const Options& options, bool headless,
                   platform::SteppedClock& steppedClock, const std::optional<ReplayFile>& replay,
                   std::vector<ScriptedTap> taps, std::unique_ptr<platform::Scene> first,
                   bool debugEntered) {
    platform::Engine& engine = *run.engine;
    run.feeder = std::make_unique<TouchFeeder>(engine, *run.recorder, options, std::move(taps));
    if (replay) {
        run.player =
            std::make_unique<ReplayPlayer>(engine, steppedClock, *replay, run.recorder.get());
    } else {
        run.recording = std::make_unique<ReplayRecorder>(
            engine, options, run.scene,
            platform::defaultDataDirectory(options.dataDir) + "/replays");
        run.recorder->setEventTap(
            [r = run.recording.get()](std::string_view event, const nlohmann::json& data) {
                r->gameEvent(event, data);
            });
    }
    run.feeder->setReplay(run.recording.get(), run.player.get());
    // Before the scene, so the game-over dialog knows it can offer the replay.
    if (!headless && run.recording)
        run.crashReplay = std::make_unique<CrashReplayHost>(engine, *run.recording);
    if (run.recording && debugEntered)
        run.recording->recordDebugEntered();
    engine.activateScene(std::move(first));
    if (debugEntered)
        announceDebugMode(engine);
}

// Builds the engine and starts its first scene; raises platform::Error for bad inputs and
// outputs, RunFailed for what goes wrong after. Touches no window, so it may run beside the
// window's opening.
PreparedRun prepareRun(const Options& options, bool headless, platform::RealClock* clock,
                       platform::SteppedClock& steppedClock,
                       std::unique_ptr<platform::SoundBackend> sound,
                       const std::optional<ReplayFile>& replay, std::vector<ScriptedTap> taps) {
    PreparedRun run;
    run.engine = makeGameEngine(options, clock, std::move(sound));
    platform::Engine& engine = *run.engine;
    if (replay && !engine.scenes().has(replay->startScene))
        throw platform::Error("Replay " + options.replayFile + ": its scene '" +
                              replay->startScene + "' is not in this game");
    if (replay)
        startFromReplay(engine, *replay);
    // Before the first scene is built, so its behaviours see debug mode at their creation.
    // A replay's stored values hold the key already: the file says whether the session entered.
    const bool debugEntered =
        replay ? replay->debug : options.debug && DebugUnlock::enter(engine.prefs());
    // A replay keeps the mark it recorded; otherwise only --daily starts a daily run.
    if (!replay)
        markDailyRun(engine.prefs(), options.daily);
    run.scene = options.daily.empty() ? startScene(engine, options)
                                      : DailyChallenge::of(options.daily, engine.prefs()).level;
    checkOutputs(options, {engine.assets().find("scenes/" + run.scene + ".json")});
    std::unique_ptr<platform::Scene> first = engine.scenes().build(run.scene);

    run.recorder = std::make_unique<RunRecorder>(engine, options.traceFile);
    try {
        startPrepared(run, options, headless, steppedClock, replay, std::move(taps),
                      std::move(first), debugEntered);
    } catch (const platform::Error& e) {
        throw RunFailed(e.what());
    }
    return run;
}

// Everything a run needs, checked and read before any output is opened.
int run(Options options, const WindowFrontEnd* window) {
    const bool headless = options.headless || !window;
    if (headless && !options.screenshotFile.empty())
        return fail("--screenshot needs the window (drop --headless)");
    // A player meets new traffic at every start; scripts run headless, where 1 keeps them exact.
    // The seed drawn goes into the replay and the report like a given one.
    if (!headless && !options.seedGiven && options.replayFile.empty())
        options.seed = freshSeed();
    platform::SteppedClock steppedClock;
    platform::WallClock wallClock;
    std::optional<ReplayFile> replay;
    std::unique_ptr<GameWindow> gameWindow;
    PreparedRun prepared;
    try {
        if (!options.replayFile.empty()) {
            replay = ReplayFile::load(options.replayFile);
            takeReplayOptions(*replay, options);
            // The engine must first read the time the recorded one read.
            steppedClock.set(replay->startTime);
        }
        std::vector<ScriptedTap> taps;
        if (!options.tapsFile.empty())
            taps = readTapScript(options.tapsFile);
        checkOutputs(options, {options.tapsFile, options.replayFile, preferencesFile(options)});
        // A replay runs on the recorded time, in the window too.
        platform::RealClock* clock =
            headless || replay ? static_cast<platform::RealClock*>(&steppedClock) : &wallClock;
        if (headless) {
            prepared = prepareRun(options, headless, clock, steppedClock, nullptr, replay,
                                  std::move(taps));
        } else {
            // Opening the window (mostly loading and starting the graphics driver) takes longer
            // than building the engine and its first scene; side by side, the first picture
            // comes sooner.
            auto preparing = std::async(std::launch::async, prepareRun, std::cref(options),
                                        headless, clock, std::ref(steppedClock),
                                        window->makeSound(), std::cref(replay), std::move(taps));
            std::string windowError;
            gameWindow = window->open(options, windowError);
            // A fault in the inputs is the run's answer, whether or not a window came.
            prepared = preparing.get();
            if (!gameWindow) {
                platform::Log::error(windowError);
                return kRunFailed;
            }
        }
    } catch (const RunFailed& e) {
        return fail(e.what(), kRunFailed);
    } catch (const platform::Error& e) {
        return fail(e.what());
    }
    platform::Engine& engine = *prepared.engine;
    long frames = 0;
    std::optional<double> firstPictureMs;
    if (headless) {
        frames = runHeadless(engine, steppedClock, options, *prepared.feeder);
    } else {
        const WindowRunResult result =
            gameWindow->run(engine, *prepared.feeder, prepared.crashReplay.get());
        gameWindow.reset();
        if (result.status != 0)
            return result.status;
        frames = static_cast<long>(engine.time().frameCount());
        firstPictureMs = result.firstPictureMs;
    }
    if (prepared.recording)
        prepared.recording->finish();
    try {
        prepared.recorder->finish();
    } catch (const platform::Error& e) {
        return fail(e.what(), kRunFailed);
    }
    if (options.report) {
        const nlohmann::json summary =
            report(engine, options, prepared.scene, frames, *prepared.recorder, firstPictureMs);
        std::cout << summary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << std::endl;
        if (!std::cout)
            return fail("the report cannot be written to the standard output", kRunFailed);
    }
    return 0;
}
} // namespace

int runMain(int argc, char** argv, const WindowFrontEnd* window) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto parsed = parseOptions(args, error);
    if (!parsed)
        return fail(error);
    if (parsed->help) {
        std::cout << usageText() << std::flush;
        return std::cout ? 0 : kRunFailed;
    }
    if (!parsed->checkLevelFile.empty())
        return checkLevelCommand(*parsed);
    if (!parsed->newLevelName.empty())
        return newLevelCommand(*parsed);
    try {
        return run(*parsed, window);
    } catch (const platform::Error& e) {
        return fail(e.what(), kRunFailed);
    }
}

} // namespace tapstop
