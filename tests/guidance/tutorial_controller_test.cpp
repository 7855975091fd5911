/*
 * Drives the tutorial's state machine through step reports and checks its index, active point,
 * views and save. Points are registered by step number while the controller's object is still
 * inactive; Begin then enables it, which loads the saved index. FindActiveTutorialPoint picks the
 * point for that index, and until it has run no report counts. OnCompleteTutorialStep then raises
 * the index, shows the finished point's reveals and, unless that point says otherwise, searches
 * for the next one. The index in memory and the saved one are checked separately because they may
 * differ.
 */
#include "guidance/tutorial_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analytics/tovri_events_manager.h"
#include "camera/orbicam_controller.h"
#include "core/game_scene_fixture.h"
#include "core/save_system_manager.h"
#include "guidance/tutorial_point.h"

namespace tt {
namespace {

// The controller starts on an inactive object, so a test can set its fields, save values and build
// points before anything is loaded. Set-up that must be in place at enabling belongs before Begin.
class TutorialTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        tutorialObject = scene().CreateObject("Tutorial");
        tutorialObject->SetActive(false);  // enabled (and loaded) by Begin
        tutorial = tutorialObject->AddComponent<TutorialController>();
    }
    // A point for `step` named "Tut_<name>", with a view and a completion reveal.
    TutorialPoint* MakePoint(int step, const std::string& name) {
        // Built inactive and shown once set up, as a level load wakes it.
        SceneObject* o = scene().CreateObject("Tut_" + name);
        o->SetActive(false);
        auto* p = o->AddComponent<TutorialPoint>();
        p->tutorialPointIndex = step;
        SceneObject* view = scene().CreateObject("View", o);
        p->tutorialView = view;
        SceneObject* reveal = scene().CreateObject("Reveal_" + name);
        // Hidden at first, so finding it active later proves that the step was completed.
        reveal->SetActive(false);
        p->showThingsAfter_CompleteStep.push_back(reveal);
        // One point per step number: a second MakePoint for the same step would replace the first
        // in this map, though both objects would stay in the scene.
        points[step] = p;
        o->SetActive(true);
        return p;
    }
    // The step must have been made with MakePoint, since indexing the map with an unknown step
    // inserts a null pointer that is then dereferenced. It reads the view's own flag, not whether
    // its parents are active.
    bool ViewShown(int step) { return points[step]->tutorialView->activeSelf(); }
    bool Revealed(const std::string& name) { return scene().Find("Reveal_" + name)->activeSelf(); }
    void Begin() {
        tutorialObject->SetActive(true);
        engine.Step();
    }
    // The default of -1 tells a step that was never saved from a saved step 0.
    int SavedStep() { return SaveSystemManager::LoadField("activeTutorialIndex", -1); }
    bool Logged(const std::string& part) {
        for (const LogLine& l : log::Lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }

    SceneObject* tutorialObject = nullptr;
    TutorialController* tutorial = nullptr;
    std::map<int, TutorialPoint*> points;
};

TEST_F(TutorialTest, a_report_completes_the_active_step_saves_it_and_shows_the_next) {
    scene().CreateObject("Events")->AddComponent<TovriEventsManager>();
    tutorial->activeTutorialIndex = 4;
    MakePoint(4, "PickWood");
    MakePoint(5, "LayFloor");
    Begin();
    EXPECT_FALSE(ViewShown(4));           // hidden until its step is active
    tutorial->OnCompleteTutorialStep(4);  // no point active yet: ignored
    EXPECT_EQ(tutorial->activeTutorialIndex, 4);

    tutorial->FindActiveTutorialPoint(true);
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), points[4]);
    EXPECT_TRUE(ViewShown(4));
    EXPECT_TRUE(Logged("PickWood"));

    tutorial->OnCompleteTutorialStep(4);  // a wood pick-up reports 4, then 8
    // Step 5 is active by now, so the 8 matches nothing and the index stays at 5 instead of moving
    // twice.
    tutorial->OnCompleteTutorialStep(8);
    EXPECT_EQ(tutorial->activeTutorialIndex, 5);
    EXPECT_EQ(SavedStep(), 5);
    EXPECT_TRUE(Revealed("PickWood"));
    EXPECT_FALSE(ViewShown(4));
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), points[5]);
    EXPECT_TRUE(ViewShown(5));
    EXPECT_FALSE(Revealed("LayFloor"));

    // The index goes from 5 to 6 without the caller naming step 5.
    tutorial->OnCompleteTutorialStep(-1);  // whatever step is active
    EXPECT_EQ(tutorial->activeTutorialIndex, 6);
    EXPECT_TRUE(Revealed("LayFloor"));
    // No point 6: the tutorial rests and ignores every report.
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), nullptr);
    tutorial->OnCompleteTutorialStep(6);
    // Even -1 needs an active point, so with none found the index can't run past 6.
    tutorial->OnCompleteTutorialStep(-1);
    EXPECT_EQ(tutorial->activeTutorialIndex, 6);
}

TEST_F(TutorialTest, the_step_number_is_loaded_when_enabled_and_unsaved_steps_are_lost) {
    SaveSystemManager::SaveField("activeTutorialIndex", 2);
    // Differs from the saved 2, so reading 2 after Begin shows that the load replaced the value
    // set here.
    tutorial->activeTutorialIndex = 0;
    // The flag belongs to the point being completed: finishing step 2 moves the index to 3 in
    // memory but leaves 2 in the save.
    MakePoint(2, "Two")->saveStep = false;
    MakePoint(3, "Three");
    Begin();
    EXPECT_EQ(tutorial->activeTutorialIndex, 2);
    tutorial->FindActiveTutorialPoint(false);
    tutorial->OnCompleteTutorialStep(2);
    EXPECT_EQ(tutorial->activeTutorialIndex, 3);  // in memory only
    EXPECT_EQ(SavedStep(), 2);
    // Switching the object off and on loads the index again, which drops the unsaved 3 and returns
    // to step 2.
    tutorialObject->SetActive(false);
    tutorialObject->SetActive(true);
    EXPECT_EQ(tutorial->activeTutorialIndex, 2);
}

