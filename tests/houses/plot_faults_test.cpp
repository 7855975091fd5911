// What a house plot does where a plain reading would strand it, crash or let
// two pieces share one save: counts past the dirt tiles, restored dirt stages,
// a finished house between two tutorial steps, the walls' moves, level data
// with pieces missing, joined save keys that meet, and tutorial steps whose
// goal already holds when they become active.
#include <gtest/gtest.h>

#include "carrying/item_receiver.h"
#include "core/game_controller.h"
#include "houses/house_save_keys.h"
#include "level/level_loader.h"
#include "platform/tweens/tween.h"
#include "player/player_movement.h"
#include "plot_level_fixture.h"

namespace tt {
namespace {

class PlotFaultsTest : public PlotLevelTest {
protected:
    std::string Key(const std::string& word) { return std::string(kPlot) + word + "0"; }
    // The stage flags of a plot dug, floored and walled with designs 0, as a save holds them.
    void StoreWalledPlot() {
        store().SetInt("dirtGone" + std::string(kPlot), 9);
        for (const char* w :
             {"dirtDestroyed", "floorBuilt", "floorTilesBuilt", "wallBuilt", "wallTilesBuilt"})
            store().SetInt(Key(w), 1);
        store().SetInt(std::string(kPlot) + "designChosenFloor", 1);
        store().SetInt(std::string(kPlot) + "designChosenWall", 1);
        for (int i = 0; i < 9; ++i) store().SetInt("F" + std::to_string(i) + kPlot, 1);
        for (int i = 0; i < 12; ++i) store().SetInt("W" + std::to_string(i) + kPlot, 1);
    }
    void StoreFurnishedChoice() {
        StoreWalledPlot();
        store().SetInt(Key("furnitureBuilt"), 1);
        store().SetInt(std::string(kPlot) + "designChosenFurniture", 1);
    }
    bool HasError(const std::string& part) const {
        for (const LogLine& l : log::Lines())
            if (l.level >= LogLevel::Warning && l.text.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(PlotFaultsTest, a_dirt_count_past_the_number_of_dirt_tiles_still_ends_the_dirt_stage) {
    // Saved by a level that had more dirt tiles than this one.
    store().SetInt("dirtGone" + std::string(kPlot), 12);
    Restart();
    StepSeconds(0.7f);
    EXPECT_TRUE(plot().dirtDestroyed);
    EXPECT_FALSE(Shown(std::string(kPlot) + "/Dirts"));
    EXPECT_TRUE(Shown(std::string(kPlot) + "/FloorPad"));
}

TEST_F(PlotFaultsTest, a_plot_dug_long_ago_does_not_get_its_building_area_or_pads_back) {
    StoreFurnishedChoice();
    Restart();
    player().drill->SetActive(true);  // digging elsewhere, as far as the plot knows
    StepSeconds(1);
    const std::string p = std::string(kPlot) + "/";
    EXPECT_FALSE(Shown(p + "BuildState"));
    EXPECT_FALSE(Shown(p + "FloorPad"));
    EXPECT_FALSE(Shown(p + "WallPad"));
    EXPECT_FALSE(Shown(p + "FurniturePad"));
    EXPECT_TRUE(Shown(p + "FurnitureRestore/Furniture0"));
    EXPECT_TRUE(player().drill->activeSelf());
    EXPECT_EQ(Int(Key("dirtDestroyed")), 1);
}

TEST_F(PlotFaultsTest, a_house_finished_while_no_tutorial_point_is_active_shows_the_indicators) {
    StoreFurnishedChoice();
    store().SetInt("SofaPlace" + std::string(kPlot) + "isBuilt", 1);
    store().SetInt("TablePlace" + std::string(kPlot) + "isBuilt", 1);
    store().SetInt("activeTutorialIndex", 17);
    // Its point switched off: no point is active.
    Open([this] { Find("BlockTutorial/TutorialPoint_RideTheElevator")->SetActive(false); });
    SceneObject* arrow = scene().CreateObject("Arrow");
    arrow->SetActive(false);
    GameController::instance->indicators.push_back(arrow);
    ASSERT_EQ(tutorial().activeTutorialPoint.get(), nullptr);
    ASSERT_EQ(plot().furnitureTiles.size(), 1u);

    ASSERT_TRUE(FetchBoxes(1));
    WalkTo(At("FurnitureRestore/Furniture0/LampPlace/Pad"), 0.2f);
    ASSERT_TRUE(StepUntil([&] { return plot().houseBuilt; }, 3));
    EXPECT_TRUE(arrow->activeSelf());
}

TEST_F(PlotFaultsTest, the_walls_glide_down_once_instead_of_restarting_every_frame) {
    StoreFurnishedChoice();
    Restart();
    ASSERT_TRUE(FetchBoxes(1));
    SceneObject* walls = Find(std::string(kPlot) + "/Walls");
    const float top = plot().defWallPos.y;
    ASSERT_TRUE(WalkTo(plot().object().position() + Vec3{0, 0, -3.0f}, 0.3f));
    StepSeconds(0.6f);
    ASSERT_NEAR(walls->position().y, top, 1e-4f);
    // In one linear move of 0.5 s; a move restarted from where the walls are
    // in every frame would only creep towards the bottom.
    const auto onFloor = [&] { return player().playerMovement->IsOnFloor(); };
    engine().input().SetJoystickAxes({0, 1});
    ASSERT_TRUE(StepUntil(onFloor, 3));
    engine().input().SetJoystickAxes({});
    const double entered = engine().time().time();
    ASSERT_TRUE(StepUntil([&] { return walls->position().y <= top - 2 + 1e-4f; }, 2));
    EXPECT_LE(engine().time().time() - entered, 0.55);
    engine().StepFrames(5);
    EXPECT_FALSE(engine().tweens().IsTweening(*walls));
}

TEST_F(PlotFaultsTest, missing_pieces_of_a_plot_are_reported_with_their_path_and_play_goes_on) {
    const std::string p = std::string(kPlot) + "/";
    Open([&] {
        // A wall tile without its hologram, a dirt tile out of its row, a
        // floor design with a stray child.
        Find(p + "BuildState/Holograms/H11")->SetParent(nullptr);
        Find(p + "Dirts/Row0/D00")->SetParent(Find(p + "Dirts"));
        scene().CreateObject("Stray", Find(p + "FloorDesigns/Floor0"));
    });
    DigAll();
    EXPECT_TRUE(HasError(p + "Dirts/D00: dirt tile has no BuildingController three levels up"))
        << LogText();
    EXPECT_EQ(plot().dirtGone, 8);  // the stray tile counts for no plot
    EXPECT_FALSE(plot().dirtDestroyed);

    // The other stages go on: the floor from a save, then the walls.
    store().SetInt("dirtGone" + std::string(kPlot), 9);
    Open([&] { scene().CreateObject("Stray", Find(p + "FloorDesigns/Floor0")); });
    StepSeconds(0.7f);
    ASSERT_TRUE(ChooseDesign("FloorPad", "FloorPanel", 0));
    EXPECT_TRUE(HasError(p + "FloorDesigns/Floor0/Stray: a design's child has no Tile"))
        << LogText();
    EXPECT_EQ(plot().floorTiles.size(), 9u);
}

TEST_F(PlotFaultsTest, a_wall_tile_without_its_hologram_is_reported_and_is_laid_all_the_same) {
    const std::string p = std::string(kPlot) + "/";
    store().SetInt("dirtGone" + std::string(kPlot), 9);
    for (const char* w : {"dirtDestroyed", "floorBuilt", "floorTilesBuilt"})
        store().SetInt(Key(w), 1);
    store().SetInt(std::string(kPlot) + "designChosenFloor", 1);
    for (int i = 0; i < 9; ++i) store().SetInt("F" + std::to_string(i) + kPlot, 1);
    Open([&] { Find(p + "BuildState/Holograms/H11")->SetParent(nullptr); });
    StepSeconds(0.7f);
    ASSERT_TRUE(ChooseDesign("WallPad", "WallPanel", 0));
    engine().StepFrames(2);
    EXPECT_TRUE(HasError(p + "Walls/Designs/Wall0/W11: wall tile 11 has no hologram")) << LogText();
    ASSERT_TRUE(LayTiles(plot().wallTiles, "Sawmill/Stock"));
    EXPECT_TRUE(StepUntil([&] { return plot().wallTilesBuilt; }, 3));
}

TEST_F(PlotFaultsTest, joined_save_keys_that_meet_are_reported_and_the_default_level_has_none) {
    EXPECT_TRUE(FindCollidingHouseKeys(scene()).empty());

    // "A1" + "House" and "A" + "1House" spell one key.
    SceneObject* house = scene().CreateObject("House");
    SceneObject* other = scene().CreateObject("1House");
    auto* a = house->AddComponent<BuildingController>();
    auto* b = other->AddComponent<BuildingController>();
    SceneObject* t1 = scene().CreateObject("A1", house);
    SceneObject* t2 = scene().CreateObject("A", other);
    t1->AddComponent<Tile>()->ownerBuilding = a;
    t2->AddComponent<Tile>()->ownerBuilding = b;
    const std::vector<SaveKeyClash> clashes = FindCollidingHouseKeys(scene());
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_EQ(clashes[0].key, "A1House");
    EXPECT_NE(clashes[0].first.find("A1"), std::string::npos);
    EXPECT_NE(clashes[0].second.find("1House/A"), std::string::npos);
}

TEST_F(PlotFaultsTest, joined_save_keys_that_meet_are_reported_when_the_level_loads) {
    // Both plots hidden: neither starts, yet the load has already said so.
    Engine engine;
    log::Clear();
    const LevelLoadResult r = LoadLevelText(engine, R"({"name": "x", "objects": [
        {"name": "House", "active": false,
         "components": [{"type": "BuildingController"}],
         "children": [{"name": "A1", "components": [
             {"type": "Tile", "fields": {"ownerBuilding": "House"}}]}]},
        {"name": "1House", "active": false,
         "components": [{"type": "BuildingController"}],
         "children": [{"name": "A", "components": [
             {"type": "Tile", "fields": {"ownerBuilding": "1House"}}]}]}]})",
                                            "clash.json");
    ASSERT_TRUE(r.ok) << r.error;
    size_t reported = 0;
    for (const LogLine& line : log::Lines())
        reported += line.level == LogLevel::Error &&
                    line.text.find("save key \"A1House\"") != std::string::npos;
    EXPECT_EQ(reported, 1u);
}

TEST_F(PlotFaultsTest, a_tutorial_step_whose_goal_already_holds_completes_as_it_becomes_active) {
    // Dug and floored while the tutorial was elsewhere; the next run resumes it at step 1.
    StoreWalledPlot();
    store().SetInt("activeTutorialIndex", 1);
    Restart();
    tutorial().FindActiveTutorialPoint(true);  // as the character choice does
    engine().StepFrames(2);
    // 1 (dug) completes at once; 2 waits for its pad, which a walled plot no longer shows.
    EXPECT_EQ(tutorial().activeTutorialIndex, 2);

    store().SetInt("activeTutorialIndex", 5);
    Restart();
    tutorial().FindActiveTutorialPoint(true);
    engine().StepFrames(3);
    EXPECT_EQ(tutorial().activeTutorialIndex, 6);  // floor laid: 5 passes
    EXPECT_EQ(Int("activeTutorialIndex"), 6);

    store().SetInt("activeTutorialIndex", 7);
    Restart();
    tutorial().FindActiveTutorialPoint(true);
    engine().StepFrames(3);
    // Walls chosen and built: 7, 8 (the material fetched) and 9 pass; 10 waits for its pad.
    EXPECT_EQ(tutorial().activeTutorialIndex, 10);
}

TEST_F(PlotFaultsTest, a_house_furnished_before_a_restart_passes_the_workshop_steps_it_waited_at) {
    // The game closed with the last box in place and the tutorial still at the
    // cart's full load: the workshop starts counting its boxes from none again.
    Open([this] {
        StoreFurnishedChoice();
        store().SetInt(Key("furnitureTilesBuilt"), 1);
        std::vector<ItemReceiver*> places;
        Find(std::string(kPlot) + "/FurnitureDesigns/Furniture0")
            ->GetComponentsInChildren(places, true);
        ASSERT_FALSE(places.empty());
        for (const ItemReceiver* place : places)
            store().SetInt(place->object().name() + kPlot + "isBuilt", 1);
        store().SetInt("activeTutorialIndex", 12);
        tutorial().activeTutorialIndex = 12;
    });
    tutorial().FindActiveTutorialPoint(true);
    engine().StepFrames(3);
    // 12 (the boxes made), 13 (taken) and 14 (the places filled) pass at once.
    EXPECT_GE(tutorial().activeTutorialIndex, 15);
    EXPECT_GE(Int("activeTutorialIndex"), 15);
}

}  // namespace
}  // namespace tt
