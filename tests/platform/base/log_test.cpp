/*
 * Checks which lines the in-memory log keeps once it is full, limited or cleared, and that the
 * kept text is intact. The log is shared by the whole process, so the fixture clears it before and
 * after each test. Numbered gives lines whose text can be worked out again from their index, which
 * lets a test tell exactly which ones survived.
 */
#include "platform/base/log.h"

#include <gtest/gtest.h>

#include <string>

namespace tt {
namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { log::Clear(); }
    void TearDown() override {
        // The limit would otherwise outlive the test that lowered it to 3.
        log::SetMemoryLimit(100000);
        log::Clear();
    }
    // "<i>:" then filler up to `size` characters, so every line is told apart.
    static std::string Numbered(int i, size_t size) {
        std::string s = std::to_string(i) + ":";
        // For i = 27 and size 5 this gives "27:bb".
        s.resize(size, static_cast<char>('a' + i % 26));
        return s;
    }
};

TEST_F(LogTest, past_what_the_ring_holds_the_oldest_lines_go_and_the_rest_read_whole_in_order) {
    // Long enough to go round the ring of characters several times, and more
    // lines than it keeps entries for; many lines straddle its end.
    constexpr int kLines = 100000;
    // Lengths run from 37 to 186 characters, so line ends keep falling at different places in the
    // ring.
    for (int i = 0; i < kLines; ++i) log::Info(Numbered(i, 37 + i % 150));
    const LogLines& lines = log::Lines();
    ASSERT_GT(lines.size(), 1000u);
    ASSERT_LT(lines.size(), static_cast<size_t>(kLines));
    // The survivors must be the newest run without gaps: if 5000 were kept, the first would be
    // number 95000.
    const int oldest = kLines - static_cast<int>(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        const int i = oldest + static_cast<int>(k);
        ASSERT_EQ(lines[k].text, Numbered(i, 37 + i % 150)) << k;
    }
    EXPECT_EQ(lines.back().level, LogLevel::Info);
}

TEST_F(LogTest, the_memory_limit_keeps_the_newest_lines_and_clear_empties_the_log) {
    log::SetMemoryLimit(3);
    for (int i = 0; i < 10; ++i)
        log::Write(i % 2 ? LogLevel::Warning : LogLevel::Info, Numbered(i, 5));
    ASSERT_EQ(log::Lines().size(), 3u);
    EXPECT_EQ(log::Lines().front().text, Numbered(7, 5));
    EXPECT_EQ(log::Lines().back().text, Numbered(9, 5));
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 2u);
    size_t seen = 0;
    for (const LogLine& line : log::Lines()) seen += !line.text.empty();
    EXPECT_EQ(seen, 3u);
    log::Clear();
    EXPECT_TRUE(log::Lines().empty());
    log::Info("after");
    EXPECT_EQ(log::Lines()[0].text, "after");
}

TEST_F(LogTest, a_line_longer_than_the_kept_limit_is_cut_and_an_empty_one_is_kept) {
    log::Info(std::string(log::kMaxKeptLine + 10, 'x'));
    log::Info("");
    ASSERT_EQ(log::Lines().size(), 2u);
    EXPECT_EQ(log::Lines()[0].text, std::string(log::kMaxKeptLine, 'x'));
    EXPECT_EQ(log::Lines()[1].text, "");
}

}  // namespace
}  // namespace tt
