#include "app/frontend/dynamic_resolution.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tt {
namespace {

constexpr double kBudget = 1000.0 / 60;

// Runs `windows` windows of frames whose time the model gives for the scale
// in use; the scale after each window.
std::vector<float> Play(DynamicResolution& d, int windows,
                        const std::function<double(float)>& frameMs) {
    std::vector<float> scales;
    for (int w = 0; w < windows; ++w) {
        for (int f = 0; f < 30; ++f) d.AddFrame(frameMs(d.scale()));
        scales.push_back(d.scale());
    }
    return scales;
}

TEST(DynamicResolution, frames_on_budget_keep_the_full_scale_and_one_slow_frame_changes_nothing) {
    DynamicResolution d;
    int frame = 0;
    Play(d, 10, [&](float) { return ++frame % 30 == 0 ? 100.0 : kBudget; });
    EXPECT_EQ(d.scale(), 1.0f);
}

TEST(DynamicResolution, frames_slowed_by_their_pixels_step_the_scale_down_to_the_floor) {
    DynamicResolution d;  // floor 0.6, steps of 0.125
    const std::vector<float> scales =
        Play(d, 8, [](float s) { return 10 + 30.0 * s * s; });  // over budget at any scale
    EXPECT_EQ(scales.front(), 0.875f);
    EXPECT_EQ(scales.back(), 0.625f);
}

TEST(DynamicResolution, frames_that_fewer_pixels_do_not_speed_up_keep_the_full_scale) {
    DynamicResolution d;
    const std::vector<float> scales = Play(d, 10, [](float) { return 30.0; });
    EXPECT_EQ(scales[0], 0.875f) << "one step is tried";
    for (size_t i = 1; i < scales.size(); ++i) EXPECT_EQ(scales[i], 1.0f) << "window " << i;
}

TEST(DynamicResolution,
     once_frames_are_on_budget_it_tries_a_step_up_and_waits_longer_after_a_miss) {
    DynamicResolution d;
    bool heavy = true;
    // Pixel-bound; on budget below the full scale once the heavy part is over.
    auto model = [&](float s) { return heavy ? 10 + 30.0 * s * s : (s > 0.99f ? 22.0 : 16.0); };
    Play(d, 2, model);
    ASSERT_EQ(d.scale(), 0.75f);
    heavy = false;
    std::vector<float> scales = Play(d, 4, model);
    EXPECT_EQ(scales[2], 0.75f);
    EXPECT_EQ(scales[3], 0.875f) << "four windows on budget, then a step up";
    scales = Play(d, 12, model);
    EXPECT_EQ(scales[3], 1.0f) << "another four";
    EXPECT_EQ(scales[4], 0.875f) << "too slow at the full scale: back down";
    for (int i = 5; i < 12; ++i) EXPECT_EQ(scales[i], 0.875f) << "and eight windows' wait";
    EXPECT_EQ(Play(d, 1, model)[0], 1.0f);
}

}  // namespace
}  // namespace tt
