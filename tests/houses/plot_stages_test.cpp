// The first house plot of the default level built through the player's inputs:
// dug, its floor and walls chosen and laid with carried wood and bricks, its
// furniture chosen; and a restart in each middle state.
#include <gtest/gtest.h>

#include "carrying/item_receiver.h"
#include "plot_level_fixture.h"

namespace tt {
namespace {

// The helpers drive one stage each through the character's own walking and pressing, then wait
// until the plot has reacted. A failed ASSERT inside a helper returns from that helper only, so
// the test body carries on after it.
class PlotStagesTest : public PlotLevelTest {
protected:
    // Stage flags are stored as plot name, word, then "0", as in "Block1Storey1dirtDestroyed0".
    // Keys without the trailing "0", such as the design choices, are joined by hand in the tests.
    std::string Key(const std::string& word) { return std::string(kPlot) + word + "0"; }

    void Dig() {
        DigAll();
        ASSERT_TRUE(StepUntil([&] { return plot().dirtDestroyed; }, 3)) << plot().dirtGone;
    }
    void ChooseFloor(int design) {
        ASSERT_TRUE(ChooseDesign("FloorPad", "FloorPanel", design));
        engine().StepFrames(2);
    }
    // Takes wood only, so it suits a floor design laid with wood. A stone floor has to go through
    // LayTiles with the brick stock.
    void LayFloor(size_t tiles) {
        ASSERT_TRUE(LayTiles(plot().floorTiles, "Sawmill/Stock", tiles))
            << plot().floorTiles.size();
    }
};

TEST_F(PlotStagesTest, the_plot_goes_from_dirt_to_its_furniture_places_and_stores_every_stage) {
    ASSERT_TRUE(Shown(kPlot));
    EXPECT_TRUE(Shown(std::string(kPlot) + "/Dirts"));
    EXPECT_FALSE(Shown(std::string(kPlot) + "/FloorPad"));
    // Label also answers "hidden" when the counter object is inactive, whatever text it holds.
    EXPECT_EQ(Label("FloorCount"), "hidden");

    Dig();
    EXPECT_EQ(Int("dirtGone" + std::string(kPlot)), 9);
    EXPECT_EQ(Int(std::string(kPlot) + "D11"), 1);  // a dug tile: plot name + tile name
    EXPECT_FALSE(Shown(std::string(kPlot) + "/Dirts"));
    EXPECT_TRUE(Shown(std::string(kPlot) + "/BuildState"));
    EXPECT_EQ(Int(Key("dirtDestroyed")), 1);
    EXPECT_TRUE(Shown(std::string(kPlot) + "/FloorPad"));

    // Design 1 rather than 0, so the stored index can be told from a plain zero.
    ChooseFloor(1);
    EXPECT_EQ(plot().archeuliFloorIndex, 1);
    EXPECT_EQ(Int(std::string(kPlot) + "archeuliFloorIndex"), 1);
    EXPECT_EQ(Int(std::string(kPlot) + "designChosenFloor"), 1);
    EXPECT_EQ(Int(Key("floorBuilt")), 1);
    EXPECT_FALSE(Shown(std::string(kPlot) + "/FakeFloor"));
    EXPECT_EQ(plot().floorTiles.size(), 9u);
    EXPECT_EQ(Label("FloorCount"), "9");

    LayFloor(9);
    // LayTiles returns as soon as the list is empty, while the stage flag may be set some frames
    // later, hence the wait.
    ASSERT_TRUE(StepUntil([&] { return plot().floorTilesBuilt; }, 3)) << plot().floorTiles.size();
    EXPECT_EQ(Int("F4" + std::string(kPlot)), 1);  // a laid tile: tile name + plot name
    EXPECT_EQ(Int(Key("floorTilesBuilt")), 1);
    EXPECT_EQ(Label("FloorCount"), "hidden");
    EXPECT_TRUE(Shown(std::string(kPlot) + "/WallPad"));

    ASSERT_TRUE(ChooseDesign("WallPad", "WallPanel", 1));  // red bricks
    engine().StepFrames(2);
    EXPECT_EQ(Int(Key("wallBuilt")), 1);
    EXPECT_EQ(Int(std::string(kPlot) + "archeuliWallIndex"), 1);
    EXPECT_EQ(Int(std::string(kPlot) + "designChosenWall"), 1);
    EXPECT_EQ(Label("WallCount"), "12");
    // The stock's path also decides which resource is counted: one that does not start with
    // "Sawmill" counts bricks. Twelve tiles may take several trips, as a load is limited by the
    // room on the back.
    ASSERT_TRUE(LayTiles(plot().wallTiles, "Brickyard/Building/Stock")) << plot().wallTiles.size();
    ASSERT_TRUE(StepUntil([&] { return plot().wallTilesBuilt; }, 3)) << plot().wallTiles.size();
    EXPECT_EQ(Int(Key("wallTilesBuilt")), 1);
    EXPECT_EQ(Int("W11" + std::string(kPlot)), 1);
    EXPECT_EQ(Label("WallCount"), "hidden");
    EXPECT_TRUE(Shown(std::string(kPlot) + "/FurniturePad"));

    ASSERT_TRUE(ChooseDesign("FurniturePad", "FurniturePanel", 0));
    engine().StepFrames(2);
    EXPECT_EQ(Int(Key("furnitureBuilt")), 1);
    // Int answers -99 for a missing key, so this 0 proves that the index was really written.
    EXPECT_EQ(Int(std::string(kPlot) + "archeuliFurnitureIndex"), 0);
    EXPECT_EQ(Int(std::string(kPlot) + "designChosenFurniture"), 1);
    EXPECT_FALSE(Shown(std::string(kPlot) + "/BuildState"));
    ASSERT_EQ(plot().furnitureTiles.size(), 3u);

    // One box for each of the three places. They must be in the cart before the wall check,
    // because the walls sink only for a character who brings boxes.
    ASSERT_TRUE(FetchBoxes(3));
    // On the floor with boxes in the cart the walls sink out of the way, and
    // rise again off the floor.
    SceneObject* walls = Find(std::string(kPlot) + "/Walls");
    // The resting height is taken from the plot, not from the walls' present position, so both
    // checks measure from the same base: 2 lower on the floor, level with it outside.
    const float wallHeight = plot().defWallPos.y;
    ASSERT_TRUE(WalkTo(plot().object().position() + Vec3{0, 0, -0.6f}, 0.3f));
    // Longer than the walls' 0.5 s move, so they have come to rest when measured.
    StepSeconds(0.7f);
    EXPECT_NEAR(walls->position().y, wallHeight - 2, 1e-3f);
    ASSERT_TRUE(WalkTo(plot().object().position() + Vec3{0, 0, -3.2f}, 0.3f));
    StepSeconds(0.7f);
    EXPECT_NEAR(walls->position().y, wallHeight, 1e-3f);

    // A missing counter reads as -99 and is counted as 0, so the first finished house must store
    // 1.
    const int housesBefore = Int("houseIndex") == -99 ? 0 : Int("houseIndex");
    for (const char* place : {"SofaPlace", "TablePlace", "LampPlace"}) {
        WalkTo(At(std::string("FurnitureDesigns/Furniture0/") + place + "/Pad"), 0.2f);
        StepSeconds(1.5f);
        EXPECT_EQ(Int(std::string(place) + kPlot + "isBuilt"), 1) << place;
    }
    ASSERT_TRUE(StepUntil([&] { return plot().houseBuilt; }, 3)) << plot().furnitureTiles.size();
    EXPECT_EQ(Int(Key("furnitureTilesBuilt")), 1);
    EXPECT_EQ(Int(Key("houseBuilt")), 1);
    EXPECT_EQ(Int("houseIndex"), housesBefore + 1);
    EXPECT_FALSE(HasErrorOrWarning()) << LogText();
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

// Tiles of a restore copy whose look is shown, that is stored as laid.
int LaidIn(SceneObject& copy) {
    int n = 0;
    // Only direct children with a Tile count, each adding 0 or 1. activeSelf ignores hidden
    // parents, so the count reflects the tile's own look.
    for (const auto& child : copy.children())
        if (const Tile* tile = child->GetComponent<Tile>())
            n += tile->meshRender && tile->meshRender->activeSelf();
    return n;
}

// Each Restart() puts a new engine on the same save, so objects found earlier must not be used
// afterwards; plot() and Find() are called afresh each time.
TEST_F(PlotStagesTest, a_restart_in_each_middle_state_resumes_where_the_plot_was) {
    const std::string p = std::string(kPlot) + "/";
    Dig();
    ChooseFloor(2);  // stone: laid with bricks

    Restart();
    EXPECT_TRUE(plot().floorBuilt);
    // After a restart the chosen design lives on in its restore copy, and the tiles still to be
    // laid are that copy's.
    EXPECT_EQ(plot().fakeFloor.get(), Find(p + "FloorRestore/Floor2"));
    EXPECT_TRUE(Shown(p + "FloorRestore/Floor2"));
    EXPECT_FALSE(Shown(p + "FloorDesigns"));
    EXPECT_FALSE(Shown(p + "FloorPad"));
    EXPECT_TRUE(Shown(p + "BuildState"));
    EXPECT_FALSE(Shown(p + "Dirts"));
    EXPECT_EQ(plot().floorTiles.size(), 9u);
    EXPECT_EQ(LaidIn(*Find(p + "FloorRestore/Floor2")), 0);
    EXPECT_EQ(Label("FloorCount"), "9");
    EXPECT_TRUE(plot().floorDesignPanel->designChosenFloor);

    // About half: walking from tile to tile lays what the character passes over too.
    ASSERT_TRUE(LayTiles(plot().floorTiles, "Brickyard/Building/Stock", 4));
    // Kept as a number because the list belongs to the plot that the restart replaces. At least 4
    // of 9 are laid, so at most 5 remain; the lower bound keeps the floor unfinished.
    const size_t left = plot().floorTiles.size();
    ASSERT_GE(left, 2u);
    ASSERT_LE(left, 5u);
    Restart();
    EXPECT_EQ(plot().floorTiles.size(), left);
    // With 5 tiles left, for example, 4 must show as laid.
    EXPECT_EQ(LaidIn(*Find(p + "FloorRestore/Floor2")), static_cast<int>(9 - left));
    EXPECT_EQ(Label("FloorCount"), std::to_string(left));
    for (const Handle<Tile>& t : plot().floorTiles) EXPECT_TRUE(t->isBuildable && !t->isBuilt);

    // The rest of the floor on the restore copy's tiles, then the walls.
    ASSERT_TRUE(LayTiles(plot().floorTiles, "Brickyard/Building/Stock"));
    ASSERT_TRUE(StepUntil([&] { return plot().floorTilesBuilt; }, 3));
    ASSERT_TRUE(ChooseDesign("WallPad", "WallPanel", 0));  // timber: laid with wood
    engine().StepFrames(2);
    ASSERT_TRUE(LayTiles(plot().wallTiles, "Sawmill/Stock"));
    ASSERT_TRUE(StepUntil([&] { return plot().wallTilesBuilt; }, 3));

    Restart();
    EXPECT_TRUE(plot().wallTilesBuilt);
    EXPECT_TRUE(plot().wallTiles.empty());
    EXPECT_TRUE(plot().floorTiles.empty());
    EXPECT_EQ(LaidIn(*Find(p + "FloorRestore/Floor2")), 9);
    EXPECT_EQ(LaidIn(*Find(p + "Walls/Restore/Wall0")), 12);
    // Each hologram is asked for its own state, so a hidden parent cannot make this pass.
    for (const auto& h : Find(p + "BuildState/Holograms")->children())
        EXPECT_FALSE(h->activeSelf());
    EXPECT_EQ(Label("FloorCount"), "hidden");
    EXPECT_EQ(Label("WallCount"), "hidden");
    EXPECT_FALSE(Shown(p + "WallPad"));
    EXPECT_TRUE(Shown(p + "FurniturePad"));

    ASSERT_TRUE(ChooseDesign("FurniturePad", "FurniturePanel", 1));
    engine().StepFrames(2);
    Restart();
    EXPECT_TRUE(plot().furnitureBuilt);
    EXPECT_FALSE(Shown(p + "FurniturePad"));
    EXPECT_FALSE(Shown(p + "FurnitureDesigns"));
    EXPECT_FALSE(Shown(p + "BuildState"));
    EXPECT_TRUE(Shown(p + "Furniture"));
    EXPECT_TRUE(Shown(p + "FurnitureRestore/Furniture1"));
    // No place was filled before the restart, so all three are still open.
    EXPECT_EQ(plot().furnitureTiles.size(), 3u);

    // The restore copy's places finish the house.
    ASSERT_TRUE(FetchBoxes(3));
    // The pads are those under FurnitureRestore, since the FurnitureDesigns branch is hidden after
    // a restart.
    for (const char* place : {"BedPlace", "ShelfPlace", "LampPlace"}) {
        WalkTo(At(std::string("FurnitureRestore/Furniture1/") + place + "/Pad"), 0.2f);
        StepSeconds(1.5f);
    }
    ASSERT_TRUE(StepUntil([&] { return plot().houseBuilt; }, 3)) << plot().furnitureTiles.size();
    EXPECT_FALSE(HasErrorOrWarning()) << LogText();
}

}  // namespace
}  // namespace tt
