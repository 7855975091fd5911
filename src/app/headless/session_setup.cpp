#include "app/headless/session_setup.h"

#include <filesystem>

#include "app/game_types.h"
#include "level/level_list.h"
#include "level/level_loader.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/store/sqlite_store.h"

namespace tt::headless {

namespace {
constexpr int kGameLevelIndex = 1;  // entry 0 is the splash level, which hands over to it
}

void RegisterAllTypes() {
    RegisterPlatformTypes();
    RegisterGameTypes();
}

std::vector<nlohmann::json> DescribeTypes() {
    std::vector<nlohmann::json> out;
    for (nlohmann::json& type : DescribeComponentTypes()) out.push_back(std::move(type));
    return out;
}

Session::Session(const RunnerOptions& options) : options_(options) {
    EngineConfig config;
    config.randomSeed = options.seed;
    config.fixedStep = options.step;
    engine_ = std::make_unique<Engine>(config);
}

Session::~Session() = default;

std::string Session::Start() {
    if (!options_.memoryStore) {
        const std::string path = options_.savePath.empty() ? DefaultSavePath() : options_.savePath;
        StoreOpenResult opened = OpenSqliteStore(path);
        // A save that cannot be opened is reported and play goes on in memory;
        // the damaged file is left as it is.
        if (!opened.error.empty()) log::Error(opened.error);
        engine_->SetStore(std::move(opened.store));
    }

    // The list is read even when --level names the file, so that levels the
    // game asks for later (Engine::LoadLevel) still load by index.
    const bool listGiven = !options_.levelListFile.empty();
    const std::string listPath =
        listGiven ? options_.levelListFile : DefaultLevelsDir() + "/levels.json";
    std::error_code ec;
    const bool useList =
        listGiven || options_.levelFile.empty() || std::filesystem::exists(listPath, ec);
    LevelList list;
    if (useList) {
        list = LoadLevelList(listPath);
        if (list.ok) {
            engine_->SetLevelLoader(MakeLevelLoader(list));
        } else if (listGiven || options_.levelFile.empty()) {
            return list.error;
        } else {
            // The level to play is named; a broken default list only costs the
            // game its level changes, so say so and play.
            log::Warning(list.error + " (levels asked for by index will not load)");
        }
    }

    if (!options_.levelFile.empty()) {
        LevelLoadResult loaded = LoadLevelFile(*engine_, options_.levelFile);
        if (!loaded.ok) return loaded.error;
        StartLevel();
        return {};
    }
    if (list.files.size() <= static_cast<size_t>(kGameLevelIndex))
        return list.path + ": the list names " + std::to_string(list.files.size()) +
               " level(s); the game level is entry " + std::to_string(kGameLevelIndex) +
               " (counting from 0)";
    // Through the engine, so that the game sees which level it is in; the
    // level list's loader has already logged (and echoed) what was wrong.
    if (!engine_->LoadLevelNow(kGameLevelIndex))
        return "thumbtown-headless: the game level " + list.files[kGameLevelIndex] +
               " did not load";
    StartLevel();
    return {};
}

void Session::StartLevel() {
    // The level restores its saved state in its Starts. A command read before
    // the first frame (a click on a money button) would otherwise act on the
    // level data's values and save over the player's progress.
    engine_->scene().RunStarts();
}

}  // namespace tt::headless
