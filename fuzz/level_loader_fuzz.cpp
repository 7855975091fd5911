// Fuzz target: any bytes as a level file. The loader must answer with a level
// or with an error that names the file and the place; a crash, a sanitizer
// report, a hang or an error without a place is a finding.
//
// THUMBTOWN_FUZZ_FRAMES=N also plays N frames of every level that loads, so
// that the game's components meet the odd values the loader let through.
//
// A level's "parts" are read from a private folder of copies of the part
// files the seeds name (tests/level/fuzz_level_folder.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/game_types.h"
#include "level/fuzz_level_folder.h"
#include "level/level_loader.h"
#include "level/level_test_types.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"

namespace {

int gFrames = 0;  // frames played after a load that succeeded
tt::leveltest::FuzzLevelFolder* gFolder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Loads log what was wrong; keep the fuzzer's output readable and its memory flat.
    tt::log::SetSink([](const tt::LogLine&) {});
    tt::log::SetMemoryLimit(64);
    tt::RegisterPlatformTypes();
    tt::RegisterGameTypes();
    tt::leveltest::RegisterLevelTestTypes();
    if (const char* frames = std::getenv("THUMBTOWN_FUZZ_FRAMES")) gFrames = std::atoi(frames);

    // Removed when the fuzzer ends the process with exit().
    static tt::leveltest::FuzzLevelFolder folder;
    gFolder = &folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tt::Engine engine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tt::LevelLoadResult result = tt::LoadLevelText(engine, text, gFolder->levelPath());
    if (!result.ok && !gFolder->NamesThePlace(result.error)) {
        std::fprintf(stderr, "an error that does not name the place: \"%s\"\n",
                     result.error.c_str());
        std::abort();
    }
    for (int f = 0; result.ok && f < gFrames; ++f) engine.Step();
    tt::log::Clear();
    return 0;
}
