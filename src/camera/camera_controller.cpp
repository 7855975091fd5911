/*
 * Keeps one camera object at a stored distance from one target. SetTargetChar picks the pair,
 * places the camera and stores the offset; LateUpdate then closes a share of the remaining gap
 * each frame, and does nothing until both handles are set.
 */
#include "camera/camera_controller.h"

#include "camera/orbicam_controller.h"
#include "platform/base/log.h"
#include "platform/camera/virtual_camera.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_object.h"

namespace tt {

void CameraController::SetTargetChar(const CameraHelper& _cameraHelper) {
    if (!_cameraHelper.complete()) {
        log::Warning("CameraController on " + object().path() +
                     ": the camera helper has no target or no virtual camera; the camera stays "
                     "where it is");
        return;
    }
    target = _cameraHelper.target;
    targetCamera = &_cameraHelper.virtualCam->object();
    targetCamera->SetPosition(target->position() + _cameraHelper.offset);
    // Measured from where the camera object ended up, so LateUpdate starts with no gap to close.
    offset = targetCamera->position() - target->position();
    if (OrbicamController::instance)
        OrbicamController::instance->ChangeCameraBetweenCameraHelpers(_cameraHelper);
}

void CameraController::LateUpdate() {
    if (!follow || !target || !targetCamera) return;
    // With followSpeed 5 and a 0.02 s frame, t is 0.1 and a tenth of the gap closes; from 0.2 s
    // up, the clamp stops overshoot.
    const float t = Clamp01(followSpeed * engine().time().deltaTime());
    targetCamera->SetPosition(Lerp(targetCamera->position(), target->position() + offset, t));
}

void CameraController::Reflect(FieldVisitor& v) {
    Field(v, "follow", follow);
    Field(v, "firstCameraHelperIndex", firstCameraHelperIndex);
    Field(v, "followSpeed", followSpeed);
    Field(v, "target", target);
    Field(v, "targetCamera", targetCamera);
    Field(v, "offset", offset);
}

}  // namespace tt
