// A row of the default level's upgrade panel tells the player what the
// upgrade does, what its next level adds, its price, and how much money is
// still missing.
#include <gtest/gtest.h>

#include "app/game_types.h"
#include "core/game_manager.h"
#include "feedback/upgrade_btn.h"
#include "feedback/upgrade_panel.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/store/store.h"
#include "support/game_levels.h"

namespace tt {
namespace {

TEST(UpgradeRow, shows_what_it_does_the_next_effect_the_price_and_what_is_missing) {
    Engine engine;
    engine.SetStore(MakeMemoryStore());
    ASSERT_TRUE(testsupport::StartGameLevel(engine, 1));
    engine.StepFrames(2);
    GameManager& gm = *GameManager::instance;
    gm.resourcesManager.UpdateMoneyCount(60 - gm.resourcesManager.moneyCount);

    UpgradePanel* panel = UpgradePanel::FromHud();
    ASSERT_NE(panel, nullptr);
    panel->ShowUpgradePanel(0);  // the speed
    ASSERT_EQ(panel->upgradeBtnsList.size(), 1u);
    UpgradeBtn& row = *panel->upgradeBtnsList[0];
    EXPECT_EQ(row.upgradeStatusTxt->text, "Speed");
    EXPECT_EQ(row.descriptionTxt->text, "Walk faster");
    EXPECT_EQ(row.effectTxt->text, "Next: +1 speed");
    EXPECT_EQ(row.priceTxt->text, "BUY 100");
    EXPECT_EQ(row.missingTxt->text, "Need 40 more");
    EXPECT_FALSE(row.interactable);

    gm.resourcesManager.UpdateMoneyCount(2000);
    panel->SetUpAllBtns();
    EXPECT_EQ(row.missingTxt->text, "");
    EXPECT_TRUE(row.interactable);
    for (int level = 0; level < 3; ++level) row.OnClickUpgrade();
    EXPECT_EQ(row.priceTxt->text, "MAX");
    EXPECT_EQ(row.effectTxt->text, "Fully upgraded");
    EXPECT_EQ(row.missingTxt->text, "");
}

}  // namespace
}  // namespace tt
