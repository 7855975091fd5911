#include "guidance/ceo.h"

#include <string>
#include <string_view>

#include "camera/orbicam_controller.h"
#include "core/logging.h"
#include "core/save_system_manager.h"
#include "feedback/in_game_panel.h"
#include "feedback/ui_controller.h"
#include "feedback/upgrade_panel.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/physics/nav_agent.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "platform/ui/ui_elements.h"
#include "player/character_animations.h"
#include "player/player_as_nav_mesh_agent.h"
#include "player/player_controller.h"

namespace tt {

namespace {

constexpr float kPunchShare = 0.35f;    // of the bubble's own scale
constexpr float kPunchSeconds = 0.35f;  // and how long the punch lasts
constexpr float kTurnSeconds = 0.35f;   // turning to the task point's facing
constexpr float kAfterShot = 0.3f;      // game seconds after the camera shot
constexpr float kSmallDelay = 0.35f;    // before explaining at the player's side

std::string StatusKey(const SceneObject& shown) {
    return "CeoTaskStatus_" + shown.name();
}

std::string CountKey(int index) {
    return std::to_string(index) + "completed_tasksCountToStartThisTask";
}

}  // namespace

void CEO::Reflect(FieldVisitor& v) {
    Field(v, "navMeshAgent", navMeshAgent);
    Field(v, "ceoAnimations", ceoAnimations);
    Field(v, "ceoSetupped", ceoSetupped);
    Field(v, "defaultPos", defaultPos);
    Field(v, "stoppingDistanceNear_Player", stoppingDistanceNear_Player);
    Field(v, "stoppingDistanceNear_TaskPoint", stoppingDistanceNear_TaskPoint);
    Field(v, "goingToPlayer", goingToPlayer);
    Field(v, "goingToTaskPoint", goingToTaskPoint);
    Field(v, "talkingTimeToPlayer_Step_0", talkingTimeToPlayer_Step_0);
    Field(v, "talkingTimeToPlayer_Step_1", talkingTimeToPlayer_Step_1);
    Field(v, "delayAfterResetCEO", delayAfterResetCEO);
    Field(v, "firstSpeechTxt", firstSpeechTxt);
    Field(v, "secondSpeechTxt", secondSpeechTxt);
    Field(v, "taskIcon", taskIcon);
    Field(v, "ceoTasksList", ceoTasksList);
    Field(v, "ceoTaskIndex", ceoTaskIndex);
    Field(v, "selectedCEO_Task", selectedCEO_Task);
    Field(v, "step_0_Panel", step_0_Panel);
    Field(v, "step_1_Panel", step_1_Panel);
}

// --- set-up ---------------------------------------------------------------

void CEO::Awake() {
    SetUpOnce();
}

// The game controller may ask for the task before the guide has woken (or
// the level may keep the guide hidden, so it never wakes until it is sent
// out): whoever comes first settles the resting place and the hiding.
void CEO::SetUpOnce() {
    if (setUp_) return;
    setUp_ = true;
    defaultPos = object().position();
    if (SceneObject* p = step_0_Panel.get()) {
        panel0Scale_ = p->localScale();
        p->SetActive(false);
    }
    if (SceneObject* p = step_1_Panel.get()) {
        panel1Scale_ = p->localScale();
        p->SetActive(false);
    }
    if (ceoSetupped) return;
    if (NavAgent* agent = navMeshAgent.get()) agent->SetEnabled(false);
    object().SetActive(false);
}

void CEO::Update() {
    GoingToPlayer();
    GoingToTaskPoint();
}

// --- tasks ------------------------------------------------------------------

void CEO::CheckThings() {
    SetUpOnce();
    for (const Handle<CEOTask>& h : ceoTasksList) {
        CEOTask* task = h.get();
        SceneObject* shown = task ? task->objectToUnhideForTask.get() : nullptr;
        if (!shown) continue;
        shown->SetActive(
            SaveSystemManager::LoadChecked(SaveKey::CeoTaskStatus, StatusKey(*shown), false));
    }
}

void CEO::ChooseTask() {
    SetUpOnce();
    chosen_ = true;
    ceoTaskIndex = SaveSystemManager::LoadChecked(SaveKey::CeoTaskIndex, "ceoTaskIndex",
                                                  static_cast<int32_t>(ceoTaskIndex));
    selectedCEO_Task = nullptr;
    const int count = static_cast<int>(ceoTasksList.size());
    // The index just past the last task is where the chain rests once every
    // task has been given; anything else outside the list is damaged or
    // belongs to another level, and must not bring back some other task.
    if (ceoTaskIndex < 0 || ceoTaskIndex > count) {
        log::Warning("CEO on " + object().path() + ": the saved guide task index " +
                     std::to_string(ceoTaskIndex) + " is outside the task list (0 to " +
                     std::to_string(count) + "); no guide task is given");
    } else if (ceoTaskIndex < count) {
        selectedCEO_Task = ceoTasksList[static_cast<size_t>(ceoTaskIndex)];
        if (!selectedCEO_Task)
            log::Warning("CEO on " + object().path() + ": task " + std::to_string(ceoTaskIndex) +
                         " of ceoTasksList is missing; no guide task is given");
    }
    LoadSelectedTask();
}

void CEO::LoadSelectedTask() {
    CEOTask* task = selectedCEO_Task.get();
    if (task)
        task->completed_tasksCountToStartThisTask = SaveSystemManager::LoadChecked(
            SaveKey::CeoTasksCompletedCount, CountKey(ceoTaskIndex),
            static_cast<int32_t>(task->completed_tasksCountToStartThisTask));
    // Out for a task, the guide keeps its words until it is back.
    if (!ceoSetupped) ShowTaskWords(task);
}

void CEO::ShowTaskWords(const CEOTask* task) {
    // Written into the labels' own strings, which keep their storage: the
    // guide speaks in play, task after task.
    const auto words = [task](const std::string CEOTask::*field) {
        return task ? std::string_view(task->*field) : std::string_view();
    };
    if (Text* t = firstSpeechTxt.get()) t->text.assign(words(&CEOTask::firstSpeech));
    if (Text* t = secondSpeechTxt.get()) t->text.assign(words(&CEOTask::secondSpeech));
    if (Image* icon = taskIcon.get()) icon->picture.assign(words(&CEOTask::taskIconSprite));
}

int* CEO::SelectedTaskCompletedCount() {
    if (!chosen_) ChooseTask();
    CEOTask* task = selectedCEO_Task.get();
    return task ? &task->completed_tasksCountToStartThisTask : nullptr;
}

void CEO::Check_CEO_TaskStart() {
    if (!chosen_) ChooseTask();
    const CEOTask* task = selectedCEO_Task.get();
    if (!task || task->completed_tasksCountToStartThisTask < task->tasksCountToStartThisTask)
        return;
    ChooseTask();
    SetUpCEO();
}

void CEO::SaveNextTaskIndex() {
    if (!chosen_) ChooseTask();
    // Past the last task (or on a damaged index) the chain stays where it is,
    // so a moment bound to this that keeps happening cannot run it off the end.
    if (ceoTaskIndex < 0 || ceoTaskIndex >= static_cast<int>(ceoTasksList.size())) return;
    ceoTaskIndex += 1;
    SaveSystemManager::SaveField("ceoTaskIndex", static_cast<int32_t>(ceoTaskIndex));
    // Reports from here on belong to the new task and wait for its own count.
    ChooseTask();
}

void CEO::SaveNextTaskIndexAfter(int _finishedCeoTaskIndex) {
    if (!chosen_) ChooseTask();
    if (ceoTaskIndex == _finishedCeoTaskIndex) SaveNextTaskIndex();
}

// --- going out --------------------------------------------------------------

void CEO::SetUpCEO() {
    SetUpOnce();
    CEOTask* task = selectedCEO_Task.get();
    if (ceoSetupped) {
        // The chain moved on while the guide was out and the next task is
        // already due: it goes out for that one as soon as it is back.
        if (task && task != taskOut_.get()) pendingStart_ = true;
        return;
    }
    // Without a task the guide stays away and free to go out for a later one.
    if (!task) return;
    ceoSetupped = true;
    taskOut_ = task;
    ShowTaskWords(task);
    if (SceneObject* spawn = task->ceoSpawnPoint.get()) object().SetPosition(spawn->position());
    object().SetActive(true);
    if (NavAgent* agent = navMeshAgent.get()) agent->SetEnabled(true);
    goingToPlayer = true;
    if (PlayerController* player = PlayerController::instance.get()) {
        player->SetUpPlayerForNavMesh();
        player->canInteract = false;
        holding_ = true;
    }
    if (SceneObject* shown = task->objectToUnhideForTask.get()) {
        shown->SetActive(true);
        SaveSystemManager::SaveField(StatusKey(*shown), true);
    }
}

void CEO::ResetCEO() {
    SetUpOnce();
    HandPlayerBack();
    ceoSetupped = false;
    goingToPlayer = false;
    goingToTaskPoint = false;
    SetTalking(false);
    engine().tweens().Kill(object());
    // The bubbles live under the guide: left up, they would be up at once next time.
    if (SceneObject* p = step_0_Panel.get()) p->SetActive(false);
    if (SceneObject* p = step_1_Panel.get()) p->SetActive(false);
    object().SetActive(false);
    if (NavAgent* agent = navMeshAgent.get()) agent->SetEnabled(false);
    object().SetPosition(defaultPos);
    taskOut_ = nullptr;
    ShowTaskWords(selectedCEO_Task.get());
    if (pendingStart_) {
        pendingStart_ = false;
        Check_CEO_TaskStart();
    }
}

// A guide taken back before it has explained (by level data, or a task
// without its places) must not leave the player without control or contacts.
void CEO::HandPlayerBack() {
    if (!holding_) return;
    holding_ = false;
    PlayerController* player = PlayerController::instance.get();
    if (!player) return;
    player->canInteract = true;
    if (PlayerAsNavMeshAgent* follower = player->playerAsNavMeshAgent.get())
        follower->goingToCEO = false;
    player->UnSetUpPlayerForNavMesh();
}

// --- walking ------------------------------------------------------------------

bool CEO::WalkStep(Vec3 goal, float stoppingDistance) {
    NavAgent* agent = navMeshAgent.get();
    const bool aimed =
        agent && agent->hasDestination() && (agent->destination() - goal).SquaredLength() < 1e-10f;
    // The agent walks on the ground plane, so a goal above it (the player on
    // an upper floor) is as near as it gets once the agent stands under it.
    const bool near =
        (goal - object().position()).SquaredLength() <= stoppingDistance * stoppingDistance;
    if (near || (aimed && agent->hasArrived())) {
        StandStill();
        return true;
    }
    // Stopped at the last arrival, the agent may still aim at this very spot
    // (a player who has not moved since): it must walk again all the same.
    if (!agent || (aimed && !agent->isStopped())) return false;
    agent->Resume();
    if (CharacterAnimations* anim = ceoAnimations.get()) anim->StartMoveAnim(2, false);
    agent->SetDestination(goal);
    return false;
}

void CEO::StandStill() {
    if (CharacterAnimations* anim = ceoAnimations.get()) anim->StartMoveAnim(0, false);
    if (NavAgent* agent = navMeshAgent.get()) agent->Stop();
}

void CEO::GoingToPlayer() {
    if (!goingToPlayer) return;
    PlayerController* player = PlayerController::instance.get();
    if (!player) return;
    if (!WalkStep(player->object().position(), stoppingDistanceNear_Player)) return;
    goingToPlayer = false;
    StartRoutine(TalkingToPlayerRoutine());
}

void CEO::GoingToTaskPoint() {
    if (!goingToTaskPoint) return;
    CEOTask* task = taskOut_.get();
    SceneObject* point = task ? task->taskPoint.get() : nullptr;
    if (point && !WalkStep(point->position(), stoppingDistanceNear_TaskPoint)) return;
    goingToTaskPoint = false;
    if (!point) {
        StandStill();
        TaskExplaining(false);
        return;
    }
    Handle<CEO> self(this);
    engine().tweens().Rotate(object(), point->eulerAngles(), kTurnSeconds).OnComplete([self] {
        if (CEO* guide = self.get()) guide->TaskExplaining(false);
    });
}

// --- talking ------------------------------------------------------------------

void CEO::ShowPanel(SceneObject* panel, bool hideAfter) {
    if (!panel) return;
    const Vec3 rest = panel == step_1_Panel.get() ? panel1Scale_ : panel0Scale_;
    TweenManager& tweens = engine().tweens();
    // A punch starts from the scale it finds; begin from rest, not mid-swing.
    tweens.Kill(*panel, TweenProperty::Scale);
    panel->SetLocalScale(rest);
    panel->SetActive(true);
    TweenHandle punch = tweens.PunchScale(*panel, rest * kPunchShare, kPunchSeconds, 10, 1);
    if (!hideAfter) return;
    Handle<SceneObject> shown(panel);
    punch.OnComplete([shown] {
        if (SceneObject* p = shown.get()) p->SetActive(false);
    });
}

void CEO::SetTalking(bool talking) {
    talking_ = talking;
    CharacterAnimations* anim = ceoAnimations.get();
    Animator* animator = anim ? anim->animator.get() : nullptr;
    if (animator && animator->HasParameter("Talk")) animator->SetBool("Talk", talking);
}

void CEO::HideUpgradePanel() {
    UIController* ui = UIController::instance.get();
    InGamePanel* hud = ui ? ui->inGamePanel.get() : nullptr;
    SceneObject* panel = hud ? hud->upgradePanel.get() : nullptr;
    if (!panel || !panel->activeSelf()) return;
    // Its own leave animation hides it (and its hand) when it has one.
    UpgradePanel* upgrades = panel->GetComponent<UpgradePanel>();
    if (upgrades && upgrades->upgradePanelAnimator)
        upgrades->HideUpgradePanel();
    else
        panel->SetActive(false);
}

Routine CEO::TalkingToPlayerRoutine() {
    Logging::Log("Talking to Player...");
    ShowPanel(step_0_Panel.get(), false);
    SetTalking(true);
    HideUpgradePanel();
    co_await WaitSeconds(talkingTimeToPlayer_Step_0);

    CEOTask* task = taskOut_.get();
    const float shot = task ? task->cmTransitionSeconds : 0;
    if (OrbicamController* camera = OrbicamController::instance.get();
        camera && task && task->cmTrans)
        camera->CameraTransitionToCommonCMHelper(task->cmTrans.get(), shot);
    co_await WaitSeconds(shot + kAfterShot);

    ShowPanel(step_0_Panel.get(), true);
    SetTalking(false);
    task = taskOut_.get();
    if (!task || task->skipGoingNearTask) {
        if (PlayerController* player = PlayerController::instance.get())
            player->UnSetUpPlayerForNavMesh();
        TaskExplaining(true);
        co_return;
    }
    Logging::Log("Going to task point...");
    goingToTaskPoint = true;
    if (PlayerController* player = PlayerController::instance.get())
        if (PlayerAsNavMeshAgent* follower = player->playerAsNavMeshAgent.get())
            follower->goingToCEO = true;
}

void CEO::TaskExplaining(bool smallDelay) {
    StartRoutine(ExplainTaskRoutine(smallDelay));
}

Routine CEO::ExplainTaskRoutine(bool smallDelay) {
    Logging::Log("Explaining task to Player...");
    if (smallDelay) co_await WaitSeconds(kSmallDelay);
    ShowPanel(step_1_Panel.get(), false);
    SetTalking(true);
    holding_ = false;
    if (PlayerController* player = PlayerController::instance.get()) player->canInteract = true;
    co_await WaitSeconds(talkingTimeToPlayer_Step_1);

    ShowPanel(step_1_Panel.get(), true);
    SetTalking(false);
    Logging::Log("Finished explaining task...");
    co_await WaitSeconds(delayAfterResetCEO);
    ResetCEO();
}

}  // namespace tt
