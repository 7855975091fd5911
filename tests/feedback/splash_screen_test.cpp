/*
 * Checks the splash timer first alone, then with the real level files. The parameterised test
 * swaps in a level loader that only records requested indices, so timing and repeats can be
 * counted without building a level. The level tests then run the files themselves: the hand-over
 * from level 0 to level 1, and a second load of level 1, which must replace the game manager but
 * keep the events manager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/tovri_events_manager.h"
#include "app/game_types.h"
#include "core/game_manager.h"
#include "feedback/splash_screen.h"
#include "feedback/ui_controller.h"
#include "level/level_list.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "support/game_levels.h"

namespace tt {
namespace {

class SplashScreenTest : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterGameTypes();
        log::Clear();
    }
};

TEST_P(SplashScreenTest, the_splash_hands_over_after_one_real_second_whatever_the_game_speed) {
    Engine engine;
    std::vector<int> loaded;
    // Returning true reports success though nothing is built; a second request would show up as
    // another entry.
    engine.SetLevelLoader([&](Engine&, int index) {
        loaded.push_back(index);
        return true;
    });
    engine.scene()
        .CreateObject("Splash")
        ->AddComponent<SplashScreenController>()
        ->sceneIndexToLoad = 1;
    // The scale separates real from game time: after 0.95 real seconds, 0.25 gives about 0.24 game
    // seconds and 3 gives 2.85, so a timer on game time would fail at both.
    engine.time().SetTimeScale(GetParam());
    engine.StepFrames(57);  // 0.95 s of real time
    EXPECT_TRUE(loaded.empty());
    // 63 frames in all, 1.05 s, just past the deadline.
    engine.StepFrames(6);
    EXPECT_EQ(loaded, std::vector<int>{1});
    engine.StepFrames(120);
    EXPECT_EQ(loaded.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(GameSpeeds, SplashScreenTest, ::testing::Values(0.25f, 1.0f, 3.0f));

std::string LogText() {
    std::string s;
    for (const LogLine& l : log::Lines())
        s += std::string(log::LevelName(l.level)) + ": " + l.text + "\n";
    return s;
}

TEST(LevelFilesTest, the_splash_level_hands_over_to_the_game_level_and_both_load_cleanly) {
    RegisterPlatformTypes();
    RegisterGameTypes();
    // Emptied so that the warning count at the end covers this test alone.
    log::Clear();
    Engine engine;
    LevelList list = LoadLevelList(std::string(THUMBTOWN_SOURCE_DIR) + "/levels/levels.json");
    ASSERT_TRUE(list.ok) << list.error;
    ASSERT_EQ(list.files.size(), 2u);
    engine.SetLevelLoader(MakeLevelLoader(list));
    ASSERT_TRUE(engine.LoadLevelNow(0));
    engine.StepFrames(30);
    EXPECT_EQ(engine.currentLevel(), 0);
    // 70 frames make about 1.17 s, past the one-second splash.
    engine.StepFrames(40);
    ASSERT_EQ(engine.currentLevel(), 1);
    engine.StepFrames(60);
    EXPECT_TRUE(GameManager::instance);
    EXPECT_TRUE(UIController::instance);
    ASSERT_TRUE(TovriEventsManager::instance);
    EXPECT_EQ(engine.scene().Find("SplashScreen"), nullptr);
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u) << LogText();
}

TEST(LevelFilesTest, loading_the_game_level_again_keeps_the_first_events_manager_alone) {
    Engine engine;
    ASSERT_TRUE(testsupport::StartGameLevel(engine, 1));
    engine.StepFrames(10);
    TovriEventsManager* first = TovriEventsManager::instance.get();
    ASSERT_NE(first, nullptr);
    Handle<GameManager> firstGameManager = GameManager::instance;

    engine.LoadLevel(1);
    engine.StepFrames(10);
    EXPECT_EQ(TovriEventsManager::instance.get(), first);
    // A handle, not an address: the new manager may be built in the old one's storage.
    EXPECT_FALSE(firstGameManager) << "the first load's manager is gone";
    EXPECT_NE(GameManager::instance.get(), nullptr);
    size_t managers = 0;
    // Looks at root objects only, adding one for each that carries the component.
    for (const auto& root : engine.scene().roots())
        managers += root->GetComponent<TovriEventsManager>() != nullptr;
    EXPECT_EQ(managers, 1u);
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u) << LogText();
}

}  // namespace
}  // namespace tt
