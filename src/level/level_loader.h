// Loading a level file into the scene (the format: docs/level-format.md).
//
// A load is all or nothing: every object and component of the level is made
// first, then every field is set (so references may point forward), and on any
// error everything the load made is removed again. Objects wake only when the
// whole level is in place, so every Awake of a load runs before any Start.
#pragma once

#include <string>
#include <string_view>

namespace tt {

class Engine;
class Scene;

struct LevelLoadResult {
    bool ok = false;
    std::string error;   // "<file>: <json path>: <what was expected>" when !ok
    int nextLevel = -1;  // the level this one hands over to, if it names one
};

// Loads a level into the engine's scene next to whatever is already there
// (Engine::LoadLevelNow clears the scene first). Call it between frames: on an
// error it flushes the scene's deferred destruction to take its objects out.
LevelLoadResult LoadLevelFile(Engine& engine, const std::string& path);
LevelLoadResult LoadLevelText(Engine& engine, std::string_view json, const std::string& fileName);

// A check of a whole level's data that code above the engine adds (two objects
// whose save keys would meet, the names in the animation set-ups). Each runs
// after every successful load, before the level wakes, and reports through
// the log: what it costs falls on the load, not on a frame of play. Adding the
// same check again changes nothing.
using LevelCheck = void (*)(const Scene& scene);
void AddLevelCheck(LevelCheck check);

// What the last successful load into this engine's scene read; an empty name,
// empty file and nextLevel -1 when nothing was loaded yet.
struct LevelInfo {
    std::string name;
    std::string file;
    int nextLevel = -1;
};
LevelInfo CurrentLevelInfo(Engine& engine);

}  // namespace tt
