#include "camera/car_stop_point.h"

#include "camera/car_controller.h"
#include "platform/base/log.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui_elements.h"
#include "sites/trigger_point.h"

namespace tt {

void CarStopPoint::OnCarStop() {
    CarController* car = CarController::instance.get();
    if (!car) {
        log::Warning("CarStopPoint on " + object().path() + ": the level has no car");
        return;
    }
    // Every stop ends the drive where it is, whichever of the level's stops it is.
    car->activeCarStopPoint = this;
    car->GetOutFromCar();
    if (triggerPoint) {
        if (Image* fill = triggerPoint->fillerImg.get()) fill->fillAmount = 0;
        triggerPoint->object().SetActive(false);
    }
}

void CarStopPoint::Reflect(FieldVisitor& v) {
    Field(v, "triggerPoint", triggerPoint);
    Field(v, "carFixedPoint", carFixedPoint);
}

}  // namespace tt
