// The carrying pieces, a pad and the tutorial placed by a level file and
// played together.
#include <gtest/gtest.h>

#include <string>

#include "app/game_types.h"
#include "carrying/resource.h"
#include "carrying/resource_spawner_controller.h"
#include "carrying/stacker.h"
#include "carrying/wobblinger.h"
#include "core/game_manager.h"
#include "core/save_system_manager.h"
#include "guidance/tutorial_controller.h"
#include "level/level_loader.h"
#include "level/registry.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui_elements.h"
#include "sites/trigger_point.h"

namespace tt {
namespace {

// Loads the whole level from its file for each test, so objects are found by path and not built
// here.
class CarryingLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The types have to be registered before loading, since the level file refers to
        // components by type.
        RegisterPlatformTypes();
        RegisterGameTypes();
        log::Clear();
        const std::string path =
            std::string(THUMBTOWN_SOURCE_DIR) + "/tests/carrying/fixtures/carrying_level.json";
        LevelLoadResult result = LoadLevelFile(engine, path);
        // A fatal failure in SetUp() keeps GoogleTest from running the test body, which would look
        // up objects that were not loaded.
        ASSERT_TRUE(result.ok) << result.error;
    }
    SceneObject* Find(const std::string& path) { return engine.scene().Find(path); }
    template <class T>
    T* On(const std::string& path) {
        // The path must name an existing object; the result of Find() is used unchecked.
        return Find(path)->GetComponent<T>();
    }
    void StepSeconds(float s) {
        // Adding up the step in floats can end a hair below `s`; the margin keeps that from
        // costing one extra step.
        for (float t = 0; t < s - 1e-4f; t += engine.fixedStep()) engine.Step();
    }

    Engine engine;
};

TEST_F(CarryingLevelTest, spawned_wood_goes_to_the_wobbling_back_stack_and_a_pad_reveals_the_plot) {
    StepSeconds(1.5f);
    Stacker* stock = On<Stacker>("Sawmill/Stock");
    Stacker* back = On<Stacker>("Character");
    ASSERT_EQ(stock->collector->childCount(), 3u);
    EXPECT_EQ(back->collector->parent(), Find("WobbleStacks"));

    for (int k = 0; k < 2; ++k) {
        auto* wood = stock->GetLastObjectTrans()->GetComponent<Resource>();
        // Each pass takes the topmost piece; the step after it lets the stack settle before the
        // next one is picked.
        wood->OnEnter_Resource(back);
        engine.Step();
    }
    StepSeconds(1.2f);
    ASSERT_EQ(back->collector->childCount(), 2u);
    for (size_t k = 0; k < 2; ++k)
        EXPECT_TRUE(back->collector->child(k)->GetComponent<Wobblinger>()->enabled());
    EXPECT_EQ(GameManager::instance->resourcesManager.resourcesList[0].resourceCount, 2);
    EXPECT_EQ(stock->collector->childCount(), 3u);  // refilled

    auto* tutorial = TutorialController::instance.get();
    tutorial->FindActiveTutorialPoint(true);
    ASSERT_TRUE(tutorial->activeTutorialPoint);
    EXPECT_TRUE(Find("TutPoint_RevealPlot/Arrow")->activeSelf());

    auto* pad = On<TriggerPoint>("Pad");
    // Called directly, so the pad starts filling without any character standing on it.
    pad->TriggerEnter(0);
    EXPECT_TRUE(Find("Pad/EnteredSign")->activeSelf());
    StepSeconds(0.6f);
    EXPECT_TRUE(Find("Pad/FilledSign")->activeSelf());
    EXPECT_TRUE(Find("Plot")->activeSelf());
    EXPECT_EQ(tutorial->activeTutorialIndex, 3);
    // Read back from the save, to show that the progress was stored and not just held in memory.
    EXPECT_EQ(SaveSystemManager::LoadField("activeTutorialIndex", 0), 3);
    EXPECT_TRUE(Find("TutPoint_ChooseFloor/Arrow")->activeSelf());
    pad->TriggerExit(0);
    EXPECT_TRUE(Find("Pad/LeftSign")->activeSelf());
    // Leaving a pad that has already filled counts as leaving, not as breaking off.
    EXPECT_FALSE(Find("Pad/CancelledSign")->activeSelf());
    // The level has no sounds; nothing else may complain.
    for (const LogLine& l : log::Lines())
        if (l.level != LogLevel::Info) {
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(l.text.rfind("Sound ", 0), 0u) << l.text;
        }
}

}  // namespace
}  // namespace tt
