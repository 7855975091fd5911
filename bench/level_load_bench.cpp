// Loading a level with many objects at the top, as a generated or pasted level
// may have: the loader's checks (unique names among siblings) must grow with
// the number of objects, not with its square. Prints the time per load.
#include <benchmark/benchmark.h>

#include <string>

#include "level/level_loader.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tt {
namespace {

std::string LevelWithRoots(int count, int childrenOfOne) {
    std::string text = R"({"name": "Many", "objects": [)";
    for (int i = 0; i < count; ++i) {
        if (i) text += ',';
        text += R"({"name": "Object)" + std::to_string(i) + R"(", "position": [1, 0, 2]})";
    }
    if (childrenOfOne > 0) {
        text += R"(, {"name": "Parent", "children": [)";
        for (int i = 0; i < childrenOfOne; ++i) {
            if (i) text += ',';
            text += R"({"name": "Child)" + std::to_string(i) + R"("})";
        }
        text += "]}";
    }
    return text + "]}";
}

// Argument: root objects; a second argument: children under one of them.
void BM_LoadLevel_ManyObjects(benchmark::State& state) {
    const std::string text =
        LevelWithRoots(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        Engine engine;
        LevelLoadResult r = LoadLevelText(engine, text, "many.json");
        if (!r.ok) return state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(engine.scene().objectCount());
    }
    state.counters["objects"] = static_cast<double>(state.range(0) + state.range(1));
}
BENCHMARK(BM_LoadLevel_ManyObjects)
    ->Args({5000, 0})
    ->Args({20000, 0})
    ->Args({100000, 0})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace tt
