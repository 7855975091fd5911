#include "guidance/ceo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "camera/orbicam_controller.h"
#include "core/game_controller.h"
#include "core/save_system_manager.h"
#include "guidance/ceo_task.h"
#include "platform/base/log.h"
#include "platform/physics/nav_agent.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_elements.h"
#include "player/player_as_nav_mesh_agent.h"
#include "player/player_controller.h"
#include "player/player_movement.h"
#include "support/level_on_save.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string kFixture =
    std::string(THUMBTOWN_SOURCE_DIR) + "/tests/guidance/fixtures/guide_level.json";

// The guide fixture level on an SQLite save in a temporary folder: the
// walking character, the guide with two tasks ("Lead" leads the player to its
// task point after two reports, "Here" explains at the player's side after
// one), the HUD's upgrade panel and the camera rig. Restart() opens the same
// save in a new engine, as a player reopening the game.
class GuideTest : public testsupport::LevelOnSaveTest {
protected:
    GuideTest() : LevelOnSaveTest("guide") {}

    void SetUp() override {
        LevelOnSaveTest::SetUp();
        std::ifstream in(kFixture);
        level_ = Json::parse(in);
    }

    // A new engine on the save with the level (as edited in level_) loaded;
    // `before` runs between the load and the first frame, which starts everything.
    void Open(const std::function<void()>& before = {}) {
        const fs::path file = dir_ / "level.json";
        std::ofstream(file) << level_.dump();
        OpenLevel(file.string(), before);
    }
    Json& Object(const std::string& name) {
        for (Json& o : level_["objects"])
            if (o["name"] == name) return o;
        ADD_FAILURE() << name;
        return level_;
    }
    Json& TaskFields(int index) {
        return Object("Tasks")["children"][index]["components"][0]["fields"];
    }

    CEO& guide() { return *Find("Guide")->GetComponent<CEO>(); }
    SceneObject& guideObject() { return guide().object(); }
    PlayerController& player() { return *PlayerController::instance; }
    Vec3 PlayerAt() { return player().object().position(); }
    void Report(int owner, float delay = 0) {
        GameController::instance->StartCeoTaskByDelay(owner, delay);
    }
    int Saved(const std::string& key, int fallback = -99) {
        return SaveSystemManager::LoadField(key, static_cast<int32_t>(fallback));
    }
    std::string Warnings() {
        std::string out;
        for (const LogLine& l : log::Lines())
            if (l.level >= LogLevel::Warning) out += l.text + "\n";
        return out;
    }
    bool Shown(const std::string& path) { return Find(path)->activeSelf(); }
    bool Logged(const std::string& part, LogLevel level) {
        for (const LogLine& l : log::Lines())
            if (l.level == level && l.text.find(part) != std::string::npos) return true;
        return false;
    }
    float Flat(Vec3 a, Vec3 b) {
        a.y = b.y = 0;
        return (a - b).Length();
    }

    Json level_;
};

