/*
 * Moves the tutorial along a chain of points placed in the scene, with activeTutorialIndex as the
 * shared position. FindActiveTutorialPoint looks for the point carrying that index, shows its view
 * and aims the arrow; OnCompleteTutorialStep applies the point's lists, raises the index and may
 * search again at once. Update keeps the arrow on the shown point, or else on the way to a goal.
 * Apart from the chain, two loaded loop counts unlock lists of objects through CheckOnSteps. The
 * index has to be loaded before the first search, which goes by it.
 */
#include "guidance/tutorial_controller.h"

#include <cstdint>

#include "analytics/tovri_events_manager.h"
#include "camera/indicator.h"
#include "core/game_controller.h"
#include "core/save_system_manager.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/player_controller.h"

namespace tt {

void TutorialController::Reflect(FieldVisitor& v) {
    Field(v, "tutrialEnabled", tutrialEnabled);
    Field(v, "allTutorialPoints", allTutorialPoints);
    Field(v, "activeTutorialPoint", activeTutorialPoint);
    Field(v, "activeTutorialIndex", activeTutorialIndex);
    Field(v, "step_1_loopCountToUnhideThings", step_1_loopCountToUnhideThings);
    Field(v, "step_2_loopCountToUnhideThings", step_2_loopCountToUnhideThings);
    Field(v, "currentLoopCount_Step_1", currentLoopCount_Step_1);
    Field(v, "currentLoopCount_Step_2", currentLoopCount_Step_2);
    Field(v, "tutStep_1_Completed_UnhideObjsList", tutStep_1_Completed_UnhideObjsList);
    Field(v, "tutStep_2_Completed_UnhideObjsList", tutStep_2_Completed_UnhideObjsList);
}

void TutorialController::Awake() {
    instance = this;
}

void TutorialController::OnDestroy() {
    // Cleared only while it still names this controller, so a late destroy does not wipe out a
    // newer one that has since woken.
    if (instance.get() == this) instance.reset();
}

void TutorialController::OnEnable() {
    activeTutorialIndex =
        SaveSystemManager::LoadChecked(SaveKey::ActiveTutorialIndex, "activeTutorialIndex",
                                       static_cast<int32_t>(activeTutorialIndex));
}

void TutorialController::Start() {
    currentLoopCount_Step_1 =
        SaveSystemManager::LoadChecked(SaveKey::LoopCountStep1, "currentLoopCount_Step_1",
                                       static_cast<int32_t>(currentLoopCount_Step_1));
    currentLoopCount_Step_2 =
        SaveSystemManager::LoadChecked(SaveKey::LoopCountStep2, "currentLoopCount_Step_2",
                                       static_cast<int32_t>(currentLoopCount_Step_2));
    // Zero checks both counts, so whatever was unlocked in an earlier session is shown again.
    CheckOnSteps(0);
}

// Takes 1 or 2 to check that step alone, or 0 for both. Reaching the threshold is enough: with a
// threshold of 3, a count of 2 shows nothing, while 3 or more shows the list. Nothing is hidden
// again here.
void TutorialController::CheckOnSteps(int checkStep) {
    if ((checkStep == 0 || checkStep == 1) &&
        currentLoopCount_Step_1 >= step_1_loopCountToUnhideThings)
        TutorialPoint::SetAllActive(tutStep_1_Completed_UnhideObjsList, true);
    if ((checkStep == 0 || checkStep == 2) &&
        currentLoopCount_Step_2 >= step_2_loopCountToUnhideThings)
        TutorialPoint::SetAllActive(tutStep_2_Completed_UnhideObjsList, true);
}

void TutorialController::PointIndicatorAt(SceneObject* target) {
    PlayerController* player = PlayerController::instance.get();
    if (!player) return;
    // Remembered apart from the indicator's own target, which Update overwrites with goals while
    // the point is hidden.
    pointTarget_ = target;
    if (Indicator* indicator = player->tutorialIndicator.get()) indicator->target = target;
}

void TutorialController::Update() {
    PlayerController* player = PlayerController::instance.get();
    GameController* gc = GameController::instance.get();
    if (!player || !gc || gc->activePlayerIndex != 0) return;
    Indicator* indicator = player->tutorialIndicator.get();
    if (!indicator) return;
    // A shown point keeps the arrow; the tenant choice hides the point, and
    // some steps wait with no point at all, and then the player still needs
    // to know where to go next.
    SceneObject* point = pointTarget_.get();
    if (point && point->activeInHierarchy()) {
        indicator->target = point;
        return;
    }
    // After a search the countdown of 10 skips ten frames and the eleventh searches again; a
    // missing target cuts the wait short, so with no goal found the search runs every frame.
    if (framesToGoalSearch_-- > 0 && indicator->target) return;
    framesToGoalSearch_ = 10;
    indicator->target = WayTo(NearestActionableGoal(indicator->object()), indicator->object());
}

// A negative index completes whichever step is active; any other must match. With step 3 active, 3
// or -1 completes it and 2 is ignored, and a repeated 3 then meets index 4 and is dropped.
void TutorialController::OnCompleteTutorialStep(int _index) {
    TutorialPoint* point = activeTutorialPoint.get();
    if (!point) return;
    if (_index >= 0 && _index != activeTutorialIndex) return;
    TutorialPoint::SetAllActive(point->showThingsAfter_CompleteStep, true);
    TutorialPoint::SetAllActive(point->hideThingsAfter_CompleteStep, false);
    if (TovriEventsManager* events = TovriEventsManager::instance.get())
        events->CallTutorialStepCompleted(point->StepName());
    // The lists and the report may have removed the point; look again.
    point = activeTutorialPoint.get();
    if (!point) return;
    if (SceneObject* view = point->tutorialView.get()) view->SetActive(false);
    // Raised before the search below, which returns early while the current point still carries
    // the active index. Completing point 2 makes the index 3, so the search runs point 2's closing
    // lists and looks for 3.
    activeTutorialIndex += 1;
    // Without saveStep the index moves on in memory only, until a later saving step writes the
    // total reached.
    if (point->saveStep)
        SaveSystemManager::SaveField("activeTutorialIndex",
                                     static_cast<int32_t>(activeTutorialIndex));
    // Otherwise the finished point stays active, and its find-next lists wait for a later search.
    if (point->findInstantlyNextTutorialPoint) FindActiveTutorialPoint(false);
}

void TutorialController::DisableTutpoint() {
    activeTutorialPoint.reset();
    PointIndicatorAt(nullptr);
}

void TutorialController::FindActiveTutorialPoint(bool atStart) {
    searched_ = true;
    if (!tutrialEnabled) return;
    if (TutorialPoint* current = activeTutorialPoint.get()) {
        if (current->tutorialPointIndex == activeTutorialIndex) return;
        TutorialPoint::SetAllActive(current->showThingsAfter_FindNextStep, true);
        TutorialPoint::SetAllActive(current->hideThingsAfter_FindNextStep, false);
    }
    // Cleared before searching, so each early return below leaves no active point behind.
    DisableTutpoint();
    if (atStart && activeTutorialIndex == 6) return;

    allTutorialPoints.clear();
    // A step can be searched for in play, many times a game: the list keeps its storage.
    std::vector<TutorialPoint*>& found = foundPoints_;
    found.clear();
    for (const auto& root : scene().roots()) root->GetComponentsInChildren<TutorialPoint>(found);
    for (TutorialPoint* p : found) allTutorialPoints.push_back(p);

    TutorialPoint* next = nullptr;
    // If several points carry the same index, the first one found wins.
    for (TutorialPoint* p : found) {
        if (p->tutorialPointIndex == activeTutorialIndex) {
            next = p;
            break;
        }
    }
    if (!next) return;  // past the last step, or a number with no point: the tutorial rests
    // With index 4 at start, a point 3 that lacks findInstantlyNextTutorialPoint ends the search
    // here with nothing active; a later call with atStart false can still take up point 4.
    if (atStart && next->tutorialPointIndex > 0) {
        // A step that waits for a level-data search is not resumed by the choice.
        for (TutorialPoint* p : found)
            if (p->tutorialPointIndex == next->tutorialPointIndex - 1 &&
                !p->findInstantlyNextTutorialPoint)
                return;
    }
    activeTutorialPoint = next;
    if (next->showOrHide_ThingsOnTutorialStepStart) {
        TutorialPoint::SetAllActive(next->showThings_OnStartThisStep, true);
        TutorialPoint::SetAllActive(next->hideThings_OnStartThisStep, false);
    }
    GameController* gc = GameController::instance.get();
    if (gc && gc->activePlayerIndex == 0) PointIndicatorAt(&next->object());
    if (SceneObject* view = next->tutorialView.get()) view->SetActive(true);
    if (TovriEventsManager* events = TovriEventsManager::instance.get())
        events->CallTutorialStepStarted(activeTutorialIndex, next->StepName());
    // The camera moves only for a step found during play, not for one resumed at start.
    if (!atStart)
        if (TutorialPoint* active = activeTutorialPoint.get())
            active->ChangeCameraToTutorialPoint();
}

}  // namespace tt
