/*
 * Runs the real GameManager inside the fixture's level and checks its effects from outside: the
 * engine clock, the HUD texts and the key-value store. A test sets fields, calls engine.Step() so
 * that the Starts run, then presses a button handler. The frame rate tests set their fields before
 * that step, since the value is applied at start.
 */
#include "core/game_manager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/game_scene_fixture.h"
#include "platform/base/time.h"
#include "platform/scene/reflection.h"
#include "platform/store/store.h"

namespace tt {
namespace {

using GameManagerTest = GameSceneFixture;

TEST_F(GameManagerTest, speed_button_cycles_through_the_speeds_and_labels_each) {
    struct Case {
        std::vector<float> speeds;
        std::vector<float> scales;  // after each press
        std::vector<std::string> labels;
    };
    // A press advances the index before it is used, so from index 0 the speeds 1, 2, 3 give 2
    // first and wrap to 1 on the third press. A single speed wraps onto itself.
    const Case cases[] = {
        {{1, 2, 3}, {2, 3, 1, 2}, {"x2", "x3", "x1", "x2"}},
        {{1.5f}, {1.5f, 1.5f}, {"x1.5", "x1.5"}},
    };
    engine.Step();
    for (const Case& c : cases) {
        gm->speedValuesArr = c.speeds;
        // Both cases share one scene, so the second would otherwise start from the index the first
        // one left.
        gm->speedIndex = 0;
        for (size_t i = 0; i < c.scales.size(); ++i) {
            gm->OnClickSpeedUpGame();
            EXPECT_EQ(engine.time().timeScale(), c.scales[i]) << "press " << i;
            EXPECT_EQ(speedLabel->text, c.labels[i]) << "press " << i;
        }
    }
}

TEST_F(GameManagerTest, speed_button_with_no_speeds_warns_and_leaves_the_speed_alone) {
    engine.Step();
    gm->speedValuesArr.clear();
    gm->OnClickSpeedUpGame();
    EXPECT_EQ(engine.time().timeScale(), 1);
    EXPECT_EQ(speedLabel->text, "x1");
    EXPECT_TRUE(HasWarning("speedValuesArr is empty"));
}

TEST_F(GameManagerTest, testing_tools_add_ten_thousand_and_reset_to_zero_shown_and_saved) {
    engine.Step();
    // Written straight into the ledger, so the HUD and the store learn of it only through the tool
    // call: 250 + 10000 = 10250.
    ledger().moneyCount = 250;
    gm->TestingToolUpdateMoney();
    EXPECT_EQ(ledger().moneyCount, 10250);
    EXPECT_EQ(moneyText(), "10.25K");
    // The default -1 tells a key that was never written from a saved 0.
    EXPECT_EQ(engine.store().GetInt("moneyCount", -1), 10250);

    gm->TestingToolResetMoney();
    EXPECT_EQ(ledger().moneyCount, 0);
    EXPECT_EQ(moneyText(), "0");
    EXPECT_EQ(engine.store().GetInt("moneyCount", -1), 0);
}

TEST_F(GameManagerTest, debug_panel_money_buttons_are_bound_by_name) {
    engine.Step();
    ledger().moneyCount = 0;
    // The buttons hold names, not function pointers, so renaming an operation would break them at
    // run time. The three add up to 11100.
    for (const char* op : {"UpdateMoneyBy_100", "UpdateMoneyBy_1000", "UpdateMoneyBy_10000"})
        EXPECT_TRUE(InvokeOperation(gm->object(), "GameManager", op, {})) << op;
    EXPECT_EQ(ledger().moneyCount, 11100);
    EXPECT_EQ(engine.store().GetInt("moneyCount", -1), 11100);
}

TEST_F(GameManagerTest, a_capacity_increase_too_large_for_an_int_stops_at_the_largest_capacity) {
    engine.Step();
    gm->upgradeStats.resize(2);
    UpgradeStats& capacity = gm->upgradeStats[1];
    capacity.name = "Capacity";
    capacity.prices = {0, 0};
    // The first value is far past 2147483647, where converting a float to int is undefined, so the
    // sum has to be limited first. The second adds to a capacity that is already full and must not
    // wrap.
    capacity.values = {1e20f, 1e9f};
    for (int level = 0; level < 2; ++level) gm->Upgrade_1();
    EXPECT_EQ(ledger().resourceCapacity, std::numeric_limits<int>::max());
}

TEST_F(GameManagerTest, target_frame_rate_is_left_to_the_platform_unless_asked) {
    gm->targetFrameRate = 30;
    engine.Step();
    EXPECT_EQ(engine.time().targetFrameRate(), -1);
}

TEST_F(GameManagerTest, target_frame_rate_is_applied_at_start_when_asked) {
    gm->modifiyTargetFrameRate = true;
    gm->targetFrameRate = 30;
    engine.Step();
    EXPECT_EQ(engine.time().targetFrameRate(), 30);
}

}  // namespace
}  // namespace tt
