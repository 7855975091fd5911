/*
 * Turns the guide's state into one frame's advice: keep off the joystick, touch the screen, or go
 * and see a place. Look is meant to be called each frame, because it remembers the task and
 * whether the current explanation was already reported, and so gives each explanation's text a
 * single time.
 */
#include "app/bot/guide_follower.h"

#include "core/game_controller.h"
#include "guidance/ceo.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui_elements.h"
#include "player/player_controller.h"

namespace tt::bot {

GuideLook GuideFollower::Look(Engine& engine) {
    GuideLook look;
    // Found again when the level changes or the handle no longer holds a guide.
    if (scene_ != &engine.scene() || !guide_) {
        scene_ = &engine.scene();
        guide_ = nullptr;
        if (GameController* gc = GameController::instance.get())
            if (SceneObject* o = gc->ceo.get()) guide_ = o->GetComponent<CEO>();
    }
    const PlayerController* player = PlayerController::instance.get();
    look.touchDue = player && player->canActivateMovement;
    const CEO* guide = guide_.get();
    if (!guide || !guide->ceoSetupped) {
        // Forgotten while the guide is not set up, so its next explanation is reported afresh.
        explainingSeen_ = false;
        return look;
    }
    for (size_t i = 0; i < guide->ceoTasksList.size(); ++i)
        if (guide->ceoTasksList[i].get() == guide->taskOut()) look.taskIndex = static_cast<int>(i);
    // Straight out again for the next task: a new explanation to watch for.
    if (look.taskIndex != taskSeen_) explainingSeen_ = false;
    taskSeen_ = look.taskIndex;
    // The second bubble is up once the guide explains; contacts are back then too.
    const SceneObject* second = guide->step_1_Panel.get();
    const bool explaining = second && second->activeInHierarchy();
    // An open second bubble overrides every other sign, so the player can walk even while the
    // guide is still talking.
    look.leads = !explaining && (guide->goingToPlayer || guide->goingToTaskPoint ||
                                 guide->talking() || (player && !player->canInteract));
    if (explaining && !explainingSeen_) {
        explainingSeen_ = true;
        const Text* line = guide->secondSpeechTxt.get();
        look.explained = line && !line->text.empty() ? line->text : std::string("(no line)");
        // Keeps the first line of the speech: "Build\nhere" becomes "Build".
        const size_t end = look.explained.find('\n');
        if (end != std::string::npos) look.explained.resize(end);
        if (const CEOTask* task = guide->taskOut())
            if (const SceneObject* point = task->taskPoint.get()) {
                look.pointsAt = true;
                look.point = point->position();
            }
    }
    return look;
}

}  // namespace tt::bot
