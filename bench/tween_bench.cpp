// Tween step and start costs, and the heap allocations they make once the
// manager is warm (counted by replacing the global allocator in this program).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/tweens/tween.h"

namespace {
std::atomic<long> gAllocations{0};
}

// The replacements pair malloc with free themselves; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace tt {
namespace {

constexpr float kForever = 1e9f;  // tweens that never finish inside a benchmark

std::vector<SceneObject*> MakeObjects(Engine& engine, int count) {
    std::vector<SceneObject*> objects;
    objects.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) objects.push_back(engine.scene().CreateObject("T"));
    return objects;
}

void ReportPer(benchmark::State& state, const char* name, int perIteration, long allocations) {
    const double items = static_cast<double>(state.iterations()) * perIteration;
    state.counters[name] =
        benchmark::Counter(items, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_tween"] = static_cast<double>(allocations) / items;
}

// One advance over `count` local moves with the default ease.
void BM_TweenStep(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    TweenManager& tweens = engine.tweens();
    for (SceneObject* o : MakeObjects(engine, count)) tweens.LocalMove(*o, {1, 2, 3}, kForever);
    tweens.Advance(0.0f);  // reads the start values
    const long before = gAllocations.load();
    for (auto _ : state) tweens.Advance(1.0f / 60.0f);
    ReportPer(state, "ns_per_tween", count, gAllocations.load() - before);
}
BENCHMARK(BM_TweenStep)->Arg(10000);

// The kinds the game starts most: world moves, jumps, rotations, scales, punches.
void BM_TweenStepMixed(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    TweenManager& tweens = engine.tweens();
    int i = 0;
    for (SceneObject* o : MakeObjects(engine, count)) {
        switch (i++ % 5) {
            case 0:
                tweens.Move(*o, {1, 2, 3}, kForever);
                break;
            case 1:
                tweens.Jump(*o, {4, 0, 4}, 1, 1, kForever).SetEase(Ease::Linear);
                break;
            case 2:
                tweens.LocalRotate(*o, {0, 90, 0}, kForever);
                break;
            case 3:
                tweens.Scale(*o, 0.5f, kForever);
                break;
            case 4:
                tweens.PunchScale(*o, {0.2f, 0.2f, 0.2f}, 1e4f);
                break;
        }
    }
    tweens.Advance(0.0f);
    const long before = gAllocations.load();
    for (auto _ : state) tweens.Advance(1.0f / 60.0f);
    ReportPer(state, "ns_per_tween", count, gAllocations.load() - before);
}
BENCHMARK(BM_TweenStepMixed)->Arg(10000);

// Starting `count` tweens (with a small completion action) on a warm manager;
// killing them again is left out of the timing.
void BM_TweenStart(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    TweenManager& tweens = engine.tweens();
    std::vector<SceneObject*> objects = MakeObjects(engine, count);
    int done = 0;
    auto startAll = [&] {
        for (SceneObject* o : objects)
            tweens.Jump(*o, {1, 0, 1}, 1, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&done, o] {
                done += o != nullptr;
            });
    };
    auto killAll = [&] {
        for (SceneObject* o : objects) tweens.Kill(*o);
        tweens.Advance(0.0f);  // sweeps the stale entries
    };
    startAll();  // warm: the pool, the lists and the target index reach their size
    killAll();
    long allocations = 0;
    for (auto _ : state) {
        const long before = gAllocations.load();
        startAll();
        allocations += gAllocations.load() - before;
        state.PauseTiming();
        killAll();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(done);
    ReportPer(state, "ns_per_start", count, allocations);
}
BENCHMARK(BM_TweenStart)->Arg(10000);

// Whole lives: start, run to the end, complete, restart from the completion.
void BM_TweenLifeCycle(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    TweenManager& tweens = engine.tweens();
    std::vector<SceneObject*> objects = MakeObjects(engine, count);
    struct Pop {
        TweenManager* tweens;
        SceneObject* object;
        void operator()() const { tweens->Scale(*object, 1.2f, 0.05f).OnComplete(*this); }
    };
    for (SceneObject* o : objects) Pop{&tweens, o}();
    for (int i = 0; i < 10; ++i) tweens.Advance(1.0f / 60.0f);
    const long before = gAllocations.load();
    for (auto _ : state) tweens.Advance(1.0f / 60.0f);
    ReportPer(state, "ns_per_tween", count, gAllocations.load() - before);
}
BENCHMARK(BM_TweenLifeCycle)->Arg(10000);

}  // namespace
}  // namespace tt
