// The inputs kept in fixtures/fuzz/ are answered with a level or with an
// error that names the file and the place. The folder holds every input the
// level loader's fuzz target (scripts/fuzz.sh) ever found trouble with, and
// hand-written ones of the kinds it hunts for: nesting, bytes that are not
// UTF-8, numbers past their kind, self-reference, sheer size. They also seed
// the fuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_types.h"
#include "level/fuzz_level_folder.h"
#include "level/level_loader.h"
#include "level/level_test_types.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FuzzRegression, every_kept_finding_loads_as_a_level_or_an_error_that_names_the_place) {
    RegisterPlatformTypes();
    RegisterGameTypes();
    leveltest::RegisterLevelTestTypes();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(leveltest::Fixture("fuzz")))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    const leveltest::FuzzLevelFolder folder;  // where the fuzzer found their parts
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        log::Clear();
        Engine engine;
        const LevelLoadResult r = LoadLevelText(engine, ReadBytes(file), folder.levelPath());
        if (r.ok) {
            EXPECT_EQ(r.error, "");
            engine.Step();  // and the level it made plays a frame
        } else {
            EXPECT_TRUE(folder.NamesThePlace(r.error)) << r.error;
            EXPECT_EQ(engine.scene().objectCount(), 0u) << "a refused level leaves nothing";
        }
    }
}

}  // namespace
}  // namespace tt