TEST_F(GuideTest, a_task_runs_from_its_reports_to_the_reset_and_saves_its_index_and_counts) {
    Open();
    ASSERT_FALSE(guideObject().activeSelf());
    EXPECT_EQ(guide().selectedCEO_Task.get(), Find("Tasks/Lead")->GetComponent<CEOTask>());
    EXPECT_EQ(Find("Guide/Bubble0/Text")->GetComponent<Text>()->text, "Follow me!");
    EXPECT_EQ(Find("Guide/Bubble0/Icon")->GetComponent<Image>()->picture, "wood");

    Report(1);  // for another task: dropped
    Report(0);
    engine_->Step();
    EXPECT_EQ(Saved("0completed_tasksCountToStartThisTask"), 1);
    EXPECT_FALSE(guide().ceoSetupped);  // two reports are needed

    Report(0, 0.5f);
    StepSeconds(0.4f);
    EXPECT_FALSE(guide().ceoSetupped);  // the report waits half a game second
    StepSeconds(0.2f);
    ASSERT_TRUE(guide().ceoSetupped);
    EXPECT_EQ(Saved("0completed_tasksCountToStartThisTask"), 2);
    EXPECT_TRUE(guideObject().activeSelf());
    EXPECT_LT(Flat(guideObject().position(), {8, 0, 0}), 0.5f);  // from the task's spawn point
    EXPECT_TRUE(Shown("Tasks/Lead/Arrow"));
    EXPECT_EQ(Saved("CeoTaskStatus_Arrow"), 1);
    EXPECT_FALSE(player().canInteract);
    EXPECT_FALSE(player().playerMovement->enabled());

    ASSERT_TRUE(StepUntil([&] { return guide().talking(); }, 5));
    EXPECT_LE((guideObject().position() - PlayerAt()).Length(), 1.8f + 1e-3f);
    EXPECT_TRUE(Shown("Guide/Bubble0"));
    EXPECT_TRUE(Logged("Talking to Player...", LogLevel::Info));

    // The shot of the task's place comes after the first line.
    ASSERT_TRUE(StepUntil([&] { return OrbicamController::instance->camTransitionInProgress; }, 2));
    EXPECT_TRUE(guide().talking());

    // Then the guide leads and the character is walked after it.
    ASSERT_TRUE(StepUntil([&] { return guide().goingToTaskPoint; }, 3));
    EXPECT_TRUE(player().playerAsNavMeshAgent->goingToCEO);
    StepSeconds(0.4f);  // the closing punch
    EXPECT_FALSE(Shown("Guide/Bubble0"));
    EXPECT_FALSE(player().canInteract);
    ASSERT_TRUE(StepUntil([&] { return !guide().goingToTaskPoint; }, 10));
    EXPECT_LE((guideObject().position() - Vec3{0, 0, 10}).Length(), 0.3f + 1e-3f);
    EXPECT_LT(Flat(PlayerAt(), {0, 0, 10}), 2.0f);  // followed all the way

    // Turned to the point's facing, then the second line; control and contacts back.
    ASSERT_TRUE(StepUntil([&] { return Shown("Guide/Bubble1"); }, 2));
    EXPECT_NEAR(guideObject().eulerAngles().y, 90, 1);
    EXPECT_TRUE(player().canInteract);
    EXPECT_FALSE(player().playerAsNavMeshAgent->goingToCEO);
    EXPECT_TRUE(player().canActivateMovement);  // the next touch gives the joystick back
    engine_->input().Touch({500, 500});
    engine_->Step();
    EXPECT_TRUE(player().playerMovement->enabled());

    ASSERT_TRUE(StepUntil([&] { return !guide().ceoSetupped; }, 3));
    EXPECT_FALSE(guideObject().activeSelf());
    EXPECT_LT(Flat(guideObject().position(), {0, 0, 30}), 1e-3f);  // back at its resting place
    EXPECT_TRUE(Logged("Finished explaining task...", LogLevel::Info));

    guide().SaveNextTaskIndex();
    EXPECT_EQ(Saved("ceoTaskIndex"), 1);
    EXPECT_EQ(guide().selectedCEO_Task.get(), Find("Tasks/Here")->GetComponent<CEOTask>());
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u) << Warnings();
}

TEST_F(GuideTest, the_guide_re_aims_when_the_player_walks_away) {
    Open();
    Report(0);
    Report(0);
    engine_->Step();
    ASSERT_TRUE(guide().goingToPlayer);
    EXPECT_LT(Flat(guide().navMeshAgent->destination(), PlayerAt()), 1e-3f);
    player().object().SetPosition({-10, 0, -10});
    engine_->Step();
    EXPECT_LT(Flat(guide().navMeshAgent->destination(), {-10, 0, -10}), 1e-3f);
    ASSERT_TRUE(StepUntil([&] { return !guide().goingToPlayer; }, 10));
    EXPECT_LE((guideObject().position() - PlayerAt()).Length(), 1.8f + 1e-3f);
}

