// Which part of a frame made the slowest frames slow.
#include "app/desktop/frame_stats.h"

#include <gtest/gtest.h>

#include <vector>

namespace tt::desktop {
namespace {

FrameParts Frame(double draw, double finish, double present, bool shadow = false) {
    FrameParts f;
    f.events = 0.1;
    f.game = 0.3;
    f.draw = draw;
    f.finish = finish;
    f.present = present;
    f.total = f.events + f.game + draw + finish + present;
    f.shadowRedrawn = shadow;
    return f;
}

TEST(SlowFrames, each_slow_frame_is_laid_to_the_part_that_grew_most_over_its_median) {
    std::vector<FrameParts> frames(36, Frame(5, 10, 1));
    frames.push_back(Frame(9, 10, 1, true));  // a redrawn shadow map: more drawing calls
    frames.push_back(Frame(5, 22, 1));        // the rasteriser lost a core
    frames.push_back(Frame(5, 10, 9));        // the swap waited on the X server
    frames.push_back(Frame(5, 10, 1.5));      // just under the edge: not among the slow
    const SlowFrames slow = FindSlowFrames(frames, 0.05);  // the p95 frame and the two over it
    EXPECT_EQ(slow.allFrames, 40);
    ASSERT_EQ(slow.frames, 3);
    EXPECT_DOUBLE_EQ(slow.thresholdMs, 0.1 + 0.3 + 9 + 10 + 1);
    EXPECT_EQ(slow.causedBy[2], 1);  // draw
    EXPECT_EQ(slow.causedBy[3], 1);  // finish
    EXPECT_EQ(slow.causedBy[4], 1);  // present
    EXPECT_EQ(slow.causedBy[0] + slow.causedBy[1], 0);
    EXPECT_DOUBLE_EQ(slow.overMedian[3], 12.0 / 3);
    EXPECT_EQ(slow.shadowRedrawn, 1);
    EXPECT_EQ(slow.shadowRedrawnAll, 1);
    EXPECT_LT(slow.othersSlow, 0);  // not measured
}

TEST(SlowFrames, no_frames_give_an_empty_summary) {
    const SlowFrames slow = FindSlowFrames({}, 0.05);
    EXPECT_EQ(slow.frames, 0);
    EXPECT_EQ(slow.allFrames, 0);
}

}  // namespace
}  // namespace tt::desktop
