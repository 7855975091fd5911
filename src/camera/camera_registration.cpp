/*
 * Registers the camera and car components, and binds text names to member functions on three of
 * them. AddOperation works on the reference that RegisterComponentType returns, so a type is
 * registered before its operations are added.
 */
#include "camera/camera_registration.h"

#include "camera/camera_controller.h"
#include "camera/camera_looker.h"
#include "camera/car_controller.h"
#include "camera/car_nose.h"
#include "camera/car_stop_point.h"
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
    // Name and method differ here: "StartShake" is bound to StartShakeOf, so a search for one
    // spelling can miss the other.
    AddOperation(orbicam, "StartShake", &OrbicamController::StartShakeOf);
    RegisterComponentType<Indicator>();
    RegisterComponentType<CameraLooker>();

    auto& car = RegisterComponentType<CarController>();
    // The text names are separate from the methods: renaming a method in code leaves its
    // registered name as it was.
    AddOperation(car, "PreparingFor_GetInCar", &CarController::PreparingFor_GetInCar);
    AddOperation(car, "CancelPreparingFor_GetInCar", &CarController::CancelPreparingFor_GetInCar);
    AddOperation(car, "GetInCar", &CarController::GetInCar);
    AddOperation(car, "GetOutFromCar", &CarController::GetOutFromCar);
    auto& stop = RegisterComponentType<CarStopPoint>();
    AddOperation(stop, "OnCarStop", &CarStopPoint::OnCarStop);
    RegisterComponentType<CarNose>();
}

}  // namespace tt
