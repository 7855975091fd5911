/*
 * Checks how named vibrations reach the device and how their on/off switch is loaded. The
 * fixture's first step starts the game manager, after which PlayHaptic() calls are counted from
 * the engine's device events.
 */
#include <gtest/gtest.h>

#include "core/game_scene_fixture.h"
#include "core/save_system_manager.h"
#include "feedback/haptic_manager.h"
#include "platform/devices/devices.h"

namespace tt {
namespace {

using HapticsTest = GameSceneFixture;

// Counts the vibrations so far and, when lastMs is given, leaves the length of the latest one
// there. With no vibration, *lastMs keeps its old value.
size_t Vibrations(Engine& engine, int* lastMs = nullptr) {
    size_t n = 0;
    for (const DeviceEvent& e : engine.devices().events) {
        if (e.device != "vibration") continue;
        ++n;
        if (lastMs) *lastMs = int(e.value);
    }
    return n;
}

TEST_F(HapticsTest, a_named_vibration_lasts_its_power_in_milliseconds) {
    gm->hapticManager.haptics = {{"Building", 30}, {"MoneyPickUp", 15}, {"Building", 99}};
    engine.Step();
    int ms = 0;
    gm->hapticManager.PlayHaptic("MoneyPickUp");
    EXPECT_EQ(Vibrations(engine, &ms), 1u);
    EXPECT_EQ(ms, 15);
    gm->hapticManager.PlayHaptic("Building");  // the first entry of a name wins
    EXPECT_EQ(Vibrations(engine, &ms), 2u);
    EXPECT_EQ(ms, 30);
}

TEST_F(HapticsTest, with_vibration_off_nothing_is_looked_up_played_or_logged) {
    gm->hapticManager.haptics = {{"Building", 30}};
    engine.Step();
    gm->hapticManager.hapticsEnabled = false;
    log::Clear();
    gm->hapticManager.PlayHaptic("Building");
    // With vibration on, an unknown name logs a warning, so the empty log shows that the switch is
    // tested before the name is looked up.
    gm->hapticManager.PlayHaptic("NoSuchHaptic");
    EXPECT_EQ(Vibrations(engine), 0u);
    EXPECT_TRUE(log::Lines().empty());
}

TEST_F(HapticsTest, the_switch_is_restored_from_the_store_at_start_and_shown) {
    // Saved before the first step, because the switch is read when the manager starts.
    SaveSystemManager::SaveField("hapticsEnabled", false);
    engine.Step();
    EXPECT_FALSE(gm->hapticManager.hapticsEnabled);
    EXPECT_FALSE(vibrationOn->activeSelf());
    EXPECT_TRUE(vibrationOff->activeSelf());
}

TEST_F(HapticsTest, disabling_vibration_flips_it_for_this_run_without_saving_or_showing) {
    engine.Step();
    gm->hapticManager.DisableVibration();
    EXPECT_FALSE(gm->hapticManager.hapticsEnabled);
    // The fallback is true, so a saved false would show up here.
    EXPECT_TRUE(SaveSystemManager::LoadField("hapticsEnabled", true));
    EXPECT_TRUE(vibrationOn->activeSelf());
}

}  // namespace
}  // namespace tt
