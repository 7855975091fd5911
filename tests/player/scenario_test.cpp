/*
 * Plays a complete level loaded from a JSON file, the way a player would, with button clicks and
 * the joystick. SetUp registers the component types and loads the level; the tests then look
 * objects up by their path in the scene and step the engine until something has happened. One test
 * follows the game from the choice of a character to a full load of wood, the other follows the
 * character onto a pad and off it again.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/game_types.h"
#include "carrying/stacker.h"
#include "core/game_manager.h"
#include "guidance/tutorial_controller.h"
#include "level/level_loader.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_elements.h"
#include "player/player_controller.h"

namespace tt {
namespace {

class CarryingScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration has to come before the load, so that the loader can find the component
        // types the level names.
        RegisterPlatformTypes();
        RegisterGameTypes();
        log::Clear();
        const LevelLoadResult r =
            LoadLevelFile(engine, std::string(THUMBTOWN_SOURCE_DIR) +
                                      "/tests/player/fixtures/carrying_scenario.json");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // level that is not there.
        ASSERT_TRUE(r.ok) << r.error;
    }

    // A wrong path is reported by name, but the null is still returned to the caller.
    SceneObject* Find(const std::string& path) {
        SceneObject* o = engine.scene().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    size_t Count(const std::string& collector) { return Find(collector)->childCount(); }
    // Steps until `done` holds, at most `maxFrames`; answers whether it held.
    template <class F>
    bool StepUntil(F done, int maxFrames) {
        // The condition is checked before each step, so one that already holds costs no frame, and
        // once more after the last step. With maxFrames at 0 this is a plain check.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.Step();
        }
        return done();
    }

    Engine engine;
};

TEST_F(CarryingScenarioTest, nothing_is_made_before_the_choice_and_wood_is_carried_after_it) {
    // Two seconds would be time enough for a running spawner to show itself, so the empty stock
    // means that it waits for the choice.
    engine.StepFrames(120);
    EXPECT_TRUE(Find("Canvas/ChoiceScreen")->activeSelf());
    EXPECT_FALSE(Find("Canvas/InGamePanel")->activeSelf());
    EXPECT_EQ(Count("WoodSpawner/Stock/Collector"), 0u);
    engine.input().SetJoystickAxes({0, 1});  // the hidden joystick moves nobody
    engine.StepFrames(10);
    EXPECT_NEAR(Find("Player")->position().z, 0, 1e-3f);
    engine.input().SetJoystickAxes({});

    // Fatal on failure, since everything below depends on the choice having been made.
    ASSERT_TRUE(Find("Canvas/ChoiceScreen/CowboyButton")->GetComponent<Button>()->Click());
    engine.Step();
    EXPECT_TRUE(Find("Canvas/InGamePanel")->activeSelf());
    EXPECT_TRUE(Find("Player/Looks/Cowboy")->activeSelf());
    EXPECT_FALSE(Find("Canvas/ChoiceScreen")->activeSelf());
    EXPECT_TRUE(Find("Tutorial/TutorialPoint_PickWood/View")->activeSelf());
    EXPECT_TRUE(StepUntil([&] { return Count("WoodSpawner/Stock/Collector") == 3; }, 180));

    // Walk up to the wood stock: the items jump onto the back and count on landing.
    engine.input().SetJoystickAxes({0, 1});
    // The spawner goes on refilling while the character walks, so the count may pass 3 between two
    // checks.
    EXPECT_TRUE(StepUntil([&] { return Count("Player/BackStack/Collector") >= 3; }, 300));
    engine.input().SetJoystickAxes({});
    engine.StepFrames(30);  // landed; the stock may have refilled one more meanwhile
    const int carried = static_cast<int>(Count("Player/BackStack/Collector"));
    // An item joins the collector when it jumps but is counted when it lands, so the two agree
    // only after the wait. The comparison uses the number found, 3 or 4, and not a fixed one.
    EXPECT_EQ(GameManager::instance->resourcesManager.resourcesList[0].resourceCount, carried);
    EXPECT_EQ(Find("Canvas/InGamePanel/WoodBox/Count")->GetComponent<Text>()->text,
              std::to_string(carried));
    EXPECT_EQ(TutorialController::instance->activeTutorialIndex, 5);
    EXPECT_TRUE(Find("Tutorial/TutorialPoint_UsePad/View")->activeSelf());

    // Standing at the stock: the refill tops the back up to 4, then the full
    // message comes up.
    EXPECT_TRUE(StepUntil([&] { return Find("Player/FullText/Message")->activeSelf(); }, 300));
    // The message must come with the fourth item on the back; one shown at 3 would fail here.
    EXPECT_EQ(Count("Player/BackStack/Collector"), 4u);
}

TEST_F(CarryingScenarioTest, the_pad_fires_its_lists_as_the_character_enters_stays_and_leaves) {
    Find("Canvas/ChoiceScreen/FarmerButton")->GetComponent<Button>()->Click();
    engine.Step();
    SceneObject* player = Find("Player");
    player->SetPosition({0, 0, -6});
    // The character is placed on the pad directly, and two frames are enough for the entry to be
    // noticed while the fill is still running.
    engine.StepFrames(2);
    EXPECT_TRUE(Find("Pad/Effects/Entered")->activeSelf());
    EXPECT_FALSE(Find("Pad/Effects/Filled")->activeSelf());
    // 67 frames, or 1.12 s, have now been spent on the pad, and the fill is complete.
    engine.StepFrames(65);
    EXPECT_TRUE(Find("Pad/Effects/Filled")->activeSelf());
    player->SetPosition({-4, 0, -6});
    engine.StepFrames(2);
    EXPECT_TRUE(Find("Pad/Effects/Left")->activeSelf());
    // Leaving after the fill is complete counts as leaving but not as cancelling, so this effect
    // must stay off.
    EXPECT_FALSE(Find("Pad/Effects/Cancelled")->activeSelf());
}

}  // namespace
}  // namespace tt
