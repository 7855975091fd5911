// An hour of autopilot play on the default level stays flat: after the first
// half hour (the island is done by then) nothing keeps growing, and the log
// stays quiet. The six-hour form is scripts/soak.sh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/soak/soak.h"

namespace tt::soak {
namespace {

TEST(Soak, an_hour_of_play_keeps_every_count_flat_and_the_log_quiet) {
#ifdef THUMBTOWN_SANITIZED_BUILD
    GTEST_SKIP() << "growth check; the sanitized build runs the bot in the island tests";
#endif
    SoakOptions o;
    o.levelsDir = std::string(THUMBTOWN_SOURCE_DIR) + "/levels";
    o.gameSeconds = 3600;
    o.baselineSeconds = 1800;
    const SoakReport r = RunSoak(o, nullptr);
    ASSERT_TRUE(r.started);
    std::string detail;
    for (const SoakSample& s : r.samples) detail += FormatSample(s) + "\n";
    for (const std::string& l : r.logLines) detail += l + "\n";
    EXPECT_EQ(r.samples.size(), 6u) << detail;
    EXPECT_TRUE(r.problems.empty()) << r.problems.front() << "\n" << detail;
}

// The check itself: a count that creeps up after the first stretch is caught,
// a wobble inside the margin is not.
TEST(Soak, growth_past_the_margin_after_the_first_stretch_is_reported) {
    SoakOptions o;
    o.baselineSeconds = 600;
    auto at = [](double seconds, size_t objects, size_t rssKb) {
        SoakSample s;
        s.seconds = seconds;
        s.objects = objects;
        s.rssKb = rssKb;
        return s;
    };
    EXPECT_TRUE(CheckFlat({at(600, 800, 50000), at(1200, 860, 55000)}, o).empty());
    EXPECT_EQ(CheckFlat({at(600, 800, 50000), at(1200, 900, 50000)}, o).size(), 1u);
    EXPECT_EQ(CheckFlat({at(600, 800, 50000), at(1200, 800, 61000)}, o).size(), 1u);
    SoakSample noisy = at(1200, 800, 50000);
    noisy.warnings = 1;
    EXPECT_EQ(CheckFlat({at(600, 800, 50000), noisy}, o).size(), 1u);
    EXPECT_EQ(CheckFlat({at(600, 800, 50000)}, o).size(), 1u);  // nothing after the stretch
}

// Runs of any length from half an hour have samples on both sides of their
// first stretch; a flat run is judged flat.
TEST(Soak, a_flat_run_of_any_allowed_length_is_judged_flat) {
    for (double hours : {kShortestSoakHours, 1.0, 1.1, 2.0, 6.0}) {
        SCOPED_TRACE(hours);
        const SoakOptions o = OptionsForHours(hours);
        std::vector<SoakSample> samples;
        for (double t = o.sampleEvery; t <= o.gameSeconds + 1e-6; t += o.sampleEvery) {
            SoakSample s;
            s.seconds = t;
            s.objects = 800;
            s.rssKb = 50000;
            samples.push_back(s);
        }
        EXPECT_EQ(CheckFlat(samples, o), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace tt::soak
