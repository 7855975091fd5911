#include "app/headless/session_setup.h"

#include "core/game_types.h"
#include "level/level_loader.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/reflection.h"
#include "platform/sqlite_store.h"

namespace tt::headless {

void RegisterAllTypes() {
    RegisterGameTypes();
}

std::vector<nlohmann::json> DescribeTypes() {
    std::vector<nlohmann::json> out;
    for (const TypeInfo* type : AllTypeInfos()) {
        nlohmann::json ops = nlohmann::json::array();
        for (const OperationInfo& op : type->operations)
            ops.push_back({{"name", op.name}, {"signature", op.signature}});
        out.push_back(
            {{"type", type->name}, {"fields", nlohmann::json::array()}, {"operations", ops}});
    }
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
    if (options_.levelFile.empty())
        return "thumbtown-headless: no level list reader yet; use --level FILE";
    LevelLoadResult loaded = LoadLevelFile(*engine_, options_.levelFile);
    if (!loaded.ok) return loaded.error;
    return {};
}

}  // namespace tt::headless
