#include "camera/camera_registration.h"

#include "camera/camera_controller.h"
#include "camera/camera_looker.h"
#include "camera/indicator.h"
#include "camera/orbicam_controller.h"
#include "platform/scene/type_registration.h"

namespace tt {

void RegisterCameraComponents() {
    RegisterComponentType<CameraController>();
    auto& orbicam = RegisterComponentType<OrbicamController>();
    AddOperation(orbicam, "SetUpOffsets", &OrbicamController::SetUpOffsets);
    AddOperation(orbicam, "CameraTransitionToCommonCMHelper",
                 &OrbicamController::CameraTransitionToCommonCMHelper);
    AddOperation(orbicam, "ChangeCameraToCommonTarget",
                 &OrbicamController::ChangeCameraToCommonTarget);
    AddOperation(orbicam, "RemoveCameraFromTarget", &OrbicamController::RemoveCameraFromTarget);
    AddOperation(orbicam, "StartShake", &OrbicamController::StartShakeOf);
    RegisterComponentType<Indicator>();
    RegisterComponentType<CameraLooker>();
}

}  // namespace tt
