// The car of the default level ridden by its bot: from the west stop to the
// east one and back, each fare picked up from the stop's pile, on a real save
// that brings the money back after a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/bot/car_rider.h"
#include "camera/car_controller.h"
#include "camera/car_stop_point.h"
#include "core/game_manager.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/store.h"
#include "support/game_levels.h"
#include "support/test_folder.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

constexpr double kBound = 90;  // game seconds; two rides take about 15

TEST(CarBotTest, the_bot_rides_from_stop_to_stop_and_collects_each_fare_once) {
    const fs::path dir = testsupport::FreshTestFolder("thumbtown_car_bot");
    const fs::path save = dir / "save.sqlite";
    {
        Engine engine;
        // A character chosen and the guide's tasks behind, so the car is all there is to do.
        ASSERT_TRUE(testsupport::StartGameOnSave(engine, save, [](KeyValueStore& store) {
            store.SetInt("Character Chosen", 1);
            store.SetInt("Character Index", 1);
            store.SetInt("ceoTaskIndex", 1000);
            store.SetInt("moneyCount", 10);
        }));

        bot::CarRider rider(engine);
        while (engine.time().time() < kBound && rider.piles() < 2) {
            rider.Tick();
            engine.Step();
        }
        EXPECT_EQ(rider.rides(), 2) << "doing: " << rider.activity();
        EXPECT_EQ(rider.piles(), 2) << "doing: " << rider.activity();
        EXPECT_EQ(GameManager::instance->resourcesManager.moneyCount, 110);
        const CarController& car = *CarController::instance;
        EXPECT_EQ(car.activeCarStopPoint->object().name(), "StopWest");
        EXPECT_EQ(engine.store().GetInt("StopEastPile", -1), 0);
        EXPECT_EQ(engine.store().GetInt("StopWestPile", -1), 0);
    }
    {
        Engine engine;
        ASSERT_TRUE(testsupport::StartGameOnSave(engine, save));
        engine.Step();
        EXPECT_EQ(GameManager::instance->resourcesManager.moneyCount, 110);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tt
