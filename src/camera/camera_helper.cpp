/*
 * Tests whether a helper can be followed and hands its three fields by name to a visitor.
 */
#include "camera/camera_helper.h"

#include "platform/camera/virtual_camera.h"
#include "platform/scene/scene_object.h"

namespace tt {

bool CameraHelper::complete() const {
    return target && virtualCam;
}

void CameraHelper::Reflect(FieldVisitor& v) {
    Field(v, "target", target);
    Field(v, "virtualCam", virtualCam);
    Field(v, "offset", offset);
}

}  // namespace tt
