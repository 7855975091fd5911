// The level list: levels/levels.json names the level files in order, so that
// levels can hand over to each other by index (Engine::LoadLevel).
//
//   {"levels": ["splash.json", "game.json"]}     paths relative to the list file
#pragma once

#include <string>
#include <vector>

#include "platform/scene/engine.h"

namespace tt {

struct LevelList {
    bool ok = false;
    std::string error;               // "<file>: <json path>: <what was expected>" when !ok
    std::string path;                // the list file as given
    std::vector<std::string> files;  // level files, resolved against the list's folder
};

LevelList LoadLevelList(const std::string& path);

// A loader for Engine::SetLevelLoader: loads files[index], logging the error
// of a level that does not load (or an index the list does not have).
Engine::LevelLoader MakeLevelLoader(LevelList list);

}  // namespace tt
