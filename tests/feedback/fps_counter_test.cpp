/*
 * Checks when the frame counter refreshes its label, what rate it shows, and whether it sets the
 * target frame rate. The engine advances by a fixed step, so a number of frames is an exact length
 * of time.
 */
#include <gtest/gtest.h>

#include "feedback/fps_counter.h"
#include "platform/base/time.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui_elements.h"

namespace tt {
namespace {

// 50 frames a second: 1 / 0.02 stays exactly 50 in single precision.
class FPSCounterTest : public ::testing::Test {
protected:
    FPSCounter& Make(bool display) {
        SceneObject* o = engine.scene().CreateObject("FPS");
        label = o->AddComponent<Text>();
        auto* counter = o->AddComponent<FPSCounter>();
        counter->displayFPS = display;
        counter->FPSDisplayTxt = label;
        counter->setFrameRateManually = true;
        counter->targetFrameRate = 30;
        return *counter;
    }

    Engine engine{EngineConfig{.fixedStep = 0.02f}};
    Text* label = nullptr;
};

TEST_F(FPSCounterTest, a_hidden_counter_shows_nothing_and_leaves_the_frame_rate_alone) {
    FPSCounter& counter = Make(false);
    engine.StepFrames(50);
    EXPECT_FALSE(counter.object().activeSelf());
    EXPECT_EQ(label->text, "");
    // Make() asks for 30, so -1 shows that a hidden counter never applies its target.
    EXPECT_EQ(engine.time().targetFrameRate(), -1);
}

TEST_F(FPSCounterTest, the_counter_shows_the_rate_in_game_time_twice_a_real_second) {
    Make(true);
    engine.Step();
    EXPECT_EQ(engine.time().targetFrameRate(), 30);
    // 24 frames of 0.02 s make 0.48 s, just short of the half second. Four more reach 0.56 s and
    // bring the first reading.
    engine.StepFrames(23);
    EXPECT_EQ(label->text, "");
    engine.StepFrames(4);
    EXPECT_EQ(label->text, "50 FPS");
    engine.time().SetTimeScale(2);  // a faster game reads lower
    // Each frame now covers 0.04 s of game time, and 1 / 0.04 = 25.
    engine.StepFrames(26);
    EXPECT_EQ(label->text, "25 FPS");
    engine.time().SetTimeScale(0);  // paused: the last reading stays
    engine.StepFrames(26);
    EXPECT_EQ(label->text, "25 FPS");
}

}  // namespace
}  // namespace tt
