// Headless play speed and level load time, through the same set-up the runner uses.
// Run: build/headless_run_bench (from the repository root or with TAPSTOP_BINARY_DIR set).
#include <benchmark/benchmark.h>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "runner/GameSetup.h"
#include "runner/Options.h"
#include "runner/RunRecorder.h"
#include "runner/TouchFeeder.h"

namespace {

tapstop::Options benchOptions() {
    tapstop::Options o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 3;
    o.dataDir = "/tmp/tapstop-bench";
    return o;
}

// Seconds of play simulated per second of wall time: 60 s of Level_01 with the autoplayer.
void BM_HeadlessLevel01(benchmark::State& state) {
    const tapstop::Options options = benchOptions();
    double simulated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::SteppedClock clock;
        auto engine = tapstop::makeGameEngine(options, &clock, nullptr);
        tapstop::RunRecorder recorder(*engine, "");
        tapstop::TouchFeeder feeder(*engine, recorder, options);
        engine->activateScene(engine->scenes().build("Level_01"));
        state.ResumeTiming();
        for (int frame = 0; frame < 60 * 30; ++frame) {
            clock.advance(1.0 / 30.0);
            feeder.beforeFrame();
            engine->frame();
        }
        simulated += 60.0;
    }
    state.counters["play_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessLevel01)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Building and activating the level scene (the budget is 30 ms).
void BM_LoadLevel01(benchmark::State& state) {
    const tapstop::Options options = benchOptions();
    platform::SteppedClock clock;
    auto engine = tapstop::makeGameEngine(options, &clock, nullptr);
    for (auto _ : state) {
        engine->activateScene(engine->scenes().build("Level_01"));
        engine->runFrames(1);
    }
}
BENCHMARK(BM_LoadLevel01)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
