/*
 * Turns the object toward the camera rig's current position on every Update for as long as look is
 * true.
 */
#include "camera/camera_looker.h"

#include "platform/camera/camera_rig.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {

void CameraLooker::Update() {
    if (look) object().LookAt(engine().cameraRig().position());
}

void CameraLooker::Reflect(FieldVisitor& v) {
    Field(v, "look", look);
}

}  // namespace tt
