/*
 * Changes the ledger's counts in memory and passes the results to the HUD and, for money, to the
 * save store. SetUpResourcesSave puts the saved values in place of the level's; the update methods
 * then add to whatever the fields hold.
 */
#include "core/resources_manager.h"

#include "core/ledger_display.h"
#include "core/saturated_add.h"
#include "core/save_system_manager.h"
#include "core/service_slot.h"
#include "platform/base/log.h"

namespace tt {
namespace {

// The HUD, when the level has one.
LedgerDisplay* Hud() {
    // Asked anew for each use: the slot reads as empty once the HUD's owner is gone, while a kept
    // pointer would dangle.
    return ServiceSlot<LedgerDisplay>::Get();
}

}  // namespace

void ResourcesManager::UpdateMoneyCount(int64_t value) {
    // The HUD and the store get the new total, not the change: 2147483600 plus 100 stops at
    // 2147483647, and that is shown and saved.
    moneyCount = SaturatedAdd(moneyCount, value);
    if (LedgerDisplay* hud = Hud()) hud->UpdateMoneyCountTxt(moneyCount);
    SaveSystemManager::SaveField("moneyCount", static_cast<int32_t>(moneyCount));
}

void ResourcesManager::UpdateResourceCount(int value, int resourceIndex) {
    if (resourceIndex < 0 || static_cast<size_t>(resourceIndex) >= resourcesList.size()) {
        log::Warning("ResourcesManager: no resource at index " + std::to_string(resourceIndex) +
                     " (resourcesList has " + std::to_string(resourcesList.size()) +
                     " entries); count change of " + std::to_string(value) + " ignored.");
        return;
    }
    ResourceStat& stat = resourcesList[static_cast<size_t>(resourceIndex)];
    stat.resourceCount = SaturatedAdd(stat.resourceCount, value);
    if (LedgerDisplay* hud = Hud()) hud->UpdateResourceCountTxt(stat.resourceCount, resourceIndex);
}

void ResourcesManager::SetUpResourcesSave() {
    // The field still holds the level's value and serves as the default. The key's row allows
    // nothing below 0, so a stored -5 gives that default back.
    moneyCount = SaveSystemManager::LoadChecked(SaveKey::MoneyCount, "moneyCount",
                                                static_cast<int32_t>(moneyCount));
    if (LedgerDisplay* hud = Hud()) hud->UpdateMoneyCountTxt(moneyCount);
    for (size_t i = 0; i < resourcesList.size(); ++i) {
        ResourceStat& stat = resourcesList[i];
        stat.resourceCount = SaveSystemManager::LoadChecked(
            SaveKey::ResourceCount, stat.resourceName, static_cast<int32_t>(stat.resourceCount));
        if (LedgerDisplay* hud = Hud())
            hud->UpdateResourceCountTxt(stat.resourceCount, static_cast<int>(i));
    }
}

}  // namespace tt
