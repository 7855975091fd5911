// Building the engine a runner session plays in: registry, store, devices,
// level list and the first level.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/headless/runner_options.h"

namespace tt {
class Engine;
}

namespace tt::headless {

void RegisterAllTypes();                      // platform and game component types
std::vector<nlohmann::json> DescribeTypes();  // one object per registered type

class Session {
public:
    explicit Session(const RunnerOptions& options);
    ~Session();
    // Opens the store, loads the first level and starts it; the error text when it failed.
    std::string Start();
    Engine& engine() { return *engine_; }

private:
    void StartLevel();  // runs the loaded level's Starts before any command

    RunnerOptions options_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace tt::headless
