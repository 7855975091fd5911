/*
 * Exercises the money and resource ledger in a running level, following a change from the ledger
 * to the HUD text and, for money, on to the store. Values set before engine.Step() act as level
 * data or an existing save; later calls act as play. Counts take the same path to the HUD but are
 * not saved.
 */
#include "core/resources_manager.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/game_scene_fixture.h"
#include "platform/store/store.h"

namespace tt {
namespace {

using LedgerTest = GameSceneFixture;

TEST_F(LedgerTest, saved_money_wins_over_the_level_value_at_start) {
    // Has to be in the store before the step, because the saved amount is read at start.
    engine.store().SetInt("moneyCount", 5000);
    ledger().moneyCount = 100;
    engine.Step();
    EXPECT_EQ(ledger().moneyCount, 5000);
    EXPECT_EQ(moneyText(), "5K");
}

TEST_F(LedgerTest, resource_counts_start_from_the_level_and_zero_counts_stay_hidden) {
    ledger().resourcesList[2].resourceCount = 4;
    engine.Step();
    EXPECT_FALSE(boxes[0]->object().activeSelf());
    EXPECT_TRUE(boxes[2]->object().activeSelf());
    EXPECT_EQ(boxes[2]->countTxt->text, "4");
    // Counts are shown but never saved.
    ledger().UpdateResourceCount(1, 2);
    EXPECT_FALSE(engine.store().HasKey("Brick"));
}

TEST_F(LedgerTest, every_money_change_is_shown_and_saved_at_once) {
    engine.Step();
    // 100 from the level plus 1134 is 1234, shown shortened as 1.23K but saved in full.
    ledger().UpdateMoneyCount(1134);
    EXPECT_EQ(ledger().moneyCount, 1234);
    EXPECT_EQ(moneyText(), "1.23K");
    EXPECT_EQ(engine.store().GetInt("moneyCount", -1), 1234);
    // No lower bound here; a negative amount shows as 0.
    ledger().UpdateMoneyCount(-1300);
    EXPECT_EQ(ledger().moneyCount, -66);
    EXPECT_EQ(moneyText(), "0");
}

TEST_F(LedgerTest, money_saturates_instead_of_wrapping_round) {
    engine.Step();
    // Five below the limit, so adding 100 would overflow a plain int sum.
    ledger().moneyCount = INT32_MAX - 5;
    ledger().UpdateMoneyCount(100);
    EXPECT_EQ(ledger().moneyCount, INT32_MAX);
    ledger().moneyCount = INT32_MIN + 5;
    ledger().UpdateMoneyCount(-100);
    EXPECT_EQ(ledger().moneyCount, INT32_MIN);
}

TEST_F(LedgerTest, a_resource_index_without_an_entry_is_ignored_with_a_warning) {
    engine.Step();
    // One below the first entry, one just past the three entries, and one far outside.
    for (int index : {-1, 3, 99}) {
        log::Clear();
        ledger().UpdateResourceCount(1, index);
        EXPECT_TRUE(HasWarning("no resource at index " + std::to_string(index))) << index;
    }
    for (const ResourceStat& s : ledger().resourcesList) EXPECT_EQ(s.resourceCount, 0);

    // A ledger with more kinds than the HUD has boxes: counted, the HUD warns.
    ledger().resourcesList.push_back({"Stone", 0, 1});
    log::Clear();
    ledger().UpdateResourceCount(2, 3);
    EXPECT_EQ(ledger().resourcesList[3].resourceCount, 2);
    EXPECT_TRUE(HasWarning("no resource counter at index 3"));
}

}  // namespace
}  // namespace tt
