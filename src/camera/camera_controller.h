// Keeps the live carrier camera at its distance from the carrier it follows.
// Reached through OrbicamController::instance->cameraController.
#pragma once

#include "camera/camera_helper.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class CameraController : public ComponentOf<CameraController> {
public:
    TT_COMPONENT(CameraController);

    bool follow = true;              // while true the camera follows every frame
    int firstCameraHelperIndex = 0;  // helper of OrbicamController followed at start
    float followSpeed = 5;           // follow rate per second of game time
    Handle<SceneObject> target;      // what is followed now (copied from the helper)
    Handle<SceneObject>
        targetCamera;  // the followed helper's camera object, which the follow moves
    Vec3 offset;       // kept distance from target to targetCamera

    // Follows `_cameraHelper`'s target with its camera: the camera jumps to its
    // offset at once and becomes the live one (the rig blends the change). A
    // helper without a target or camera is refused with a warning.
    void SetTargetChar(const CameraHelper& _cameraHelper);

    // Runs after every Update, so the camera sees where its carrier went this frame.
    void LateUpdate() override;
    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt
