// A site on the default level that the player cannot pay off yet says how
// much money is missing, and stops saying it once the money is there.
#include <gtest/gtest.h>

#include <vector>

#include "app/game_types.h"
#include "core/game_manager.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "sites/construction.h"
#include "support/game_levels.h"

namespace tt {
namespace {

TEST(SiteMissingMoney, an_unaffordable_site_says_how_much_is_missing) {
    Engine engine;
    engine.SetStore(MakeMemoryStore());
    engine.store().SetInt("Character Chosen", 1);
    engine.store().SetInt("moneyCount", 10);
    ASSERT_TRUE(testsupport::StartGameLevel(engine, 1));
    engine.StepFrames(3);

    std::vector<Construction*> sites;
    for (const auto& root : engine.scene().roots()) root->GetComponentsInChildren(sites, true);
    Construction* workshop = nullptr;
    for (Construction* site : sites)
        if (site->islandName == "Workshop") workshop = site;
    ASSERT_NE(workshop, nullptr);
    ASSERT_TRUE(workshop->unlocked);
    ASSERT_NE(workshop->missingTxt.get(), nullptr);
    const int rest = workshop->constructionPrice - workshop->constructionHaveItems;
    ASSERT_GT(rest, 10);
    EXPECT_TRUE(workshop->missingTxt->object().activeSelf());
    EXPECT_EQ(workshop->missingTxt->text, "Need " + std::to_string(rest - 10) + " more");

    GameManager::instance->resourcesManager.UpdateMoneyCount(rest);
    engine.Step();
    EXPECT_FALSE(workshop->missingTxt->object().activeSelf());
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u);
}

}  // namespace
}  // namespace tt
