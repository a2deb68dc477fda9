// Headless play speed of every level, replay playback as the score server plays it, level load
// time and steady play's allocations, through the runner's own code. Each run keeps its data in
// a temporary folder of its own, removed after it.
// Run: build/headless_run_bench (from the repository root or with TAPSTOP_BINARY_DIR set).
//   Autoplay/Level_0N  60 s of autoplay; fails unless the run lasts the whole minute
//   Replay/Level_0N    a recorded five-minute run of the level played again as the score server
//                      plays it; fails unless it comes to the recorded run's score, state and
//                      frames
#include <chrono>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "common/PrefKeys.h"
#include "game/GameController.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneManager.h"
#include "runner/GameSetup.h"
#include "runner/HeadlessReplay.h"
#include "runner/HeadlessRunner.h"
#include "runner/Main.h"
#include "runner/Options.h"
#include "runner/ReplayFile.h"
#include "runner/RunRecorder.h"
#include "runner/TouchFeeder.h"
#include "support/AllocationCounter.h"
#include "support/TempFolder.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;
constexpr int kReplaySeconds = 300;

tapstop::Options benchOptions(const std::string& dataDir) {
    tapstop::Options o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 3;
    o.dataDir = dataDir;
    return o;
}

// The levels the game has, in order.
std::vector<std::string> levelNames() {
    const tapstop::test::TempFolder folder("tapstop-bench-levels");
    platform::SteppedClock clock;
    const auto engine = tapstop::makeGameEngine(benchOptions(folder.path()), &clock, nullptr);
    std::vector<std::string> names;
    for (int n = 1; n < 100; ++n) {
        const std::string name = (n < 10 ? "Level_0" : "Level_") + std::to_string(n);
        if (!engine->scenes().has(name))
            break;
        names.push_back(name);
    }
    return names;
}

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds of play per second: 60 s of a level with the autoplayer, on a fresh store each time
// (so the help dialogs show, as on a first start). The engine's construction is not timed.
void Autoplay(benchmark::State& state, const std::string& level) {
    const platform::LogCapture quiet;
    double simulated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const tapstop::test::TempFolder folder("tapstop-bench-autoplay");
        tapstop::Options options = benchOptions(folder.path());
        options.seconds = 60;
        platform::SteppedClock clock;
        auto engine = tapstop::makeGameEngine(options, &clock, nullptr);
        tapstop::RunRecorder recorder(*engine, "");
        tapstop::TouchFeeder feeder(*engine, recorder, options);
        engine->activateScene(engine->scenes().build(level));
        state.ResumeTiming();
        const long frames = tapstop::runHeadless(*engine, clock, options, feeder);
        state.PauseTiming();
        platform::Object* controller = engine->scene().find("GameController");
        const auto* gc = controller ? controller->getComponent<GameController>() : nullptr;
        if (frames != 60 * 30 || !gc || gc->getGameOverFlag() || gc->score <= 0) {
            state.SkipWithError((level + ": the minute of play did not run to its end (crash, no "
                                         "score or no level)")
                                    .c_str());
            return;
        }
        simulated += static_cast<double>(frames) * kFrame;
        state.ResumeTiming();
    }
    state.counters["play_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

// The runner's own entry point, as `tapstop ARGS` runs it, with its report (the last line it
// prints) parsed; an empty object when it failed.
nlohmann::json runTapstop(std::vector<std::string> args) {
    args.insert(args.begin(), "tapstop");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    std::ostringstream out;
    std::streambuf* const saved = std::cout.rdbuf(out.rdbuf());
    const int status = tapstop::runMain(static_cast<int>(argv.size()), argv.data(), nullptr);
    std::cout.rdbuf(saved);
    if (status != 0)
        return nlohmann::json::object();
    std::string last;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            last = line;
    const nlohmann::json report = nlohmann::json::parse(last, nullptr, false);
    return report.is_object() ? report : nlohmann::json::object();
}

// A recorded five-minute autoplayed run of the level, played as the score server plays one
// (playReplayHeadless: a temporary store, no window, sound, trace or autoplayer). Timed from
// reading the file to the outcome; play_s_per_s counts the process's processor time (one core:
// the replay runs on the main thread), play_s_per_wall_s the time on the clock.
void Replay(benchmark::State& state, const std::string& level) {
    const platform::LogCapture quiet;
    const tapstop::test::TempFolder folder("tapstop-bench-replay");
    const nlohmann::json recorded =
        runTapstop({"--headless", "--scene", level, "--seconds", std::to_string(kReplaySeconds),
                    "--seed", "1", "--autoplay", "--report", "--data-dir", folder.path()});
    const std::string file = folder.path() + "/replays/" + level + ".last.tapreplay";
    if (recorded.empty()) {
        state.SkipWithError((level + ": the run to record failed").c_str());
        return;
    }
    double played = 0;
    double processTime = 0;
    double wallTime = 0;
    for (auto _ : state) {
        const double cpu0 = processSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        const tapstop::ReplayOutcome outcome =
            tapstop::playReplayHeadless(tapstop::ReplayFile::load(file));
        processTime += processSeconds() - cpu0;
        wallTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        if (outcome.scene != level || outcome.score != recorded["score"].get<int>() ||
            outcome.gameOver != recorded["gameOver"].get<bool>() ||
            outcome.gameTime != recorded["gameTime"].get<double>() ||
            outcome.frames != recorded["frames"].get<std::int64_t>()) {
            state.SkipWithError(
                (level + ": the replay came to score " + std::to_string(outcome.score) + " in " +
                 std::to_string(outcome.frames) + " frames, the run to " + recorded.dump())
                    .c_str());
            return;
        }
        played += static_cast<double>(outcome.frames) * kFrame;
    }
    state.counters["play_s_per_s"] = played / processTime;
    state.counters["play_s_per_wall_s"] = played / wallTime;
    state.counters["score"] = recorded["score"].get<double>();
}

// Building and activating the level scene (the budget is 30 ms).
void BM_LoadLevel01(benchmark::State& state) {
    const tapstop::test::TempFolder folder("tapstop-bench-load");
    const tapstop::Options options = benchOptions(folder.path());
    platform::SteppedClock clock;
    auto engine = tapstop::makeGameEngine(options, &clock, nullptr);
    for (auto _ : state) {
        engine->activateScene(engine->scenes().build("Level_01"));
        engine->runFrames(1);
    }
    if (engine->scene().name() != "Level_01")
        state.SkipWithError("the level did not load");
}
BENCHMARK(BM_LoadLevel01)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap allocations per frame of steady play in Level_01 with nobody tapping (the budget is none
// besides audio handles): 20 s to fill the road and the pools, then 40 s counted.
void BM_SteadyPlayAllocations(benchmark::State& state) {
    const tapstop::test::TempFolder folder("tapstop-bench-steady");
    const tapstop::Options options = benchOptions(folder.path());
    double perFrame = 0;
    for (auto _ : state) {
        platform::SteppedClock clock;
        auto engine = tapstop::makeGameEngine(options, &clock, nullptr);
        for (const char* key : PrefKeys::kHelpShownKeys)
            engine->prefs().setInt(key, 1);
        engine->activateScene(engine->scenes().build("Level_01"));
        // No runner around it: a trace recorder would make the game build event data.
        auto play = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                clock.advance(kFrame);
                engine->frame();
            }
        };
        play(20 * 30);
        const long before = bench::allocationCount();
        constexpr int kFrames = 40 * 30;
        play(kFrames);
        perFrame = static_cast<double>(bench::allocationCount() - before) / kFrames;
        if (engine->scene().name() != "Level_01")
            state.SkipWithError("the level did not load");
    }
    state.counters["allocs_per_frame"] = perFrame;
}
BENCHMARK(BM_SteadyPlayAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    for (const std::string& level : levelNames()) {
        benchmark::RegisterBenchmark(("Autoplay/" + level).c_str(), Autoplay, level)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark(("Replay/" + level).c_str(), Replay, level)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
