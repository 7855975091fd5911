#include "level/level_loader.h"

namespace tt {

LevelLoadResult LoadLevelFile(Engine&, const std::string& path) {
    return {false, path + ": level loading is not built yet", -1};
}

LevelLoadResult LoadLevelText(Engine&, std::string_view, const std::string& fileName) {
    return {false, fileName + ": level loading is not built yet", -1};
}

}  // namespace tt
