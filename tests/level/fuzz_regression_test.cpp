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

// "<file>: <place>: <what>", the place being a JSON path, a line (and
// column), or the file as a whole.
bool NamesThePlace(const std::string& error, const std::string& file) {
    if (error.rfind(file + ": ", 0) != 0) return false;
    const std::string rest = error.substr(file.size() + 2);
    const bool placed =
        rest.rfind("/", 0) == 0 || rest.rfind("line ", 0) == 0 || rest.rfind("the file ", 0) == 0;
    const size_t colon = rest.find(": ");
    return placed && colon != std::string::npos && colon + 2 < rest.size();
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
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        log::Clear();
        Engine engine;
        const std::string name = file.filename().string();
        const LevelLoadResult r = LoadLevelText(engine, ReadBytes(file), name);
        if (r.ok) {
            EXPECT_EQ(r.error, "");
            engine.Step();  // and the level it made plays a frame
        } else {
            EXPECT_TRUE(NamesThePlace(r.error, name)) << r.error;
            EXPECT_EQ(engine.scene().objectCount(), 0u) << "a refused level leaves nothing";
        }
    }
}

}  // namespace
}  // namespace tt
