// The runner starts the level before it reads a command, so a command sent
// before the first frame acts on the player's saved progress.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "app/runner_process.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using apptest::RunnerOutput;
using apptest::RunToEnd;

TEST(RunnerStart, a_click_before_the_first_frame_adds_to_the_saved_money) {
    const fs::path dir =
        fs::temp_directory_path() / ("tt-runner-start-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string save = (dir / "save.sqlite").string();

    RunnerOutput first = RunToEnd({"--save", save}, "store-set moneyCount int 5700\n");
    ASSERT_EQ(first.answers.size(), 1u) << first.err;
    ASSERT_TRUE(first.answers[0]["ok"].get<bool>()) << first.answers[0];

    const std::string panel = "Canvas/InGamePanel/DebugPanel";
    RunnerOutput second =
        RunToEnd({"--save", save}, "click Canvas/InGamePanel/DebugButton\nclick " + panel +
                                       "/Money100Button\nstore moneyCount\n");
    ASSERT_EQ(second.answers.size(), 3u) << second.err;
    EXPECT_EQ(second.answers[2]["value"], 5800) << second.answers[2];
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tt
