#include "guidance/guidance_registration.h"

#include "guidance/tutorial_controller.h"
#include "guidance/tutorial_point.h"
#include "platform/scene/type_registration.h"

namespace tt {

void RegisterGuidanceComponents() {
    auto& tutorial = RegisterComponentType<TutorialController>();
    AddOperation(tutorial, "OnCompleteTutorialStep", &TutorialController::OnCompleteTutorialStep);
    AddOperation(tutorial, "FindActiveTutorialPoint", &TutorialController::FindActiveTutorialPoint);
    AddOperation(tutorial, "DisableTutpoint", &TutorialController::DisableTutpoint);
    AddOperation(tutorial, "CheckOnSteps", &TutorialController::CheckOnSteps);

    auto& point = RegisterComponentType<TutorialPoint>();
    AddOperation(point, "ChangeCameraToTutorialPoint", &TutorialPoint::ChangeCameraToTutorialPoint);
}

}  // namespace tt
