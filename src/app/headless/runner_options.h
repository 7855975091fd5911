// The runner's command-line options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tt::headless {

struct RunnerOptions {
    std::string levelFile;      // empty: the game level of the level list
    std::string levelListFile;  // empty: levels/levels.json of the levels folder
    std::string savePath;       // empty: the default save file
    bool memoryStore = false;   // keep the store in memory, touch no file
    std::string commandsFile;   // empty: standard input
    float step = 1.0f / 60.0f;  // fixed frame step in seconds
    uint64_t seed = 12345;      // seed of the shared random generator
    bool listComponents = false;
    bool bot = false;          // the autopilot plays instead of reading commands
    double botSeconds = 1800;  // game seconds the autopilot plays at most
    bool botTrace = false;     // print each change of the autopilot's activity
    bool botHuman = false;     // the autopilot at a person's pace
    bool help = false;
};

struct OptionsResult {
    std::optional<RunnerOptions> options;  // empty when the command line was wrong
    std::string error;                     // what was wrong, when it was
};

OptionsResult ParseOptions(const std::vector<std::string>& args);  // without the program name
std::string UsageText();         // options and every command with an example
std::string DefaultLevelsDir();  // THUMBTOWN_LEVELS_DIR when it exists, else ./levels

}  // namespace tt::headless
