#include <gtest/gtest.h>

#include "platform/base/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read the log in memory; keep the terminal quiet.
    tt::log::SetSink([](const tt::LogLine&) {});
    return RUN_ALL_TESTS();
}