TEST_F(GuideTest, the_guide_comes_again_to_a_player_who_has_not_moved_since_its_last_visit) {
    Open();
    guide().SaveNextTaskIndex();  // "Here" explains at the player's side
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        Report(1);
        engine_->Step();
        ASSERT_TRUE(guide().ceoSetupped);
        ASSERT_TRUE(StepUntil([&] { return guide().talking(); }, 5));
        EXPECT_LE((guideObject().position() - PlayerAt()).Length(), 1.8f + 1e-3f);
        ASSERT_TRUE(StepUntil([&] { return !guide().ceoSetupped; }, 10));
    }
}

TEST_F(GuideTest, a_player_above_the_ground_is_met_from_below_instead_of_waited_for_forever) {
    Open();
    Report(0);
    Report(0);
    engine_->Step();
    player().object().SetPosition({0, 4, 0});  // on an upper floor, out of the guide's reach
    ASSERT_TRUE(StepUntil([&] { return guide().talking(); }, 10));
    EXPECT_LT(Flat(guideObject().position(), PlayerAt()), 0.05f);
}

TEST_F(GuideTest, a_guide_taken_back_early_gives_the_player_control_and_contacts_back) {
    Open();
    Report(0);
    Report(0);
    engine_->Step();
    ASSERT_TRUE(StepUntil([&] { return guide().goingToTaskPoint; }, 8));
    guide().ResetCEO();  // as a level action might
    engine_->Step();
    EXPECT_FALSE(guideObject().activeSelf());
    EXPECT_TRUE(player().canInteract);
    EXPECT_FALSE(player().playerAsNavMeshAgent->goingToCEO);
    EXPECT_TRUE(player().canActivateMovement);
    EXPECT_FALSE(Shown("Guide/Bubble0"));
}

TEST_F(GuideTest, explaining_at_the_players_side_skips_the_walk_and_closes_the_upgrade_panel) {
    Open();
    guide().SaveNextTaskIndex();  // on to "Here"
    Find("Canvas/InGamePanel/UpgradePanel")->SetActive(true);
    Report(1);
    engine_->Step();
    ASSERT_TRUE(guide().ceoSetupped);
    ASSERT_TRUE(StepUntil([&] { return guide().talking(); }, 5));
    StepSeconds(0.5f);  // the panel's leave animation
    EXPECT_FALSE(Shown("Canvas/InGamePanel/UpgradePanel"));

    // The first bubble's closing punch starts with the end of the first line.
    ASSERT_TRUE(StepUntil([&] { return !guide().talking(); }, 5));
    const double closed = engine_->time().time();
    ASSERT_TRUE(StepUntil([&] { return Shown("Guide/Bubble1"); }, 2));
    EXPECT_NEAR(engine_->time().time() - closed, 0.35, 0.02);
    EXPECT_FALSE(Shown("Guide/Bubble0"));
    EXPECT_FALSE(guide().goingToTaskPoint);
    EXPECT_GT(Flat(guideObject().position(), {-20, 0, -20}), 10.0f);  // never went there
    EXPECT_TRUE(player().canActivateMovement);
    ASSERT_TRUE(StepUntil([&] { return !guide().ceoSetupped; }, 3));
}

TEST_F(GuideTest, a_restart_while_the_guide_is_out_keeps_the_counts_and_waits_for_a_new_report) {
    Open();
    Report(0);
    Report(0);
    engine_->Step();
    ASSERT_TRUE(StepUntil([&] { return guide().goingToTaskPoint; }, 8));  // mid-task

    Open();
    EXPECT_FALSE(guideObject().activeSelf());
    EXPECT_FALSE(guide().ceoSetupped);
    EXPECT_TRUE(Shown("Tasks/Lead/Arrow"));  // the started task's object is back
    EXPECT_FALSE(Shown("Tasks/Here/Ring"));
    EXPECT_EQ(guide().ceoTaskIndex, 0);
    EXPECT_EQ(guide().selectedCEO_Task->completed_tasksCountToStartThisTask, 2);
    EXPECT_TRUE(player().canInteract);
    StepSeconds(2);
    EXPECT_FALSE(guide().ceoSetupped);  // enough reports, but no new one

    Report(0);
    engine_->Step();
    EXPECT_TRUE(guide().ceoSetupped);
    EXPECT_EQ(Saved("0completed_tasksCountToStartThisTask"), 3);
    ASSERT_TRUE(StepUntil([&] { return !guide().ceoSetupped; }, 20));

    guide().SaveNextTaskIndex();
    Open();
    EXPECT_EQ(guide().ceoTaskIndex, 1);
    EXPECT_EQ(guide().selectedCEO_Task.get(), Find("Tasks/Here")->GetComponent<CEOTask>());
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u) << Warnings();
}

