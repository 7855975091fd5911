// The guide character: a chain of tasks (CEOTask) given one after another.
// When the selected task has had enough reports, the guide appears at the
// task's spawn point, walks up to the player (re-aiming whenever the player
// moves), says the first line, lets the camera show the task's place, then
// either explains at once or walks to the task point with the player led
// after it and explains there with the second line; then it leaves, hidden
// at its resting place, until the next task is due.
//
// Saved: "ceoTaskIndex", each task's report count (under the decimal index +
// "completed_tasksCountToStartThisTask", written by the game controller) and
// whether each task's object has been shown ("CeoTaskStatus_" + its name).
//
// The guide hides itself and notes its resting place the first time anyone
// touches it (its own wake-up, the game controller's start or a report), so
// the order in which components start does not matter, and a guide object
// that the level keeps hidden works as well as a shown one.
#pragma once

#include <vector>

#include "core/ceo_guide.h"
#include "guidance/ceo_task.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "player/guide_leader.h"

namespace tt {

class CharacterAnimations;
class Image;
class NavAgent;
class Text;

class CEO : public ComponentOf<CEO>, public CeoGuide, public GuideLeader {
public:
    TT_COMPONENT(CEO);

    Handle<NavAgent> navMeshAgent;                // walks the guide; off while it is away
    Handle<CharacterAnimations> ceoAnimations;    // the guide's walk, stand and talk
    bool ceoSetupped = false;                     // out for a task
    Vec3 defaultPos;                              // resting place, taken at set-up
    float stoppingDistanceNear_Player = 1.8f;     // stops this near the player (3D)
    float stoppingDistanceNear_TaskPoint = 0.3f;  // stops this near the task point (3D)
    bool goingToPlayer = false;                   // walking up to the player
    bool goingToTaskPoint = false;                // leading the player to the task point
    float talkingTimeToPlayer_Step_0 = 2.5f;      // game seconds of the first line
    float talkingTimeToPlayer_Step_1 = 3.5f;      // game seconds of the second line
    float delayAfterResetCEO = 1;                 // game seconds before the guide leaves
    Handle<Text> firstSpeechTxt;                  // the first line's label
    Handle<Text> secondSpeechTxt;                 // the second line's label
    Handle<Image> taskIcon;                       // shows the task's icon
    std::vector<Handle<CEOTask>> ceoTasksList;    // the chain, in order
    int ceoTaskIndex = 0;                         // current task; saved as "ceoTaskIndex"
    Handle<CEOTask> selectedCEO_Task;             // the task of ceoTaskIndex, or none
    Handle<SceneObject> step_0_Panel;             // speech bubble of the first line
    Handle<SceneObject> step_1_Panel;             // speech bubble of the second line

    void Awake() override;
    void Update() override;  // GoingToPlayer, then GoingToTaskPoint
    void Reflect(FieldVisitor& v) override;

    // What the game controller asks of the guide.
    void CheckThings() override;  // task objects shown as saved
    // Selects the task of the saved index. An index outside the list selects
    // none and warns; the index just past the last task (every task given)
    // selects none quietly.
    void ChooseTask() override;
    void Check_CEO_TaskStart() override;  // out for the selected task once it has its reports
    int CurrentCeoTaskIndex() const override { return ceoTaskIndex; }
    // The selected task's report count, or null with no task. Chooses the
    // task first if nothing has chosen one yet. Owned by the task.
    int* SelectedTaskCompletedCount() override;

    // What the player's follower asks while being led.
    bool IsGoingToTaskPoint() const override { return goingToTaskPoint; }

    // Out for the selected task: appears, walks to the player. While the guide
    // is out it does nothing, except to note that a newer task is due.
    void SetUpCEO();
    void ResetCEO();  // hidden at the resting place again
    // Saves the next index and selects that task at once, so reports from
    // here on count for it. Past the last task the index stays put.
    void SaveNextTaskIndex();
    // SaveNextTaskIndex only while the current task is `_finishedCeoTaskIndex`:
    // a moment that repeats (every sale, every pick-up) moves the chain once.
    void SaveNextTaskIndexAfter(int _finishedCeoTaskIndex);
    void TaskExplaining(bool smallDelay);  // the second line, then leaving
    void GoingToPlayer();                  // one step of the walk to the player
    void GoingToTaskPoint();               // one step of the walk to the task point

    CEOTask* taskOut() const { return taskOut_.get(); }  // the task the guide is out for
    bool talking() const { return talking_; }            // a speech bubble is up

private:
    void SetUpOnce();  // resting place and hidden, on the first call from anyone
    // One walking step toward `goal`; true once within `stoppingDistance`.
    bool WalkStep(Vec3 goal, float stoppingDistance);
    void StandStill();
    void ShowPanel(SceneObject* panel, bool hideAfter);  // shown with a punch; hidden after one
    void SetTalking(bool talking);
    void HandPlayerBack();  // joystick and contacts back, if the guide still held them
    void HideUpgradePanel();
    void LoadSelectedTask();
    void ShowTaskWords(const CEOTask* task);  // the bubbles' texts and icon
    Routine TalkingToPlayerRoutine();
    Routine ExplainTaskRoutine(bool smallDelay);

    bool setUp_ = false;
    bool chosen_ = false;   // ChooseTask has run at least once
    bool holding_ = false;  // the player's contacts are off because of the guide
    bool talking_ = false;
    bool pendingStart_ = false;  // the next task became due while the guide was out
    Handle<CEOTask> taskOut_;
    Vec3 panel0Scale_{1, 1, 1}, panel1Scale_{1, 1, 1};  // rest scales of the bubbles
};

}  // namespace tt