TEST_F(TutorialTest, a_point_that_does_not_seek_the_next_stays_active_for_the_next_report) {
    tutorial->activeTutorialIndex = 3;
    // Completing this point still raises the index, but no search follows, so the point stays
    // active while the index moves ahead of it.
    MakePoint(3, "Design")->findInstantlyNextTutorialPoint = false;
    MakePoint(4, "Wood");
    Begin();
    tutorial->FindActiveTutorialPoint(false);
    tutorial->OnCompleteTutorialStep(3);
    EXPECT_EQ(tutorial->activeTutorialIndex, 4);
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), points[3]);
    EXPECT_FALSE(ViewShown(4));
    // A report is compared with the index, not with the active point's own number: the index is 4,
    // so 4 is accepted although point 3 is still the active one.
    tutorial->OnCompleteTutorialStep(4);  // completes again through point 3
    EXPECT_EQ(tutorial->activeTutorialIndex, 5);
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), points[3]);

    // At start, a step whose previous point waits for a level-data search stays waiting.
    tutorial->activeTutorialIndex = 4;
    tutorial->FindActiveTutorialPoint(true);
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), nullptr);
    // The same index searched with false does find point 4, so only the search at start respects
    // the wait.
    tutorial->FindActiveTutorialPoint(false);
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), points[4]);
}

TEST_F(TutorialTest, the_search_at_start_stops_at_step_6_after_applying_the_hand_over) {
    tutorial->activeTutorialIndex = 5;
    TutorialPoint* five = MakePoint(5, "Floor");
    five->findInstantlyNextTutorialPoint = false;
    SceneObject* handedOver = scene().CreateObject("HandedOver");
    handedOver->SetActive(false);
    // This list belongs to the move from step 5 to the next one, unlike the reveals that MakePoint
    // adds for completion.
    five->showThingsAfter_FindNextStep.push_back(handedOver);
    MakePoint(6, "Plot");
    Begin();
    tutorial->FindActiveTutorialPoint(false);
    tutorial->OnCompleteTutorialStep(5);
    // Completion alone raises the index to 6, with no search made because of the flag on point 5.
    // The search below therefore has both the hand-over and the stop to deal with.
    ASSERT_EQ(tutorial->activeTutorialIndex, 6);
    tutorial->FindActiveTutorialPoint(true);
    EXPECT_TRUE(handedOver->activeSelf());
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), nullptr);
    EXPECT_FALSE(ViewShown(6));
}

TEST_F(TutorialTest, only_a_search_during_play_asks_the_camera_for_a_shot) {
    auto* camera = scene().CreateObject("Orbicam")->AddComponent<OrbicamController>();
    tutorial->activeTutorialIndex = 1;
    for (int step : {1, 2}) {
        TutorialPoint* p = MakePoint(step, "Shot" + std::to_string(step));
        p->activateCamera = true;
        // Each point gets a place of its own for the shot.
        p->commonCMForTutorial = scene().CreateObject("Place" + std::to_string(step));
    }
    Begin();
    tutorial->FindActiveTutorialPoint(true);
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), points[1]);
    // Point 1 asks for a camera shot too, yet none starts, because it was found by the search at
    // start.
    EXPECT_FALSE(camera->camTransitionInProgress);
    // Completing step 1 searches for step 2 by itself, and that search counts as play, so the
    // camera starts moving.
    tutorial->OnCompleteTutorialStep(1);
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), points[2]);
    EXPECT_TRUE(camera->camTransitionInProgress);
}

TEST_F(TutorialTest, a_disabled_tutorial_shows_nothing_and_ignores_reports) {
    tutorial->tutrialEnabled = false;
    MakePoint(0, "Site");
    Begin();
    tutorial->FindActiveTutorialPoint(false);
    // Step 0 equals the current index and would be accepted if the tutorial were enabled, so an
    // index still at 0 shows that the switch blocks it.
    tutorial->OnCompleteTutorialStep(0);
    EXPECT_EQ(tutorial->activeTutorialPoint.get(), nullptr);
    EXPECT_FALSE(ViewShown(0));
    EXPECT_EQ(tutorial->activeTutorialIndex, 0);
}

TEST_F(TutorialTest, loop_counts_reach_their_thresholds_to_reveal_at_start) {
    // Only the step 1 count is saved. It equals its threshold of 3, which is enough to reveal;
    // step 2 has no saved count and stays below the same threshold.
    SaveSystemManager::SaveField("currentLoopCount_Step_1", 3);
    tutorial->step_1_loopCountToUnhideThings = 3;
    tutorial->step_2_loopCountToUnhideThings = 3;
    SceneObject* one = scene().CreateObject("One");
    SceneObject* two = scene().CreateObject("Two");
    one->SetActive(false);
    two->SetActive(false);
    tutorial->tutStep_1_Completed_UnhideObjsList.push_back(one);
    tutorial->tutStep_2_Completed_UnhideObjsList.push_back(two);
    Begin();
    EXPECT_TRUE(one->activeSelf());
    EXPECT_FALSE(two->activeSelf());
}

}  // namespace
}  // namespace tt
