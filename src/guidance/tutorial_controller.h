// The numbered tutorial of the first play-through. It keeps the number of
// the active step (saved as "activeTutorialIndex"), finds the TutorialPoint
// of that number, shows it, points the player's tutorial indicator at it, and
// moves on when a component reports that the step's action happened.
//
// Components report by step number and need not know which step is active:
// a report for any other step, or while no point is active, is ignored.
// No point is sought at start by the controller itself: the first search
// comes from the character choice or from a level-data action list.
#pragma once

#include <vector>

#include "guidance/tutorial_point.h"
#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class BuildingController;
class Construction;
class ExchangeBuilding;
class FurnitureSpawnerController;
class MoneyPile;
class ResourceSpawnerController;
class TriggerPoint;

class TutorialController : public ComponentOf<TutorialController> {
public:
    TT_COMPONENT(TutorialController);

    static inline Handle<TutorialController> instance;  // set in Awake

    bool tutrialEnabled = true;                            // false: no point is sought or shown
    std::vector<Handle<TutorialPoint>> allTutorialPoints;  // found at the last search
    Handle<TutorialPoint> activeTutorialPoint;  // the current step's point; kept after completion
    int activeTutorialIndex = 0;                // saved under "activeTutorialIndex"
    int step_1_loopCountToUnhideThings = 1;     // thresholds of the start-up reveals
    int step_2_loopCountToUnhideThings = 1;
    int currentLoopCount_Step_1 = 0;  // loaded at start from "currentLoopCount_Step_1"
    int currentLoopCount_Step_2 = 0;  // loaded at start from "currentLoopCount_Step_2"
    std::vector<Handle<SceneObject>> tutStep_1_Completed_UnhideObjsList;
    std::vector<Handle<SceneObject>> tutStep_2_Completed_UnhideObjsList;

    void Awake() override;
    void OnEnable() override;  // loads activeTutorialIndex
    void Start() override;     // loads the loop counts, CheckOnSteps(0)
    // While the active point is hidden or no point is active, points the
    // player's indicator at the nearest goal the player can act on now.
    void Update() override;
    void OnDestroy() override;
    void Reflect(FieldVisitor& v) override;

    // Step `_index` happened (negative: whatever step is active).
    void OnCompleteTutorialStep(int _index);
    // Makes the point of the current step active; `atStart` is the search
    // after the character choice (no camera shot, and steps that wait for a
    // level-data search are left waiting).
    void FindActiveTutorialPoint(bool atStart);
    void DisableTutpoint();  // no active point; the indicator loses its target
    bool hasSearched() const { return searched_; }  // a point has been sought this run
    void CheckOnSteps(int checkStep);               // 0 both reveals, 1 or 2 one of them

private:
    void PointIndicatorAt(SceneObject* target);
    // The nearest goal the player can act on now (tutorial_controller_goals.cpp):
    // a site they can pay in full, money or rent to pick up, the next stage of
    // a house plot; failing those, where to sell or gather. None when there is
    // nothing at all.
    SceneObject* NearestActionableGoal(const SceneObject& from);
    // `goal`, or, seen from a storey of a block above it, that storey's jump-down pad.
    SceneObject* WayTo(SceneObject* goal, const SceneObject& from) const;
    void SurveyGoals();  // the level's goal holders, looked up now and then, not every search

    struct ExchangeGoal {
        Handle<ExchangeBuilding> building;
        Handle<SceneObject> deliveryPad, pickUpPad;
    };
    struct WorkshopGoal {
        Handle<FurnitureSpawnerController> workshop;
        Handle<SceneObject> moneyPad;
    };

    bool searched_ = false;
    Handle<SceneObject> pointTarget_;  // what the tutorial itself points at
    int framesToGoalSearch_ = 0;       // the goal search is spread over frames
    int goalSurveyAge_ = 0;            // searches since the last survey
    std::vector<Handle<Construction>> goalSites_;
    std::vector<Handle<MoneyPile>> goalPiles_;
    std::vector<Handle<BuildingController>> goalPlots_;
    std::vector<Handle<ResourceSpawnerController>> goalSpawners_;
    std::vector<ExchangeGoal> goalExchanges_;
    std::vector<WorkshopGoal> goalWorkshops_;
    std::vector<TriggerPoint*> goalPadScratch_;  // one survey's pads, storage kept
    std::vector<TutorialPoint*> foundPoints_;    // one search's points, storage kept
};

}  // namespace tt
