/*
 * Drives the in-game display through the ledger and the panel: money and resource numbers, the
 * vibration button, the progress reset, the debug panel and the drag hint. The game starts in the
 * first step, so what has to be loaded from the store is written before it. Later ledger changes
 * show in the labels at once, while the punch animations need frames to run out.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/game_scene_fixture.h"
#include "core/save_system_manager.h"
#include "platform/store/store.h"
#include "platform/tweens/tween.h"
#include "platform/ui/input.h"

namespace tt {
namespace {

using HudTest = GameSceneFixture;

TEST_F(HudTest, two_quick_money_changes_show_the_second_amount_with_one_punch) {
    engine.Step();
    engine.StepFrames(20);  // the start-up punch has ended
    SceneObject& label = moneyBox->countTxt->object();
    ASSERT_FALSE(engine.tweens().IsTweening(label));
    ledger().UpdateMoneyCount(900);
    engine.StepFrames(3);
    ledger().UpdateMoneyCount(1500);
    // The money starts at 100, so 100 + 900 + 1500 = 2500, shown as "2.5K".
    EXPECT_EQ(moneyText(), "2.5K");
    // The second change arrives while the first punch still runs, and it must not add another
    // tween to the same label.
    EXPECT_EQ(engine.tweens().liveCount(), 1u);
    engine.StepFrames(12);  // 0.2 s after the first change
    EXPECT_FALSE(engine.tweens().IsTweening(label));
    // The label must end at its exact normal size. A punch begun from a scale already enlarged
    // could leave it off.
    EXPECT_EQ(label.localScale(), Vec3::One());
}

TEST_F(HudTest, a_resource_box_hides_at_zero_and_comes_back_with_its_number_and_a_punch) {
    engine.Step();
    MaterialHudBox& wood = *boxes[0];
    ledger().UpdateResourceCount(3, 0);
    EXPECT_TRUE(wood.object().activeSelf());
    EXPECT_EQ(wood.countTxt->text, "3");
    ledger().UpdateResourceCount(-3, 0);
    EXPECT_FALSE(wood.object().activeSelf());

    // Lets earlier punches run out, so the tween found below belongs to the box coming back.
    engine.StepFrames(20);
    ledger().UpdateResourceCount(1200, 0);
    EXPECT_TRUE(wood.object().activeSelf());
    EXPECT_EQ(wood.countTxt->text, "1200");  // plain number, no short form
    EXPECT_TRUE(engine.tweens().IsTweening(wood.countTxt->object()));
}

TEST_F(HudTest, two_presses_of_the_vibration_button_leave_it_as_it_was_in_the_store_too) {
    engine.Step();
    EXPECT_TRUE(vibrationOn->activeSelf());
    EXPECT_FALSE(vibrationOff->activeSelf());

    panel->OnClickVibrationBtn();
    EXPECT_FALSE(gm->hapticManager.hapticsEnabled);
    // The switch is stored as an integer, 0 or 1. The fallback -1 tells a missing key from a saved
    // "off".
    EXPECT_EQ(engine.store().GetInt("hapticsEnabled", -1), 0);
    EXPECT_FALSE(vibrationOn->activeSelf());
    EXPECT_TRUE(vibrationOff->activeSelf());

    panel->OnClickVibrationBtn();
    EXPECT_TRUE(gm->hapticManager.hapticsEnabled);
    EXPECT_EQ(engine.store().GetInt("hapticsEnabled", -1), 1);
    EXPECT_TRUE(vibrationOn->activeSelf());
    EXPECT_FALSE(vibrationOff->activeSelf());
}

TEST_F(HudTest, a_saved_vibration_switch_is_shown_at_start) {
    engine.store().SetInt("hapticsEnabled", 0);
    engine.Step();
    EXPECT_FALSE(gm->hapticManager.hapticsEnabled);
    EXPECT_FALSE(vibrationOn->activeSelf());
    EXPECT_TRUE(vibrationOff->activeSelf());
}

TEST_F(HudTest, reset_progress_empties_the_store_and_leaves_the_running_game_alone) {
    engine.Step();
    ledger().UpdateMoneyCount(400);
    panel->OnClickVibrationBtn();
    ASSERT_TRUE(engine.store().HasKey("moneyCount"));

    // The reset is called by component and operation name, as text, so renaming either breaks this
    // call at run time and not when compiling.
    EXPECT_TRUE(InvokeOperation(panel->object(), "InGamePanel", "ResetProgress", {}));
    EXPECT_TRUE(engine.store().Entries().empty());
    // The starting 100 plus 400 stays in memory, and so does the switched-off vibration, although
    // the store is now empty.
    EXPECT_EQ(ledger().moneyCount, 500);
    EXPECT_EQ(moneyText(), "500");
    EXPECT_FALSE(gm->hapticManager.hapticsEnabled);
    EXPECT_TRUE(vibrationOff->activeSelf());

    // Changes after the reset are saved as usual.
    ledger().UpdateMoneyCount(1);
    EXPECT_EQ(engine.store().GetInt("moneyCount", -1), 501);
}

TEST_F(HudTest, debug_panel_opens_and_closes) {
    engine.Step();
    panel->OpenDebugPanel();
    EXPECT_TRUE(debugPanel->activeSelf());
    panel->CloseDebugPanel();
    EXPECT_FALSE(debugPanel->activeSelf());
}

TEST_F(HudTest, a_touch_hides_the_drag_hint_only_while_it_is_shown) {
    SceneObject* hint = scene().CreateObject("DragToMove", &panel->object());
    panel->dragToMoveObj = hint;
    engine.Step();
    engine.input().Touch({500, 900});
    engine.Step();
    EXPECT_FALSE(hint->activeSelf());

    // Shown again after the touch began, the hint must survive the frame in which the finger
    // lifts. Only a new touch may hide it.
    hint->SetActive(true);
    engine.Step();  // the release frame of the touch
    EXPECT_TRUE(hint->activeSelf());
}

}  // namespace
}  // namespace tt
