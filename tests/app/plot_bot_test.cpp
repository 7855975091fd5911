// The autopilot on the default level's first house plot: from a save where the
// plot's site and the brickyard are paid, it digs, chooses each design and
// lays every tile with carried wood and bricks, and the tutorial follows.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/bot/autopilot.h"
#include "guidance/tutorial_controller.h"
#include "houses/building_controller.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "support/game_levels.h"
#include "support/test_folder.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

constexpr double kBound = 400;  // game seconds; the plot takes about 60 with the level's tuning

TEST(PlotBotTest, the_bot_digs_chooses_every_design_and_lays_every_tile_of_the_first_plot) {
    const fs::path dir = testsupport::FreshTestFolder("thumbtown_plot_bot");
    {
        Engine engine;
        ASSERT_TRUE(
            testsupport::StartGameOnSave(engine, dir / "save.sqlite", [](KeyValueStore& store) {
                testsupport::SeedFirstSitesPaid(store);
                store.SetInt("moneyCount", 60);
            }));

        bot::Autopilot pilot(engine);
        const auto furnitureChosen = [&] {
            return pilot.TimeOf("plot Block1Storey1: furniture design chosen") >= 0;
        };
        while (engine.time().time() < kBound && !furnitureChosen()) {
            pilot.Tick();
            engine.Step();
        }
        ASSERT_TRUE(furnitureChosen()) << "doing: " << pilot.activity();
        double last = 0;
        for (const char* stage : {"dug", "floor design chosen", "floor laid", "wall design chosen",
                                  "walls built", "furniture design chosen"}) {
            const double at = pilot.TimeOf(std::string("plot Block1Storey1: ") + stage);
            EXPECT_GE(at, last) << stage;
            last = at;
        }
        // Floors of wood and walls of bricks: both resources went into the house.
        const auto* plot = engine.scene().Find("Block1Storey1")->GetComponent<BuildingController>();
        EXPECT_EQ(plot->archeuliFloorIndex, 0);
        EXPECT_EQ(plot->archeuliWallIndex, 1);
        // Every step of the plot reached, each reported with its time.
        for (int step = 2; step <= 12; ++step)
            EXPECT_GE(pilot.TimeOf("tutorial step " + std::to_string(step)), 0) << step;
        EXPECT_GE(TutorialController::instance->activeTutorialIndex, 12);
        EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tt
