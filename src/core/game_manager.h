// The level-wide holder of the game's tuning records and the ledger. Others
// read the record fields through GameManager::instance each time they need
// them, so an upgrade or a speed-up is seen everywhere at once. It also
// carries the game-speed button and the money testing tools.
#pragma once

#include <vector>

#include "core/resources_manager.h"
#include "core/tuning_records.h"
#include "core/upgrade_stats.h"
#include "feedback/audio_manager.h"
#include "feedback/haptic_manager.h"
#include "feedback/vfx_manager.h"
#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/ui_elements.h"

namespace tt {


class GameManager : public ComponentOf<GameManager> {
public:
    TT_COMPONENT(GameManager);

    static inline Handle<GameManager> instance;  // set in Awake

    bool modifiyTargetFrameRate = false;  // apply targetFrameRate at start
    int targetFrameRate = 60;             // frames per second
    ResourcesManager resourcesManager;    // money and resources
    MovementManager movementManager;
    ConstructionManager constructionManager;
    ExchangeBuildingManager exchangeBuildingManager;
    HapticManager hapticManager;
    AudioManager audioManager;
    tt::VFX_Manager VFX_Manager;
    Handle<Text> timeSpeed_X_ValueTxt;       // shows the game speed, "x2"
    std::vector<float> speedValuesArr;       // the speeds the speed button cycles through
    int speedIndex = 0;                      // position of the current speed in speedValuesArr
    std::vector<UpgradeStats> upgradeStats;  // 0 walking speed, 1 back-stack capacity

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnClickSpeedUpGame();      // next speed (after the last: the first), shown as "x" + scale
    void TestingToolUpdateMoney();  // +10000 money
    void TestingToolResetMoney();   // money to 0
    // The ledger's debug buttons, bound to GameManager because the ledger is a record.
    void UpdateMoneyBy_100() { resourcesManager.UpdateMoneyBy_100(); }
    void UpdateMoneyBy_1000() { resourcesManager.UpdateMoneyBy_1000(); }
    void UpdateMoneyBy_10000() { resourcesManager.UpdateMoneyBy_10000(); }

    // Upgrades. Upgrade_0 and Upgrade_1 are bound to the action lists of
    // upgradeStats entries 0 and 1: each applies the next level's increase,
    // counts the level, plays its feedback and saves both through SaveUpgrade.
    // A record with no next level (or no record at all) is left as it is.
    void Upgrade_0();  // playerMoveSpeed (and defaultSpeed) += the next increase
    void Upgrade_1();  // resourceCapacity += the next increase, truncated
    // Saves entry `upgradeTypeIndex`'s level under {name} + "upgradeIndex"
    // and `value`, with its own type, under {name}.
    void SaveUpgrade(int upgradeTypeIndex, float value);
    void SaveUpgrade(int upgradeTypeIndex, int value);
    // At start: every level from the store, then the upgraded totals of speed
    // and capacity, each only when at least one level of it has been bought.
    void LoadUpgradesValues();

    void Reflect(FieldVisitor& v) override;

private:
    // The entry whose next level Upgrade_0/_1 buys, or null (with a warning) when
    // the entry is missing or fully bought.
    UpgradeStats* NextUpgradeLevel(int upgradeTypeIndex, const char* operation);
    const UpgradeStats* UpgradeEntry(int upgradeTypeIndex, const char* operation) const;
    void PlayPlayerParticle(int upgradeTypeIndex);
};

}  // namespace tt
