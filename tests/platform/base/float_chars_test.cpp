/*
 * Holds RoundTripFloatChars to the behaviour of std::to_chars: the same text for a list of
 * everyday values, text that strtof reads back to the same float, and an error instead of an
 * overrun when the buffer is short.
 */
#include "platform/base/float_chars.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tt {
namespace {

std::string Standard(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

std::string StandIn(float v) {
    char buf[32];
    auto [end, ec] = RoundTripFloatChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(ec, std::errc());
    // No terminating zero is relied on; the text is exactly the range from buf to end.
    return std::string(buf, end);
}

// The browser build writes floats with the stand-in; level data and labels
// must read the same as on desktop.
TEST(FloatChars, TheStandInWritesWhatTheStandardWritesForEverydayValues) {
    for (float v : {0.0f, 1.0f, 2.0f, 1.5f, -2.5f, 0.1f, 0.25f, 100.0f, 3.75f, 12.5f, 0.35f, 1e-7f,
                    3.4e38f, 123456.7f, 123456792.0f, 1e10f, -0.0001234f, 1200.0f})
        EXPECT_EQ(StandIn(v), Standard(v)) << v;
}

TEST(FloatChars, TheStandInReadsBackToTheSameFloat) {
    // 16777217 is above 2^24 and has no float of its own, so the value under test is already
    // 16777216.
    for (float v : {1e-7f, 3.4e38f, 123456.7f, 1.0f / 3.0f, 16777217.0f, -0.0001234f})
        EXPECT_EQ(std::strtof(StandIn(v).c_str(), nullptr), v) << StandIn(v);
}

TEST(FloatChars, AShortBufferIsRefusedNotOverrun) {
    char buf[3];
    auto [end, ec] = RoundTripFloatChars(buf, buf + sizeof buf, 1.0f / 3.0f);
    EXPECT_EQ(ec, std::errc::value_too_large);
    EXPECT_EQ(end, buf + sizeof buf);
}

}  // namespace
}  // namespace tt
