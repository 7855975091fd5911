// The save keys of the level's house plots and tiles, built by joining names,
// checked against each other once per level: two different things that would
// write the same key are a level-data error (their progress would overwrite
// each other's). A design tile and the restore copy that stands for it share
// their keys on purpose and are the same thing here.
#pragma once

#include <string>
#include <vector>

namespace tt {

class Scene;

struct SaveKeyClash {
    std::string key;
    std::string first;  // what writes it, with its path
    std::string second;
};

std::vector<SaveKeyClash> FindCollidingHouseKeys(const Scene& scene);
void ReportCollidingHouseKeys(const Scene& scene);  // one error line per clash

}  // namespace tt
