// For benchmarks that play the shipped game: the game level of the
// repository's level list, loaded into an engine of the benchmark's own.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "app/game_types.h"
#include "level/level_list.h"
#include "level/registry.h"
#include "platform/scene/engine.h"

namespace tt::bench {

// Registers every type and loads the game level into `engine` (whose store is
// the in-memory one: a first game every run). False, with the benchmark
// skipped and the reason given, when the level does not load.
inline bool LoadGameLevel(benchmark::State& state, Engine& engine) {
    RegisterPlatformTypes();
    RegisterGameTypes();
    LevelList list = LoadLevelList(std::string(THUMBTOWN_SOURCE_DIR) + "/levels/levels.json");
    if (!list.ok) {
        state.SkipWithError(list.error.c_str());
        return false;
    }
    engine.SetLevelLoader(MakeLevelLoader(list));
    if (!engine.LoadLevelNow(1)) {
        state.SkipWithError("the game level did not load");
        return false;
    }
    return true;
}

}  // namespace tt::bench
