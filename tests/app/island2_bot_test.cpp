// The autopilot on the second island, from a save just past the tutorial: it
// crosses, earns at the island's own spawners and market, and builds and
// furnishes both of its house plots, never leaving the walkable ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/bot/autopilot.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "player/player_controller.h"
#include "sites/exchange_building.h"
#include "support/game_levels.h"
#include "support/save_dump.h"
#include "support/test_folder.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// Fills a fresh save from an SQL dump and lets the autopilot play until both house plots report
// finished or the time limit passes. While it plays, every frame is sampled for what the end state
// may no longer show: money on the market's pile and the lowest height of the character. The
// engine lives in an inner block so that it is gone before the save folder is removed.
constexpr double kBound = 900;  // game seconds; both houses take about 200

TEST(Island2BotTest, the_bot_crosses_earns_on_the_second_island_and_finishes_both_its_houses) {
    const fs::path dir = testsupport::FreshTestFolder("thumbtown_island2_bot");
    {
        Engine engine;
        int rows = 0;
        ASSERT_TRUE(
            testsupport::StartGameOnSave(engine, dir / "save.sqlite", [&](KeyValueStore& store) {
                rows = testsupport::LoadSaveDump(
                    std::string(THUMBTOWN_SOURCE_DIR) + "/tests/app/fixtures/island2_open.sql",
                    store);
            }));
        // The count stays 0 if the callback never ran, so this stops the test before the bot plays
        // on a save without the dump's progress.
        ASSERT_GT(rows, 100);

        bot::Autopilot pilot(engine);
        // Asked again after the loop, where it tells a finished run from one that hit the limit.
        const auto done = [&] {
            return pilot.TimeOf("plot Island2House1: house finished") >= 0 &&
                   pilot.TimeOf("plot Island2House2: house finished") >= 0;
        };
        const SceneObject* market = engine.scene().Find("Island2Town/Market2");
        ASSERT_NE(market, nullptr);
        const ExchangeBuilding* exchange = market->GetComponent<ExchangeBuilding>();
        ASSERT_NE(exchange, nullptr);
        bool soldThere = false;
        float lowest = 0;
        while (engine.time().time() < kBound && !done()) {
            pilot.Tick();
            engine.Step();
            // Once true it stays true, since a pile that is emptied later would hide an earlier
            // sale.
            soldThere = soldThere || exchange->pileCount() > 0;
            // Frames without a player are skipped. As the minimum starts at 0, only dips below
            // zero are recorded: heights 0.3, -0.2 and 0.1 leave -0.2, which passes the -1 limit
            // below.
            if (const PlayerController* player = PlayerController::instance.get())
                lowest = std::min(lowest, player->object().position().y);
        }
        EXPECT_TRUE(done()) << "doing: " << pilot.activity();
        EXPECT_TRUE(soldThere) << "nothing sold at the second island's market";
        EXPECT_GT(lowest, -1.0f) << "the character fell off the ground";
        EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u);
    }
    // A failed ASSERT returns before this line and leaves the folder in place; a failed EXPECT
    // does not.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tt
