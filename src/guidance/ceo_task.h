// One task of the guide's chain, placed in the level: how many reports it
// waits for, what the guide says before and after leading the player, where
// the guide appears, what the camera shows, where the guide leads to, and an
// object shown from the task's first start on. The CEO drives the tasks.
#pragma once

#include <string>

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class CEOTask : public ComponentOf<CEOTask> {
public:
    TT_COMPONENT(CEOTask);

    bool skipGoingNearTask = false;               // explain at the player's side, no leading
    int tasksCountToStartThisTask = 1;            // reports needed before the guide comes
    int completed_tasksCountToStartThisTask = 0;  // reports so far; saved by the game controller
    std::string firstSpeech;                      // said on arrival at the player
    std::string secondSpeech;                     // said at the task point (or the player's side)
    std::string taskIconSprite;                   // picture name shown with the speeches
    float cmTransitionSeconds = 2;                // how long the camera shows cmTrans
    Handle<SceneObject> ceoSpawnPoint;            // where the guide appears
    Handle<SceneObject> cmTrans;                  // the camera's place for the shot
    Handle<SceneObject> taskPoint;                // where the guide leads; its rotation is the
                                                  // guide's facing there
    Handle<SceneObject> objectToUnhideForTask;    // shown from the task's first start on

    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt
