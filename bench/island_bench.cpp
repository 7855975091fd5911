// The default level headless with the autopilot playing: the cost of one
// frame (the bot's look and input, then the engine's step) over the first ten
// minutes of a first game, from the character choice to the upgrades and the
// second site. Goal: a median of 10 microseconds at most, a 99th percentile
// of 50 at most.
//
// Besides the mean per iteration, the counters give the median and the 99th
// percentile of the single frames (microseconds).
//
// Measured on the build machines (Release, two cores of a loaded machine,
// three runs): median 8.7-8.8 us, 99th percentile 26 us, with about 4500
// objects; 87k instructions a frame in the engine's step and 27k in the
// autopilot (callgrind). From 20-22 us and 220-365 us: tree searches with a
// cast per component (the autopilot's surveys, the tutorial's goals), a
// virtual Update and LateUpdate on every component, and a forty-step search
// in every capsule-box test.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/bot/autopilot.h"
#include "game_level.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace {

constexpr int kFrames = 60 * 600;  // ten minutes of game at the fixed step

void BM_IslandFrameWithBot(benchmark::State& state) {
    tt::Engine engine;
    if (!tt::bench::LoadGameLevel(state, engine)) return;
    tt::bot::Autopilot pilot(engine);
    std::vector<double> micros;
    micros.reserve(kFrames);
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        pilot.Tick();
        engine.Step();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["objects"] = static_cast<double>(engine.scene().objectCount());
    state.counters["sites_built"] = pilot.lastView().sitesBuilt;
    tt::log::Clear();
}
BENCHMARK(BM_IslandFrameWithBot)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
