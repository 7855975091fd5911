/*
 * Checks that one finger at a time owns the pointer. Start, Move and End return a pointer event
 * when the id given is the owner's, and nothing otherwise; a Start while no finger is tracked sets
 * the owner, and that finger's own End clears it.
 */
#include "app/web/touch_tracker.h"

#include <gtest/gtest.h>

namespace tt::web {
namespace {

TEST(TouchTracker, TheFirstFingerDrivesThePointerUntilItLifts) {
    TouchTracker t;
    auto down = t.Start(7, {10, 20});
    ASSERT_TRUE(down);
    EXPECT_TRUE(down->down);
    EXPECT_FLOAT_EQ(down->position.x, 10);
    auto moved = t.Move(7, {30, 40});
    ASSERT_TRUE(moved);
    EXPECT_FLOAT_EQ(moved->position.y, 40);
    auto up = t.End(7, {31, 41});
    ASSERT_TRUE(up);
    EXPECT_FALSE(up->down);
    EXPECT_FALSE(t.tracking());
}

TEST(TouchTracker, ASecondFingerNeitherMovesNorReleasesTheFirstOnesPointer) {
    TouchTracker t;
    ASSERT_TRUE(t.Start(1, {100, 700}));
    EXPECT_FALSE(t.Start(2, {300, 100}));
    EXPECT_FALSE(t.Move(2, {310, 110}));
    EXPECT_FALSE(t.End(2, {310, 110}));
    // Finger 2's End must also leave finger 1 tracked, or the Move below would be dropped.
    EXPECT_TRUE(t.tracking());
    auto moved = t.Move(1, {120, 690});
    ASSERT_TRUE(moved);
    EXPECT_FLOAT_EQ(moved->position.x, 120);
}

TEST(TouchTracker, AfterTheFirstFingerLiftsTheNextTouchTakesOver) {
    TouchTracker t;
    t.Start(1, {0, 0});
    t.Start(2, {5, 5});  // ignored while finger 1 is down
    t.End(1, {0, 0});
    EXPECT_FALSE(t.Move(2, {6, 6}));  // still ignored: it landed while another drove
    auto down = t.Start(3, {50, 60});
    ASSERT_TRUE(down);
    EXPECT_TRUE(down->down);
}

}  // namespace
}  // namespace tt::web
