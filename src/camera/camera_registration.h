// Registers the component types of src/camera with their fields and operations.
#pragma once

namespace tt {
void RegisterCameraComponents();
}
