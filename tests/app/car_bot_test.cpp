// The car of the default level ridden by its bot: from the west stop to the
// east one and back, each fare picked up from the stop's pile, on a real save
// that brings the money back after a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/bot/car_rider.h"
#include "app/game_types.h"
#include "camera/car_controller.h"
#include "camera/car_stop_point.h"
#include "core/game_manager.h"
#include "level/level_list.h"
#include "level/level_loader.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

constexpr double kBound = 90;  // game seconds; two rides take about 15

TEST(CarBotTest, the_bot_rides_from_stop_to_stop_and_collects_each_fare_once) {
    RegisterPlatformTypes();
    RegisterGameTypes();
    log::Clear();
    const fs::path dir =
        fs::temp_directory_path() / ("thumbtown_car_bot_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string levels = std::string(THUMBTOWN_SOURCE_DIR) + "/levels";
    const LevelList list = LoadLevelList(levels + "/levels.json");
    ASSERT_TRUE(list.ok) << list.error;
    const auto open = [&](Engine& engine) {
        StoreOpenResult opened = OpenSqliteStore((dir / "save.sqlite").string());
        ASSERT_TRUE(opened.error.empty()) << opened.error;
        engine.SetStore(std::move(opened.store));
        engine.SetLevelLoader(MakeLevelLoader(list));
        ASSERT_TRUE(engine.LoadLevelNow(1));
    };
    {
        Engine engine;
        StoreOpenResult opened = OpenSqliteStore((dir / "save.sqlite").string());
        ASSERT_TRUE(opened.error.empty()) << opened.error;
        // A character chosen and the guide's tasks behind, so the car is all there is to do.
        opened.store->SetInt("Character Chosen", 1);
        opened.store->SetInt("Character Index", 1);
        opened.store->SetInt("ceoTaskIndex", 1000);
        opened.store->SetInt("moneyCount", 10);
        opened.store.reset();
        open(engine);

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
        open(engine);
        engine.Step();
        EXPECT_EQ(GameManager::instance->resourcesManager.moneyCount, 110);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tt
