// The autopilot on the default level with the guide's chain: it lets the
// guide lead, gets the joystick back and plays on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/bot/autopilot.h"
#include "core/save_system_manager.h"
#include "guidance/ceo.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/player_controller.h"
#include "support/game_levels.h"
#include "support/test_folder.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// Plays the level with the autopilot until the guide has explained task 2, then checks the
// milestone order, the saved fields and that the character walks again, and finally restarts on
// the same save. The fixture owns the save folder and the engine, and Start() swaps in a new
// engine on that save. Each round of play is one pilot tick followed by one engine step, with
// limits in game time.
std::string Warnings() {
    std::string s;
    for (const LogLine& l : log::Lines())
        if (l.level >= LogLevel::Warning) s += l.text + "\n";
    return s;
}

class GuideBotTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testsupport::FreshTestFolder("thumbtown_guide_bot"); }
    // The engine goes first because it holds the save in this folder; a failed test keeps the
    // folder for a look at the save.
    void TearDown() override {
        engine_.reset();
        if (!HasFailure()) fs::remove_all(dir_);
    }
    void Start() {
        // Assigning the new engine directly would build it while the old one still had the same
        // save open.
        engine_.reset();
        engine_ = std::make_unique<Engine>();
        ASSERT_TRUE(testsupport::StartGameOnSave(*engine_, dir_ / "save.sqlite"));
    }
    // Looked up again on each call, so it stays right after Start() has replaced the engine.
    CEO& guide() { return *engine_->scene().Find("Guide")->GetComponent<CEO>(); }

    fs::path dir_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(GuideBotTest, the_bot_lets_the_guide_lead_through_the_first_tasks_and_plays_on) {
    Start();
    bot::Autopilot pilot(*engine_);
    // TimeOf() is negative until a milestone is reached, so the loop ends at task 2 or at 60 game
    // seconds; the assertions below tell the two apart.
    while (engine_->time().time() < 60 && pilot.TimeOf("guide explained task 2") < 0) {
        pilot.Tick();
        engine_->Step();
    }
    const double wood = pilot.TimeOf("guide explained task 0");
    const double money = pilot.TimeOf("guide explained task 1");
    const double workshop = pilot.TimeOf("guide explained task 2");
    ASSERT_GE(wood, 0) << pilot.activity();
    ASSERT_GE(money, 0) << pilot.activity();
    ASSERT_GE(workshop, 0) << pilot.activity();
    // This also fails when the sale never came, since its time is then negative and wood is at
    // least 0.
    EXPECT_LT(wood, pilot.TimeOf("first sale"));
    EXPECT_LT(money, pilot.TimeOf("first money collected"));  // went where the guide pointed
    // The fallback of -1 makes a field that was never saved fail the comparison.
    EXPECT_EQ(SaveSystemManager::LoadField("ceoTaskIndex", -1), 2);
    EXPECT_EQ(SaveSystemManager::LoadField("1completed_tasksCountToStartThisTask", -1), 1);

    // Back in control: the bot walks again once the guide has had its say.
    while (guide().ceoSetupped && engine_->time().time() < 80) {
        pilot.Tick();
        engine_->Step();
    }
    // The loop above may also have ended on its limit, 80 seconds on the same clock as the first
    // loop and not 80 more.
    ASSERT_FALSE(guide().ceoSetupped);
    const Vec3 from = PlayerController::instance->object().position();
    for (int frame = 0; frame < 120; ++frame) {
        pilot.Tick();
        engine_->Step();
    }
    // Measures the straight distance from the start, so walking out and back to the same spot
    // would not count.
    EXPECT_GT((PlayerController::instance->object().position() - from).Length(), 1.0f);
    EXPECT_TRUE(PlayerController::instance->canInteract);
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u) << Warnings();

    // A restart brings the chain back where it was, with the guide away.
    Start();
    // The pilot above belongs to the engine that Start() destroyed, so from here the engine runs
    // without it.
    engine_->StepFrames(3);
    EXPECT_EQ(guide().ceoTaskIndex, 2);
    EXPECT_FALSE(guide().ceoSetupped);
    EXPECT_TRUE(engine_->scene().Find("GuideMarks/UpgradesSign")->activeSelf());
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u) << Warnings();
}

}  // namespace
}  // namespace tt