TEST_F(GuideTest, reports_after_saving_the_next_index_count_for_the_new_task_against_its_own_need) {
    TaskFields(0)["tasksCountToStartThisTask"] = 1;
    TaskFields(1)["tasksCountToStartThisTask"] = 2;
    Open();
    guide().SaveNextTaskIndex();
    EXPECT_EQ(guide().CurrentCeoTaskIndex(), 1);
    EXPECT_EQ(guide().selectedCEO_Task.get(), Find("Tasks/Here")->GetComponent<CEOTask>());
    EXPECT_EQ(Find("Guide/Bubble0/Text")->GetComponent<Text>()->text, "Money!");

    Report(0);  // the old task's moment: no longer counts
    Report(1);
    engine_->Step();
    EXPECT_EQ(Saved("1completed_tasksCountToStartThisTask"), 1);
    EXPECT_EQ(Saved("0completed_tasksCountToStartThisTask"), -99);
    EXPECT_FALSE(guide().ceoSetupped);  // "Here" wants two, though "Lead" wanted one

    Report(1);
    engine_->Step();
    ASSERT_TRUE(guide().ceoSetupped);
    EXPECT_EQ(guide().taskOut(), Find("Tasks/Here")->GetComponent<CEOTask>());
    EXPECT_LT(Flat(guideObject().position(), {-6, 0, 0}), 0.5f);
    EXPECT_TRUE(Shown("Tasks/Here/Ring"));
    EXPECT_FALSE(Shown("Tasks/Lead/Arrow"));
}

TEST_F(GuideTest, a_task_that_falls_due_while_the_guide_is_out_starts_when_the_guide_is_back) {
    TaskFields(0)["tasksCountToStartThisTask"] = 1;
    Open();
    Report(0);
    engine_->Step();
    ASSERT_TRUE(StepUntil([&] { return Shown("Guide/Bubble1"); }, 10));  // explaining "Lead"
    guide().SaveNextTaskIndex();
    Report(1);  // "Here" is due at once, but the guide is still busy
    engine_->Step();
    EXPECT_EQ(guide().taskOut(), Find("Tasks/Lead")->GetComponent<CEOTask>());
    // It finishes in its own words, then speaks the new task's.
    EXPECT_EQ(Find("Guide/Bubble1/Text")->GetComponent<Text>()->text, "Sell your wood here.");
    ASSERT_TRUE(StepUntil(
        [&] { return guide().taskOut() != Find("Tasks/Lead")->GetComponent<CEOTask>(); }, 5));
    EXPECT_TRUE(guide().ceoSetupped);
    EXPECT_EQ(guide().taskOut(), Find("Tasks/Here")->GetComponent<CEOTask>());
    EXPECT_LT(Flat(guideObject().position(), {-6, 0, 0}), 0.5f);
    EXPECT_EQ(Find("Guide/Bubble1/Text")->GetComponent<Text>()->text, "Collect it.");
}

TEST_F(GuideTest, moving_on_after_a_named_task_happens_once_however_often_the_moment_repeats) {
    Open();
    for (int i = 0; i < 4; ++i) guide().SaveNextTaskIndexAfter(0);
    EXPECT_EQ(Saved("ceoTaskIndex"), 1);
    guide().SaveNextTaskIndexAfter(1);
    guide().SaveNextTaskIndex();  // past the last task: stays there
    EXPECT_EQ(Saved("ceoTaskIndex"), 2);
    EXPECT_EQ(guide().selectedCEO_Task.get(), nullptr);
    Report(2);
    engine_->Step();
    EXPECT_FALSE(guide().ceoSetupped);
    EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u) << Warnings();  // the chain is simply over
}

