// Headless play speed and level load time, through the same set-up the runner uses.
// Run: build/headless_run_bench (from the repository root or with TAPSTOP_BINARY_DIR set).
#include <benchmark/benchmark.h>

#include "game/PrefKeys.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneManager.h"
#include "runner/GameSetup.h"
#include "runner/HeadlessRunner.h"
#include "runner/Options.h"
#include "runner/RunRecorder.h"
#include "runner/TouchFeeder.h"
#include "support/AllocationCounter.h"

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
        simulated +=
            static_cast<double>(tapstop::runHeadless(*engine, clock, options, feeder)) / 30.0;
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

// Heap allocations per frame of steady play in Level_01 with nobody tapping (the budget is none
// besides audio handles): 20 s to fill the road and the pools, then 40 s counted.
void BM_SteadyPlayAllocations(benchmark::State& state) {
    const tapstop::Options options = benchOptions();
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
                clock.advance(1.0 / 30.0);
                engine->frame();
            }
        };
        play(20 * 30);
        const long before = bench::allocationCount();
        constexpr int kFrames = 40 * 30;
        play(kFrames);
        perFrame = static_cast<double>(bench::allocationCount() - before) / kFrames;
    }
    state.counters["allocs_per_frame"] = perFrame;
}
BENCHMARK(BM_SteadyPlayAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
