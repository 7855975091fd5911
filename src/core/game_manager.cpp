/*
 * Applies, saves and restores the player's upgrades and drives the game-speed button. A purchase
 * checks the entry, plays feedback, raises the live tuning value, counts the level and saves level
 * and total together. At start the same two values are read back, with the level clamped to what
 * the entry offers. Entries are found by position, 0 for speed and 1 for capacity, but saved by
 * name, so both the order of upgradeStats and its names matter.
 */
#include "core/game_manager.h"

#include "core/service_slot.h"
#include "core/upgrade_effects.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/joined_key.h"
#include "core/saturated_add.h"
#include "core/save_system_manager.h"
#include "platform/devices/particles.h"

#include "platform/base/float_chars.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {
namespace {

// A float in its shortest round-trip form: 1.5 -> "1.5", 2 -> "2".
std::string GeneralNumber(float value) {
    char buf[32];
    auto [end, ec] = FloatToChars(buf, buf + sizeof buf, value);
    // The fallback is correct but longer: std::to_string writes six decimals, so 1.5 would read
    // "1.500000".
    return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
}

}  // namespace

void GameManager::Reflect(FieldVisitor& v) {
    Field(v, "modifiyTargetFrameRate", modifiyTargetFrameRate);
    Field(v, "targetFrameRate", targetFrameRate);
    Field(v, "resourcesManager", resourcesManager);
    Field(v, "movementManager", movementManager);
    Field(v, "constructionManager", constructionManager);
    Field(v, "exchangeBuildingManager", exchangeBuildingManager);
    Field(v, "hapticManager", hapticManager);
    Field(v, "audioManager", audioManager);
    Field(v, "VFX_Manager", VFX_Manager);
    Field(v, "timeSpeed_X_ValueTxt", timeSpeed_X_ValueTxt);
    Field(v, "speedValuesArr", speedValuesArr);
    Field(v, "speedIndex", speedIndex);
    Field(v, "upgradeStats", upgradeStats);
}

void GameManager::Awake() {
    instance = this;
}

// Leaves the slot alone if another manager has taken it since.
void GameManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void GameManager::Start() {
    if (modifiyTargetFrameRate) engine().time().SetTargetFrameRate(targetFrameRate);
    // Replaces the level's own speed and capacity with the saved totals, so code that reads them
    // before this has run sees the values without upgrades.
    LoadUpgradesValues();
    audioManager.SetupSources();
    hapticManager.SetUpHaptics();
}

// --- upgrades -------------------------------------------------------------

UpgradeStats* GameManager::NextUpgradeLevel(int upgradeTypeIndex, const char* operation) {
    // The sign is tested before the cast, since -1 as a size_t would become a huge index.
    if (upgradeTypeIndex < 0 || static_cast<size_t>(upgradeTypeIndex) >= upgradeStats.size()) {
        log::Warning("GameManager on '" + object().name() + "': " + operation +
                     " needs upgradeStats entry " + std::to_string(upgradeTypeIndex) +
                     ", but the list has " + std::to_string(upgradeStats.size()) +
                     "; nothing is upgraded.");
        return nullptr;
    }
    UpgradeStats& stats = upgradeStats[static_cast<size_t>(upgradeTypeIndex)];
    if (!stats.hasNextLevel()) {
        log::Warning("GameManager on '" + object().name() + "': " + operation + ": upgrade '" +
                     stats.name + "' has no level after " + std::to_string(stats.upgradeIndex) +
                     "; nothing is upgraded.");
        return nullptr;
    }
    // Points into the upgradeStats vector, so it is valid only until the list is resized.
    return &stats;
}

// Neither this method nor Upgrade_1 checks or takes money; they only apply the level.
void GameManager::Upgrade_0() {
    UpgradeStats* stats = NextUpgradeLevel(0, "Upgrade_0");
    if (!stats) return;
    hapticManager.PlayHaptic("Building");
    audioManager.PlayIfListed("upgrade");
    // nextValue depends on upgradeIndex, so it has to be read before the level is counted below.
    // With speed 5, level -1 and a next increase of 0.5, the speed becomes 5.5, the level 0, and
    // both are saved.
    movementManager.playerMoveSpeed += stats->nextValue();
    movementManager.defaultSpeed = movementManager.playerMoveSpeed;
    stats->upgradeIndex += 1;
    PlayPlayerParticle(0);
    // Comes last because SaveUpgrade reads the level from the entry; called before the increment
    // it would store the old level beside the new total.
    SaveUpgrade(0, movementManager.playerMoveSpeed);
}

void GameManager::Upgrade_1() {
    UpgradeStats* stats = NextUpgradeLevel(1, "Upgrade_1");
    if (!stats) return;
    hapticManager.PlayHaptic("Building");
    audioManager.PlayIfListed("upgrade");
    // The increase is a float while the capacity is whole: 2.9 adds 2. Both the conversion and the
    // sum use the saturating helpers, as a plain cast of an out-of-range float or an int overflow
    // would be undefined.
    resourcesManager.resourceCapacity =
        SaturatedAdd(resourcesManager.resourceCapacity, SaturatedInt(stats->nextValue()));
    stats->upgradeIndex += 1;
    PlayPlayerParticle(1);
    // resourceCapacity is an int, which selects the integer overload and so the kind that
    // LoadUpgradesValues expects.
    SaveUpgrade(1, resourcesManager.resourceCapacity);
}

