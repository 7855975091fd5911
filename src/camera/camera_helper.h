// One followed view: a virtual camera and the carrier it follows, at the
// distance measured when the level starts. A plain record, owned by the list
// of OrbicamController that holds it.
#pragma once

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/reflection.h"

namespace tt {

class SceneObject;
class VirtualCamera;

struct CameraHelper {
    Handle<SceneObject> target;        // what this camera follows (a carrier)
    Handle<VirtualCamera> virtualCam;  // the camera of this helper
    Vec3 offset;                       // camera position minus target position, measured at start

    // True when both references are set; a helper without them cannot be followed.
    bool complete() const;
    void Reflect(FieldVisitor& v);
};

}  // namespace tt
