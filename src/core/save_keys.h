// Every key the game reads back from its save, with what a stored value under
// it must be. A value that is not (the wrong kind, not a finite number, out of
// its range) comes from a damaged or edited save; the reader gets its default
// instead, with one warning, and the default is saved over the bad value.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace tt {

enum class SaveKey {
    MoneyCount,
    ResourceCount,
    HapticsEnabled,
    CharacterIndex,
    CharacterChosen,
    UpgradeIndex,
    UpgradedSpeed,
    UpgradedCapacity,
    PileMoney,
    MoneyCountExchange,
    ActiveTutorialIndex,
    LoopCountStep1,
    LoopCountStep2,
    CeoTaskIndex,
    CeoTasksCompletedCount,
    CeoTaskStatus,
    UnlockLevelIndex,
    SiteUnlocked,
    SiteMoneyPaid,
    ReceiverBuilt,
    HouseIndex,
    DirtGone,
    DirtTileDestroyed,
    TileBuilt,
    HouseStageDone,
    RentPrice,
    FloorCount,
    BlockFinished,
    DesignIndex,
    DesignChosen,
    WorkshopWoodReceived,
    RentBundles,
    FirstRentGiven,
    SettingsMusicVolume,
    SettingsSoundVolume,
    SettingsVibrationGap,
    SettingsJoystickSide,
    SettingsJoystickDeadZone,
    SettingsJoystickSensitivity,
    SettingsJoystickFloating,
    SettingsReduceMotion,
    SettingsBatterySaver,
    SettingsTextSize,
    DeveloperMode,
    PlayerPosition,
};

enum class SavedKind { Int, Float, Bool };

struct SaveKeyRule {
    SaveKey id;
    std::string_view pattern;  // the key, with the parts taken from the game in braces
    SavedKind kind;
    double min = 0;  // inclusive; unused for bools
    double max = std::numeric_limits<int32_t>::max();
};

namespace save_keys {
constexpr double kIntMax = std::numeric_limits<int32_t>::max();
// A walking speed outside this cannot come from the upgrades: zero or less
// stops or reverses the player.
constexpr double kMinSpeed = 0.01, kMaxSpeed = 1000;
constexpr double kMaxCapacity = 1'000'000;
// Uncollected rent bundles a house shows again at start; more would stall the start.
constexpr double kMaxRentBundles = 10'000;
// Metres from the world's origin; every island lies well inside.
constexpr double kMaxCoordinate = 100'000;
}  // namespace save_keys

