#include "camera/camera_registration.h"

#include "platform/type_registration.h"

namespace tt {

void RegisterCameraComponents() {}

}  // namespace tt
