// The recording devices keep a bounded record: hours of headless play must not
// grow it without end, and the newest calls are always the ones kept.
#include <gtest/gtest.h>

#include "platform/devices/devices.h"

namespace tt {
namespace {

TEST(RecordingDevices, a_long_run_keeps_the_newest_calls_within_a_bound) {
    auto devices = MakeRecordingDevices();
    constexpr int kCalls = 100000;
    for (int i = 1; i <= kCalls; ++i) devices->vibration->Vibrate(i);
    EXPECT_LE(devices->events.size(), 20000u);
    EXPECT_GE(devices->events.size(), 10000u);
    ASSERT_FALSE(devices->events.empty());
    EXPECT_EQ(devices->events.back().value, kCalls);
    EXPECT_EQ(devices->events.front().value + devices->events.size() - 1, kCalls);
}

}  // namespace
}  // namespace tt
