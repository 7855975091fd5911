// The default level's block played by the autopilot from a save in which the
// first house is finished and not yet left: it steps off, chooses a tenant,
// rides the elevator up to the second storey and jumps down again, and
// collects rent; a restart keeps the tenant and the waiting rent.
#include <gtest/gtest.h>

#include <string>

#include "../houses/plot_level_fixture.h"
#include "app/bot/autopilot.h"
#include "carrying/item_receiver.h"
#include "houses/korpus_controller.h"

namespace tt {
namespace {

class BlockBotTest : public PlotLevelTest {
protected:
    void SetUp() override {
        PlotLevelTest::SetUp();
        Open([this] {
            for (const char* stage :
                 {"dirtDestroyed", "floorBuilt", "wallBuilt", "furnitureBuilt", "floorTilesBuilt",
                  "wallTilesBuilt", "furnitureTilesBuilt", "houseBuilt"})
                store().SetInt(std::string(kPlot) + stage + "0", 1);
            // Its furniture places filled, as the last of them finished the house.
            std::vector<ItemReceiver*> places;
            Find(kPlot)->GetComponentsInChildren(places, true);
            for (const ItemReceiver* place : places)
                store().SetInt(place->object().name() + kPlot + "isBuilt", 1);
            std::vector<Tile*> tiles;  // and every tile laid
            Find(kPlot)->GetComponentsInChildren(tiles, true);
            for (const Tile* tile : tiles) store().SetInt(tile->object().name() + kPlot, 1);
            store().SetInt("activeTutorialIndex", 15);
            tutorial().activeTutorialIndex = 15;
            store().SetInt("moneyCount", 0);
        });
        Restart();  // the tutorial reads its step as the level loads
    }
    BuildingController& Storey(int n) {
        return *Find("Block1/Block1Storey" + std::to_string(n))->GetComponent<BuildingController>();
    }
    // Plays until `done` or the game time is up; false when it is up.
    template <class F>
    bool Play(bot::Autopilot& pilot, F done, double seconds) {
        const double until = engine().time().time() + seconds;
        while (engine().time().time() < until) {
            if (done()) return true;
            pilot.Tick();
            engine().Step();
        }
        return done();
    }
};

TEST_F(BlockBotTest, the_bot_leaves_the_house_rents_it_rides_the_block_and_collects_rent) {
    // The house passes its check at once: the character starts off its floor.
    ASSERT_TRUE(StepUntil([&] { return tutorial().activeTutorialIndex == 16; }, 3));
    bot::Autopilot pilot(engine());
    ASSERT_TRUE(Play(
        pilot, [&] { return plot().chosenCustomerForHouse; }, 60))
        << "no tenant chosen; doing: " << pilot.activity();
    EXPECT_GT(plot().rentPrice, 0);
    EXPECT_TRUE(Storey(2).object().activeSelf()) << "the next storey opens with the tenant";
    ASSERT_TRUE(Play(
        pilot, [&] { return tutorial().activeTutorialIndex >= 19; }, 60))
        << "stuck at step " << tutorial().activeTutorialIndex << "; doing: " << pilot.activity();
    EXPECT_GE(pilot.TimeOf("rode the elevator up to Block1Storey2"), 0);
    EXPECT_LT(playerObject().position().y, 0.5f);

    // Rent comes every month of game time; the bot fetches it when it is worth the walk.
    const int money = ledger().moneyCount;
    ASSERT_TRUE(Play(
        pilot, [&] { return ledger().moneyCount >= money + 2 * plot().rentPrice; }, 240))
        << "no rent collected; doing: " << pilot.activity();
    EXPECT_GE(pilot.TimeOf("jumped down to the ground"), 0);
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u);

    // A restart keeps the tenant, the rent and the bundles that wait.
    const int rent = plot().rentPrice;
    ASSERT_TRUE(Play(
        pilot, [&] { return plot().rentBundles() > 0; }, 60));
    const int bundles = plot().rentBundles();
    Restart();
    EXPECT_TRUE(plot().chosenCustomerForHouse);
    EXPECT_EQ(plot().rentPrice, rent);
    EXPECT_TRUE(StepUntil([&] { return plot().rentBundles() == bundles; }, 3));
    EXPECT_EQ(tutorial().activeTutorialIndex, 19);
}

}  // namespace
}  // namespace tt
