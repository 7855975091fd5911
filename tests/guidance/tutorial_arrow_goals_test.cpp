// The player's arrow on the default level while the tutorial has no point to
// show (it waits at step 19 for the second island's crossing, whose point is
// hidden until the block's second storey is finished): it points at the stage
// of the first house plot the player can move on now, or at where to earn;
// from a storey up the block, at the storey's jump-down pad first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/indicator.h"
#include "houses/plot_level_fixture.h"

namespace tt {
namespace {

struct ArrowCase {
    const char* name;
    std::vector<const char*> stagesDone;  // the plot's stage keys already saved
    const char* carry;                    // a stock to fill the back at first, or none
    int money;
    const char* expected;  // the object the arrow points at
};

class TutorialArrowGoalsTest : public PlotLevelTest,
                               public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(TutorialArrowGoalsTest, the_arrow_points_at_the_plot_stage_the_player_can_move_on) {
    const ArrowCase& c = GetParam();
    Open([&] {
        store().SetInt("WorkshopconstructionHaveItems0", 145);  // nothing left to pay
        store().SetInt("moneyCount", c.money);
        store().SetInt("activeTutorialIndex", 19);
        tutorial().activeTutorialIndex = 19;
        for (const char* stage : c.stagesDone) store().SetInt(std::string(kPlot) + stage + "0", 1);
    });
    if (c.carry) {
        ASSERT_TRUE(Gather(c.carry, 1));
    }
    StepSeconds(1.5f);  // the dug plot shows its floor pad after half a second
    const Indicator* arrow = player().tutorialIndicator.get();
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->target.get(), nullptr) << "no target";
    EXPECT_EQ(arrow->target->path(), c.expected);
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u);
}

class TutorialArrowStoreyTest : public PlotLevelTest {};

TEST_F(TutorialArrowStoreyTest,
       from_a_storey_up_the_block_the_arrow_points_at_its_jump_down_pad_first) {
    Open([&] {
        store().SetInt("WorkshopconstructionHaveItems0", 145);
        store().SetInt("moneyCount", 0);
        store().SetInt("activeTutorialIndex", 19);
        tutorial().activeTutorialIndex = 19;
        // The second storey floored in wood and nothing carried: its next goal
        // is a stock on the ground, as is the first house's dirt.
        for (const char* stage : {"dirtDestroyed0", "floorBuilt0"})
            store().SetInt(std::string("Block1Storey2") + stage, 1);
        store().SetInt("dirtGoneBlock1Storey2", 9);
        store().SetInt("Block1Storey2designChosenFloor", 1);
    });
    SceneObject* storey = Find("Block1/Block1Storey2");
    ASSERT_NE(storey, nullptr);
    storey->SetActive(true);
    StepSeconds(1.5f);
    const Indicator* arrow = player().tutorialIndicator.get();
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->target.get(), nullptr);
    EXPECT_EQ(arrow->target->path(), "Block1Storey1") << "on the ground, the nearest goal";

    playerObject().SetPosition(storey->position() + Vec3{1.0f, 0.1f, 0.5f});
    StepSeconds(2.5f);  // a fresh look at the goals
    ASSERT_GT(playerObject().position().y, 3.5f) << "the character is not on the storey";
    ASSERT_NE(arrow->target.get(), nullptr);
    EXPECT_EQ(arrow->target->path(), "Block1/Block1Storey2/JumpDownPad");
}

std::string CaseName(const ::testing::TestParamInfo<ArrowCase>& p) {
    return p.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Stages, TutorialArrowGoalsTest,
    ::testing::Values(
        ArrowCase{"dirt_to_dig", {}, nullptr, 0, "Block1Storey1"},
        ArrowCase{
            "floor_design_to_choose", {"dirtDestroyed"}, nullptr, 0, "Block1Storey1/FloorPad"},
        ArrowCase{"wood_to_fetch_for_the_floor",
                  {"dirtDestroyed", "floorBuilt"},
                  nullptr,
                  0,
                  "Sawmill/Stock"},
        ArrowCase{"wood_carried_to_the_floor",
                  {"dirtDestroyed", "floorBuilt"},
                  "Sawmill/Stock",
                  0,
                  "Block1Storey1"},
        ArrowCase{"no_money_for_boxes_earns_first",
                  {"dirtDestroyed", "floorBuilt", "wallBuilt", "furnitureBuilt", "floorTilesBuilt",
                   "wallTilesBuilt"},
                  nullptr,
                  0,
                  "Sawmill/Stock"},
        ArrowCase{"money_for_boxes_at_the_workshop",
                  {"dirtDestroyed", "floorBuilt", "wallBuilt", "furnitureBuilt", "floorTilesBuilt",
                   "wallTilesBuilt"},
                  nullptr,
                  100,
                  "FurnitureWorkshop/InputPad"}),
    CaseName);

}  // namespace
}  // namespace tt
