// Fuzz target: any bytes as a level file. The loader must answer with a level
// or with an error that names the file and the place; a crash, a sanitizer
// report, a hang or an error without a place is a finding.
//
// THUMBTOWN_FUZZ_FRAMES=N also plays N frames of every level that loads, so
// that the game's components meet the odd values the loader let through.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/game_types.h"
#include "level/level_loader.h"
#include "level/level_test_types.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"

namespace {

constexpr const char* kFileName = "fuzz.json";
int gFrames = 0;  // frames played after a load that succeeded

// "<file>: <place>: <what>", the place being a JSON path, a line (and column),
// or the file as a whole.
bool NamesThePlace(const std::string& error) {
    const std::string prefix = std::string(kFileName) + ": ";
    if (error.rfind(prefix, 0) != 0) return false;
    const std::string_view rest = std::string_view(error).substr(prefix.size());
    const bool placed =
        rest.starts_with("/") || rest.starts_with("line ") || rest.starts_with("the file ");
    return placed && rest.find(": ") != std::string_view::npos && rest.find(": ") + 2 < rest.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Loads log what was wrong; keep the fuzzer's output readable and its memory flat.
    tt::log::SetSink([](const tt::LogLine&) {});
    tt::log::SetMemoryLimit(64);
    tt::RegisterPlatformTypes();
    tt::RegisterGameTypes();
    tt::leveltest::RegisterLevelTestTypes();
    if (const char* frames = std::getenv("THUMBTOWN_FUZZ_FRAMES")) gFrames = std::atoi(frames);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tt::Engine engine;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tt::LevelLoadResult result = tt::LoadLevelText(engine, text, kFileName);
    if (!result.ok && !NamesThePlace(result.error)) {
        std::fprintf(stderr, "an error that does not name the place: \"%s\"\n",
                     result.error.c_str());
        std::abort();
    }
    for (int f = 0; result.ok && f < gFrames; ++f) engine.Step();
    tt::log::Clear();
    return 0;
}
