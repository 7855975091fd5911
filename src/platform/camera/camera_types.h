// Registers the camera component types (VirtualCamera, CameraBrain,
// CameraNoiseProfile) and their operations with the type registry.
#pragma once

namespace tt {

void RegisterCameraTypes();

}  // namespace tt
