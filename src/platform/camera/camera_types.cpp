/*
 * Registers the camera components and adds two VirtualCamera setters as operations that can be
 * found by name.
 */
#include "platform/camera/camera_types.h"

#include "platform/camera/camera_brain.h"
#include "platform/camera/camera_noise.h"
#include "platform/camera/virtual_camera.h"
#include "platform/scene/type_registration.h"

namespace tt {

void RegisterCameraTypes() {
    RegisterComponentType<CameraNoiseProfile>();
    RegisterComponentType<CameraBrain>();
    TypeInfo& camera = RegisterComponentType<VirtualCamera>();
    // SetPriority stands for both operations, as they are added together; repeated calls stop
    // here.
    if (camera.FindOperation("SetPriority")) return;  // registered before
    AddOperation(camera, "SetPriority", &VirtualCamera::SetPriority);
    AddOperation(camera, "SetAmplitudeGain", &VirtualCamera::SetAmplitudeGain);
}

}  // namespace tt
