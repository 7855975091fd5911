// Update dispatch and routine resume costs of the engine core.
#include <benchmark/benchmark.h>

#include "platform/routines/routine_scheduler.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tt {
namespace {

// Gives both benchmarks one increment as their work, so the time measured is mostly the engine's
// calling cost. One benchmark drives it through Update, the other through Tick, each in an engine
// of its own and without a whole engine step.
class Counter : public ComponentOf<Counter> {
public:
    TT_COMPONENT(Counter);
    int n = 0;
    void Update() override { ++n; }
    // Never returns, so one routine per component lasts the whole run: each resume adds one to n
    // and suspends again.
    Routine Tick() {
        while (true) {
            co_await NextFrame();
            ++n;
        }
    }
};

void BM_UpdateDispatch(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine.scene().CreateObject("C")->AddComponent<Counter>();
    engine.scene().RunStarts();
    for (auto _ : state) engine.scene().RunUpdates();
    state.SetItemsProcessed(state.iterations() * count);
    // An inverted rate, elapsed time over updates done: 10000 components at 50 us a pass give 5
    // ns.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000);

void BM_RoutineResume(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* c = engine.scene().CreateObject("R")->AddComponent<Counter>();
        c->StartRoutine(c->Tick());
    }
    Time& time = engine.time();
    for (auto _ : state) {
        // Timed too, its cost spread over the count routines.
        time.BeginFrame(1.0f / 60.0f);
        engine.routines().ResumeAfterUpdate();
    }
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(10000);

}  // namespace
}  // namespace tt
