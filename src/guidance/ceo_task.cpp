/*
 * Hands the fields of a guide task to the visitor, each under a fixed name; the class holds data
 * and no behaviour, so a field added there but not listed here stays unknown to the visitor.
 */
#include "guidance/ceo_task.h"

#include "platform/scene/scene_object.h"

namespace tt {

void CEOTask::Reflect(FieldVisitor& v) {
    Field(v, "skipGoingNearTask", skipGoingNearTask);
    Field(v, "tasksCountToStartThisTask", tasksCountToStartThisTask);
    Field(v, "completed_tasksCountToStartThisTask", completed_tasksCountToStartThisTask);
    Field(v, "firstSpeech", firstSpeech);
    Field(v, "secondSpeech", secondSpeech);
    Field(v, "taskIconSprite", taskIconSprite);
    Field(v, "cmTransitionSeconds", cmTransitionSeconds);
    Field(v, "ceoSpawnPoint", ceoSpawnPoint);
    Field(v, "cmTrans", cmTrans);
    Field(v, "taskPoint", taskPoint);
    Field(v, "objectToUnhideForTask", objectToUnhideForTask);
}

}  // namespace tt
