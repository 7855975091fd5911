// The market's money heap on the default level stays a tidy size however
// long the money waits, while the stored count and what collecting pays stay
// exact.
#include <gtest/gtest.h>

#include "app/game_types.h"
#include "carrying/stacker.h"
#include "core/game_manager.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "sites/exchange_building.h"
#include "support/game_levels.h"

namespace tt {
namespace {

TEST(MoneyHeap, a_long_wait_shows_a_capped_heap_and_collecting_pays_every_bundle) {
    Engine engine;
    engine.SetStore(MakeMemoryStore());
    engine.store().SetInt("Character Chosen", 1);
    engine.store().SetInt("MoneyCountExchange", 150);
    engine.store().SetInt("moneyCount", 10);
    ASSERT_TRUE(testsupport::StartGameLevel(engine, 1));
    engine.StepFrames(4);

    auto* market = engine.scene().Find("Market")->GetComponent<ExchangeBuilding>();
    ASSERT_NE(market, nullptr);
    ASSERT_GT(market->maxShownBundles, 0);
    ASSERT_LT(market->maxShownBundles, 150);
    const SceneObject& heap = *market->stacker->collector;
    size_t shown = 0;
    for (const auto& bundle : heap.children()) shown += bundle->activeSelf();
    EXPECT_EQ(market->pileCount(), 150);
    EXPECT_EQ(shown, size_t(market->maxShownBundles));
    // The level has a second market, on island 2: this one's pile is kept
    // under its own name, and the plain key of an older save is taken over.
    EXPECT_EQ(engine.store().GetInt("MoneyCountExchangeMarket", -1), 150);
    EXPECT_FALSE(engine.store().HasKey("MoneyCountExchange"));

    market->StartMoneyPickUp();
    for (int frame = 0; frame < 60 * 60 && market->pileCount() > 0; ++frame) engine.Step();
    engine.StepFrames(120);  // the last bundles land
    EXPECT_EQ(market->pileCount(), 0);
    EXPECT_EQ(GameManager::instance->resourcesManager.moneyCount, 160);
    EXPECT_EQ(engine.store().GetInt("MoneyCountExchangeMarket", -1), 0);
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u);
}

}  // namespace
}  // namespace tt
