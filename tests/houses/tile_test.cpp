// Tiles laid with carried items: the latest item of the tile's resource is
// the one that flies, and it is no longer carried from the moment it leaves.
#include "houses/tile.h"

#include <gtest/gtest.h>

#include "carrying/resource.h"
#include "plot_level_fixture.h"

namespace tt {
namespace {

class TileTest : public PlotLevelTest {
protected:
    // The plot dug, with floor design `design` chosen and nothing carried.
    void ReadyFloor(int design) {
        DigAll();
        ASSERT_TRUE(StepUntil([&] { return plot().dirtDestroyed; }, 3));
        ASSERT_TRUE(ChooseDesign("FloorPad", "FloorPanel", design));
        engine().StepFrames(2);
    }
    int Hud(int resourceIndex) { return ledger().resourcesList[resourceIndex].resourceCount; }
};

TEST_F(TileTest, a_floor_tile_takes_the_latest_wood_item_which_leaves_the_back_at_once) {
    ReadyFloor(0);  // planks: wood
    ASSERT_TRUE(Gather("Sawmill/Stock", 3));
    StepSeconds(0.5f);  // every item has landed on the back
    const int carried = CarriedOf(0);
    const int hud = Hud(0);
    const int resources = ledger().resourceCount;
    SceneObject* latest = ledger().woodResources.back().get();
    SceneObject* earlier = ledger().woodResources.front().get();
    Tile& tile = *plot().floorTiles.front();

    tile.Interact();
    EXPECT_TRUE(tile.isBuilt);
    EXPECT_EQ(tile.wood.get(), latest);
    EXPECT_TRUE(latest->GetComponent<Resource>()->isTaken);
    EXPECT_EQ(CarriedOf(0), carried - 1);  // out of the carried list as it is thrown
    EXPECT_EQ(Hud(0), hud - 1);
    EXPECT_EQ(ledger().resourceCount, resources - 1);
    EXPECT_EQ(latest->parent(), nullptr);
    EXPECT_EQ(Label("FloorCount"), "8");
    EXPECT_EQ(Int("F0" + std::string(kPlot)), 1);

    const Handle<SceneObject> flying = latest;
    StepSeconds(0.2f);
    EXPECT_FALSE(flying);  // landed and gone
    EXPECT_FALSE(earlier->GetComponent<Resource>()->isTaken);
    // The tile drops into place, and the building puff comes where it lies.
    StepSeconds(1);
    EXPECT_NEAR(tile.object().position().y, tile.startPos.y, 1e-4f);
    EXPECT_FLOAT_EQ(tile.object().localScale().x, 1);
}

TEST_F(TileTest, tiles_touched_together_lay_one_each_for_the_items_carried_and_no_more) {
    ReadyFloor(2);  // stone: bricks
    ASSERT_TRUE(Gather("Brickyard/Building/Stock", 1));
    const int bricks = CarriedOf(2);
    ASSERT_GE(bricks, 1);
    ASSERT_GT(plot().floorTiles.size(), static_cast<size_t>(bricks));
    const int hud = Hud(2);

    // The first brick is still in the air (0.5 s) when the next tiles are touched.
    std::vector<Tile*> touched;
    for (int i = 0; i <= bricks; ++i)
        touched.push_back(plot().floorTiles[static_cast<size_t>(i)].get());
    for (Tile* t : touched) t->Interact();
    int laid = 0;
    for (Tile* t : touched) laid += t->isBuilt;
    EXPECT_EQ(laid, bricks);
    EXPECT_FALSE(touched.back()->isBuilt);
    EXPECT_TRUE(touched.back()->isBuildable);
    EXPECT_EQ(CarriedOf(2), 0);
    EXPECT_EQ(Hud(2), hud - bricks);
    EXPECT_EQ(plot().floorTiles.size(), 9u - static_cast<size_t>(bricks));

    // A touch with nothing of the resource carried lays nothing.
    touched.back()->Interact();
    EXPECT_FALSE(touched.back()->isBuilt);
}

TEST_F(TileTest, a_tile_whose_design_is_not_chosen_ignores_a_touch) {
    DigAll();
    ASSERT_TRUE(Gather("Sawmill/Stock", 2));
    Tile& waiting = *Find(std::string(kPlot) + "/FloorDesigns/Floor0/F0")->GetComponent<Tile>();
    const int carried = CarriedOf(0);
    waiting.Interact();
    EXPECT_FALSE(waiting.isBuilt);
    EXPECT_EQ(CarriedOf(0), carried);
}

}  // namespace
}  // namespace tt
