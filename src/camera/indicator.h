// A marker on a carrier that points towards a target while the target is
// far enough away (and, optionally, not too far). The tutorial sets the
// player's indicator target; others come from the level data.
#pragma once

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Indicator : public ComponentOf<Indicator> {
public:
    TT_COMPONENT(Indicator);

    Handle<SceneObject> indicatorObj;  // the marker shown, hidden and turned
    float distanceToHide = 3;          // hides nearer than this, on the ground plane
    bool haveMaxDistance = false;      // whether maxDistanceToHide applies
    float maxDistanceToHide = 100;     // with haveMaxDistance: hides farther than this, in 3D
    Handle<SceneObject> target;        // what to point at; none hides the marker

    // After every other per-frame step, so it sees where everything went.
    void LateUpdate() override;
    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt
