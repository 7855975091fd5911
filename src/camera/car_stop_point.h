// A bus stop: its pad's completion list calls OnCarStop, which ends the
// drive there and parks the car on the stop's fixed point. The pad stays
// hidden until the car has been driven away from the stop.
#pragma once

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class TriggerPoint;

class CarStopPoint : public ComponentOf<CarStopPoint> {
public:
    TT_COMPONENT(CarStopPoint);

    Handle<TriggerPoint> triggerPoint;  // the stop's pad
    Handle<SceneObject> carFixedPoint;  // where the car is parked here; may be none

    void OnCarStop();
    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt
