// Placeholder with the agreed interface; the level change fills it in.
#pragma once

#include <string>
#include <string_view>

namespace tt {

class Engine;

struct LevelLoadResult {
    bool ok = false;
    std::string error;      // "<file>: <json path>: <what was expected>" when !ok
    int nextLevel = -1;     // the level this one hands over to, if it names one
};

// Loads a level into the engine's scene: all or nothing. On error nothing of
// the level stays in the scene.
LevelLoadResult LoadLevelFile(Engine& engine, const std::string& path);
LevelLoadResult LoadLevelText(Engine& engine, std::string_view json, const std::string& fileName);

}  // namespace tt
