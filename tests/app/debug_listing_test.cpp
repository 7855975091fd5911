// The runner's routines and tweens commands, on a level whose timer fills for
// two game seconds while its bar and filler tween below it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/runner_process.h"

namespace tt {
namespace {

using apptest::RunnerOutput;
using apptest::RunToEnd;
using nlohmann::json;

// Lists the waiting routines and running tweens of a small level at chosen moments and compares
// them with the level's known timing. Each test sends one script to a new runner and reads the
// answers by their position in it. The sessions use a memory store, so they start without saved
// progress and do not affect one another.
const std::string kTimerLevel = THUMBTOWN_SOURCE_DIR "/tests/app/fixtures/timer_level.json";

RunnerOutput Session(const std::string& commands) {
    return RunToEnd({"--level", kTimerLevel, "--memory-store"}, commands);
}

// Thirty steps are half a second of game time, so a two-second wait has 1.5 left and has been
// running for 0.5. The later run of 2 brings the clock to 2.5 seconds, past the end of the wait,
// and the list must then be empty.
TEST(DebugListing, a_timer_waiting_two_game_seconds_lists_its_wait_and_is_gone_once_done) {
    RunnerOutput r =
        Session("step 30\nroutines Site\nroutines /\nroutines Dock\nrun 2\nroutines Site\n");
    ASSERT_EQ(r.answers.size(), 6u) << r.err;

    const json& listed = r.answers[1];
    ASSERT_TRUE(listed["ok"].get<bool>()) << listed;
    ASSERT_EQ(listed["routines"].size(), 1u) << listed;
    const json& routine = listed["routines"][0];
    EXPECT_EQ(routine["component"], "Cooldown");
    EXPECT_EQ(routine["object"], "Site/Timer");
    EXPECT_EQ(routine["wait"], "gameSeconds");
    EXPECT_NEAR(routine["left"].get<double>(), 1.5, 1e-3);
    EXPECT_NEAR(routine["runningFor"].get<double>(), 0.5, 1e-3);

    // Comparing whole lists works because no command between the two advances time, so the seconds
    // left are identical.
    EXPECT_EQ(r.answers[2]["routines"], listed["routines"]) << "the whole scene holds it too";
    EXPECT_EQ(r.answers[3]["routines"], json::array()) << "another subtree does not";
    EXPECT_EQ(r.answers[5]["routines"], json::array()) << r.answers[5];
}

// Asks for the parent, the child and an unrelated object at the same moment, then for the parent
// again after the two-second fill has ended.
TEST(DebugListing, tweens_below_an_object_show_when_its_path_is_asked) {
    RunnerOutput r = Session(
        "step 30\ntweens Site\ntweens Site/Timer/Bar/Fill\ntweens Dock\nrun 2\ntweens Site\n");
    ASSERT_EQ(r.answers.size(), 6u) << r.err;

    const json& all = r.answers[1]["tweens"];
    // The checks below rely on the order of the list: the bar's scale, the group's alpha, then the
    // fill.
    ASSERT_EQ(all.size(), 3u) << r.answers[1];
    EXPECT_EQ(all[0]["object"], "Site/Timer/Bar");
    EXPECT_EQ(all[0]["kind"], "scale");
    EXPECT_EQ(all[0]["ease"], "OutQuad");
    EXPECT_EQ(all[1]["component"], "CanvasGroup");
    EXPECT_EQ(all[1]["field"], "alpha");

    const json& fill = all[2];
    EXPECT_EQ(fill["object"], "Site/Timer/Bar/Fill");
    EXPECT_EQ(fill["component"], "Image");
    EXPECT_EQ(fill["field"], "fillAmount");
    EXPECT_EQ(fill["kind"], "float");
    EXPECT_EQ(fill["ease"], "Linear");
    // Half a second into a fill of two seconds, the same moment at which the routine test sees 1.5
    // seconds left.
    EXPECT_NEAR(fill["elapsed"].get<double>(), 0.5, 1e-3);
    EXPECT_NEAR(fill["duration"].get<double>(), 2.0, 1e-6);
    EXPECT_EQ(fill["delayLeft"], 0.0);
    EXPECT_EQ(fill["onComplete"], false);

    EXPECT_EQ(r.answers[2]["tweens"], json::array({fill})) << "the child alone";
    EXPECT_EQ(r.answers[3]["tweens"], json::array());

    // Once filled, the display fades out and hides itself when the fade completes.
    const json& after = r.answers[5]["tweens"];
    // At 2.5 seconds the fill is gone from the list.
    ASSERT_EQ(after.size(), 2u) << r.answers[5];
    EXPECT_EQ(after[1]["field"], "alpha");
    EXPECT_EQ(after[1]["onComplete"], true);
}

TEST(DebugListing, bad_paths_and_words_get_an_error_that_says_what_and_the_run_goes_on) {
    const struct {
        const char* line;
        // Compared in full, so the wording is fixed here. The column counts from one: in "tweens
        // Site Dock" the extra word begins at the 13th character.
        const char* error;
    } cases[] = {
        {"routines Nope", "no root object named 'Nope'"},
        {"tweens Site/Nope", "object 'Site' has no child 'Nope'"},
        {"tweens Site//Timer", "path 'Site//Timer' has an empty name"},
        {"routines", "routines needs PATH (example: routines Player)"},
        {"tweens Site Dock", "tweens has extra words from column 13 (example: tweens Canvas)"},
    };
    std::string commands;
    for (const auto& c : cases) commands += std::string(c.line) + "\n";
    // All the bad lines go into one session with a good command at the end, so its success shows
    // that none of the errors stopped the runner.
    RunnerOutput r = Session(commands + "routines Site\n");
    ASSERT_EQ(r.answers.size(), std::size(cases) + 1) << r.err;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].line);
        // Equality of the whole object also rules out extra fields next to the error.
        EXPECT_EQ(r.answers[i], json({{"ok", false}, {"error", cases[i].error}}));
    }
    EXPECT_TRUE(r.answers.back()["ok"].get<bool>()) << r.answers.back();
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
}  // namespace tt