inline constexpr std::array kSaveKeyTable = {
    SaveKeyRule{SaveKey::MoneyCount, "moneyCount", SavedKind::Int},
    SaveKeyRule{SaveKey::ResourceCount, "{resource name}", SavedKind::Int},
    SaveKeyRule{SaveKey::HapticsEnabled, "hapticsEnabled", SavedKind::Bool},
    SaveKeyRule{SaveKey::CharacterIndex, "Character Index", SavedKind::Int},
    SaveKeyRule{SaveKey::CharacterChosen, "Character Chosen", SavedKind::Bool},
    SaveKeyRule{SaveKey::UpgradeIndex, "{upgrade name}upgradeIndex", SavedKind::Int, -1},
    SaveKeyRule{SaveKey::UpgradedSpeed, "{upgrade name of upgrade 0}", SavedKind::Float,
                save_keys::kMinSpeed, save_keys::kMaxSpeed},
    SaveKeyRule{SaveKey::UpgradedCapacity, "{upgrade name of upgrade 1}", SavedKind::Int, 0,
                save_keys::kMaxCapacity},
    SaveKeyRule{SaveKey::PileMoney, "{pile name}", SavedKind::Int},
    SaveKeyRule{SaveKey::MoneyCountExchange, "MoneyCountExchange", SavedKind::Int},
    SaveKeyRule{SaveKey::ActiveTutorialIndex, "activeTutorialIndex", SavedKind::Int},
    SaveKeyRule{SaveKey::LoopCountStep1, "currentLoopCount_Step_1", SavedKind::Int},
    SaveKeyRule{SaveKey::LoopCountStep2, "currentLoopCount_Step_2", SavedKind::Int},
    SaveKeyRule{SaveKey::CeoTaskIndex, "ceoTaskIndex", SavedKind::Int},
    SaveKeyRule{SaveKey::CeoTasksCompletedCount, "{task index}completed_tasksCountToStartThisTask",
                SavedKind::Int},
    SaveKeyRule{SaveKey::CeoTaskStatus, "CeoTaskStatus_{object name}", SavedKind::Bool},
    SaveKeyRule{SaveKey::UnlockLevelIndex, "unlockLevelIndex", SavedKind::Int},
    SaveKeyRule{SaveKey::SiteUnlocked, "{parent name}unlocked", SavedKind::Bool},
    SaveKeyRule{SaveKey::SiteMoneyPaid, "{parent name}constructionHaveItems{construction id}",
                SavedKind::Int},
    SaveKeyRule{SaveKey::ReceiverBuilt, "{receiver name}{owner house name}isBuilt",
                SavedKind::Bool},
    SaveKeyRule{SaveKey::HouseIndex, "houseIndex", SavedKind::Int},
    SaveKeyRule{SaveKey::DirtGone, "dirtGone{house name}", SavedKind::Int},
    SaveKeyRule{SaveKey::DirtTileDestroyed, "{house name}{tile name}", SavedKind::Bool},
    SaveKeyRule{SaveKey::TileBuilt, "{tile name}{house name}", SavedKind::Bool},
    SaveKeyRule{SaveKey::HouseStageDone, "{house name}{stage}{construction id}", SavedKind::Bool},
    SaveKeyRule{SaveKey::RentPrice, "{house name}Rent Price{construction id}", SavedKind::Int},
    SaveKeyRule{SaveKey::FloorCount, "{house name}Floor Count{construction id}", SavedKind::Int},
    SaveKeyRule{SaveKey::BlockFinished, "{block name}", SavedKind::Bool},
    SaveKeyRule{SaveKey::DesignIndex, "{house name}{design index}", SavedKind::Int},
    SaveKeyRule{SaveKey::DesignChosen, "{house name}{design chosen}", SavedKind::Bool},
    SaveKeyRule{SaveKey::WorkshopWoodReceived, "{workshop name}woodReceived", SavedKind::Int},
    SaveKeyRule{SaveKey::RentBundles, "{house name}rentBundles{construction id}", SavedKind::Int, 0,
                save_keys::kMaxRentBundles},
    SaveKeyRule{SaveKey::FirstRentGiven, "{house name}firstRentGiven{construction id}",
                SavedKind::Bool},
    // The player's settings.
    SaveKeyRule{SaveKey::SettingsMusicVolume, "settingsMusicVolume", SavedKind::Float, 0, 1},
    SaveKeyRule{SaveKey::SettingsSoundVolume, "settingsSoundVolume", SavedKind::Float, 0, 1},
    SaveKeyRule{SaveKey::SettingsVibrationGap, "settingsVibrationGap", SavedKind::Float, 0, 1},
    SaveKeyRule{SaveKey::SettingsJoystickSide, "settingsJoystickSide", SavedKind::Int, 0, 2},
    SaveKeyRule{SaveKey::SettingsJoystickDeadZone, "settingsJoystickDeadZone", SavedKind::Float, 0,
                0.5},
    SaveKeyRule{SaveKey::SettingsJoystickSensitivity, "settingsJoystickSensitivity",
                SavedKind::Float, 0.5, 2},
    SaveKeyRule{SaveKey::SettingsJoystickFloating, "settingsJoystickFloating", SavedKind::Bool},
    SaveKeyRule{SaveKey::SettingsReduceMotion, "settingsReduceMotion", SavedKind::Bool},
    SaveKeyRule{SaveKey::SettingsBatterySaver, "settingsBatterySaver", SavedKind::Bool},
    SaveKeyRule{SaveKey::SettingsTextSize, "settingsTextSize", SavedKind::Float, 0.8, 1.5},
    SaveKeyRule{SaveKey::DeveloperMode, "developerMode", SavedKind::Bool},
    // Where the character stands, one component a key; the browser build
    // saves it so that a reload resumes on the spot.
    SaveKeyRule{SaveKey::PlayerPosition, "Player Position_{axis}", SavedKind::Float,
                -save_keys::kMaxCoordinate, save_keys::kMaxCoordinate},
};

constexpr const SaveKeyRule& RuleOf(SaveKey id) {
    return kSaveKeyTable[static_cast<size_t>(id)];
}

// The table is indexed by SaveKey: each row must sit at its own number.
static_assert([] {
    for (size_t i = 0; i < kSaveKeyTable.size(); ++i)
        if (static_cast<size_t>(kSaveKeyTable[i].id) != i) return false;
    return true;
}());

}  // namespace tt