void GameManager::PlayPlayerParticle(int upgradeTypeIndex) {
    // The effect is optional: with nothing in the slot the purchase still goes through, just
    // without particles.
    if (UpgradeEffects* effects = ServiceSlot<UpgradeEffects>::Get())
        effects->PlayUpgradeEffect(upgradeTypeIndex);
}

// The type of value decides the stored kind. An argument that is neither float nor int, such as a
// double, is ambiguous between the two overloads and does not compile.
void GameManager::SaveUpgrade(int upgradeTypeIndex, float value) {
    if (const UpgradeStats* stats = UpgradeEntry(upgradeTypeIndex, "SaveUpgrade")) {
        // An entry named "Speed" uses "SpeedupgradeIndex" for its level and "Speed" for its total.
        // Renaming an entry therefore cuts it off from what was saved before.
        SaveSystemManager::SaveField(JoinedKey({stats->name, "upgradeIndex"}),
                                     static_cast<int32_t>(stats->upgradeIndex));
        SaveSystemManager::SaveField(stats->name, value);
    }
}

void GameManager::SaveUpgrade(int upgradeTypeIndex, int value) {
    if (const UpgradeStats* stats = UpgradeEntry(upgradeTypeIndex, "SaveUpgrade")) {
        SaveSystemManager::SaveField(JoinedKey({stats->name, "upgradeIndex"}),
                                     static_cast<int32_t>(stats->upgradeIndex));
        SaveSystemManager::SaveField(stats->name, static_cast<int32_t>(value));
    }
}

// Checks only that the entry exists, unlike NextUpgradeLevel: a fully bought upgrade must still be
// saved.
const UpgradeStats* GameManager::UpgradeEntry(int upgradeTypeIndex, const char* operation) const {
    if (upgradeTypeIndex >= 0 && static_cast<size_t>(upgradeTypeIndex) < upgradeStats.size())
        return &upgradeStats[static_cast<size_t>(upgradeTypeIndex)];
    log::Warning("GameManager on '" + object().name() + "': " + operation +
                 " has no upgradeStats entry " + std::to_string(upgradeTypeIndex) +
                 " (the list has " + std::to_string(upgradeStats.size()) + "); nothing is saved.");
    return nullptr;
}

void GameManager::LoadUpgradesValues() {
    for (UpgradeStats& stats : upgradeStats) {
        const int stored =
            SaveSystemManager::LoadChecked(SaveKey::UpgradeIndex, stats.name + "upgradeIndex",
                                           static_cast<int32_t>(stats.upgradeIndex));
        // A damaged store, or a level that now offers fewer levels, must not
        // point a button past the ends of its price list.
        const int last = stats.levelCount() - 1;
        // With 3 levels the valid range is -1 to 2, so a stored 7 becomes 2 and a stored -5
        // becomes -1. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp does not allow. The corrected level stays in memory; the store changes only
        // at the next save.
        stats.upgradeIndex = std::clamp(stored, -1, std::max(last, -1));
        if (stats.upgradeIndex != stored)
            log::Warning("GameManager on '" + object().name() + "': stored level " +
                         std::to_string(stored) + " of upgrade '" + stats.name +
                         "' is outside its levels -1.." + std::to_string(last) + "; using " +
                         std::to_string(stats.upgradeIndex) + ".");
    }
    // The stored values are the upgraded totals; without a bought level they
    // are stale leftovers and the level's own values hold.
    if (upgradeStats.size() > 0 && upgradeStats[0].upgradeIndex >= 0)
        movementManager.playerMoveSpeed = SaveSystemManager::LoadChecked(
            SaveKey::UpgradedSpeed, upgradeStats[0].name, movementManager.playerMoveSpeed);
    // The total is taken as saved and not rebuilt from the level, so clamping a level does not
    // alter the capacity that goes with it.
    if (upgradeStats.size() > 1 && upgradeStats[1].upgradeIndex >= 0)
        resourcesManager.resourceCapacity =
            SaveSystemManager::LoadChecked(SaveKey::UpgradedCapacity, upgradeStats[1].name,
                                           static_cast<int32_t>(resourcesManager.resourceCapacity));
}

void GameManager::OnClickSpeedUpGame() {
    if (speedValuesArr.empty()) {
        log::Warning("GameManager on '" + object().name() +
                     "': speedValuesArr is empty; the speed button does nothing.");
        return;
    }
    ++speedIndex;
    // With speeds 1, 2, 3 and index 2, the step gives 3, which is past the end and wraps to 0,
    // speed 1. The test also catches a negative or too large index set in the level data.
    if (speedIndex < 0 || static_cast<size_t>(speedIndex) >= speedValuesArr.size()) speedIndex = 0;
    Time& time = engine().time();
    // The label below reads the scale back from Time instead of the array, so it shows what is in
    // force.
    time.SetTimeScale(speedValuesArr[static_cast<size_t>(speedIndex)]);
    if (Text* label = timeSpeed_X_ValueTxt.get())
        label->SetText("x" + GeneralNumber(time.timeScale()));
}

void GameManager::TestingToolUpdateMoney() {
    resourcesManager.UpdateMoneyCount(10000);
}

void GameManager::TestingToolResetMoney() {
    // The reset is a change by the negative balance, 2500 giving -2500, so it takes the same path
    // as other money changes. Widening to 64 bits before negating keeps even the lowest int from
    // overflowing.
    resourcesManager.UpdateMoneyCount(-static_cast<int64_t>(resourcesManager.moneyCount));
}

}  // namespace tt