TEST_F(GuideTest, a_negative_saved_index_falls_back_to_the_levels_and_is_repaired) {
    Open([&] { SaveSystemManager::SaveField("ceoTaskIndex", -1); });
    EXPECT_TRUE(Logged("Saved value -1 (int) of \"ceoTaskIndex\"", LogLevel::Warning));
    EXPECT_EQ(guide().ceoTaskIndex, 0);
    EXPECT_EQ(Saved("ceoTaskIndex"), 0);
    EXPECT_NE(guide().selectedCEO_Task.get(), nullptr);
}

TEST_F(GuideTest, a_saved_index_outside_the_task_list_gives_no_task_and_warns) {
    for (int stored : {3, 1000}) {
        SCOPED_TRACE(stored);
        log::Clear();
        Open([&] { SaveSystemManager::SaveField("ceoTaskIndex", stored); });
        EXPECT_EQ(guide().selectedCEO_Task.get(), nullptr);
        EXPECT_TRUE(Logged("saved guide task index " + std::to_string(stored), LogLevel::Warning));
        EXPECT_EQ(Find("Guide/Bubble0/Text")->GetComponent<Text>()->text, "");
        for (int owner : {stored, 0, 1}) Report(owner);
        guide().Check_CEO_TaskStart();
        guide().SetUpCEO();
        engine_->Step();
        EXPECT_FALSE(guide().ceoSetupped);
        EXPECT_FALSE(guideObject().activeSelf());
        EXPECT_FALSE(Shown("Tasks/Lead/Arrow"));
        EXPECT_FALSE(Shown("Tasks/Here/Ring"));
        EXPECT_TRUE(player().canInteract);
        guide().SaveNextTaskIndex();
        EXPECT_EQ(Saved("ceoTaskIndex"), stored);  // the damaged value is kept as it was
    }
}

// The guide shown or hidden in the level, placed before or after the game
// controller, and a report that arrives before anything has started: the
// resting place, the hiding and the count come out the same.
TEST_F(GuideTest, the_guide_is_set_up_the_same_whichever_component_starts_first) {
    const Json original = level_;
    for (bool guideFirst : {false, true})
        for (bool guideShown : {false, true})
            for (bool earlyReport : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "guide first " << guideFirst << ", shown " << guideShown
                             << ", early report " << earlyReport);
                level_ = original;
                Json& objects = level_["objects"];
                Json guideJson;
                for (size_t i = 0; i < objects.size(); ++i)
                    if (objects[i]["name"] == "Guide") {
                        guideJson = objects[i];
                        objects.erase(i);
                        break;
                    }
                guideJson["active"] = guideShown;
                objects.insert(guideFirst ? objects.begin() : objects.end(), guideJson);
                TaskFields(0)["tasksCountToStartThisTask"] = 1;
                engine_.reset();  // closes the save before it goes
                for (const char* file : {"save.sqlite", "save.sqlite-wal", "save.sqlite-shm"})
                    fs::remove(dir_ / file);
                Open([&] {
                    if (earlyReport) Report(0);
                });
                EXPECT_LT(Flat(guide().defaultPos, {0, 0, 30}), 1e-3f);
                EXPECT_EQ(guide().selectedCEO_Task.get(),
                          Find("Tasks/Lead")->GetComponent<CEOTask>());
                if (!earlyReport) {
                    engine_->Step();
                    EXPECT_FALSE(guide().ceoSetupped);
                    EXPECT_FALSE(guideObject().activeSelf());
                    Report(0);
                    engine_->Step();
                }
                ASSERT_TRUE(guide().ceoSetupped);
                EXPECT_LT(Flat(guideObject().position(), {8, 0, 0}), 0.5f);
                ASSERT_TRUE(StepUntil([&] { return !guide().ceoSetupped; }, 20));
                EXPECT_LT(Flat(guideObject().position(), {0, 0, 30}), 1e-3f);
                EXPECT_EQ(log::CountAtLeast(LogLevel::Warning), 0u) << Warnings();
            }
}

}  // namespace
}  // namespace tt
