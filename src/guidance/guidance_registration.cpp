/*
 * Makes the guidance component types known by type and ties operation names to member functions,
 * so the tutorial and the guide can be driven by name as well as by direct calls. The field lists
 * are not repeated here; they come from each type's Reflect.
 */
#include "guidance/guidance_registration.h"

#include "guidance/ceo.h"
#include "guidance/ceo_task.h"
#include "guidance/tutorial_controller.h"
#include "guidance/tutorial_point.h"
#include "platform/scene/type_registration.h"

namespace tt {

void RegisterGuidanceComponents() {
    auto& tutorial = RegisterComponentType<TutorialController>();
    // The string is the operation's name and does not follow the C++ method: renaming one leaves
    // the other as it was.
    AddOperation(tutorial, "OnCompleteTutorialStep", &TutorialController::OnCompleteTutorialStep);
    AddOperation(tutorial, "FindActiveTutorialPoint", &TutorialController::FindActiveTutorialPoint);
    AddOperation(tutorial, "DisableTutpoint", &TutorialController::DisableTutpoint);
    AddOperation(tutorial, "CheckOnSteps", &TutorialController::CheckOnSteps);

    auto& point = RegisterComponentType<TutorialPoint>();
    AddOperation(point, "ChangeCameraToTutorialPoint", &TutorialPoint::ChangeCameraToTutorialPoint);

    auto& ceo = RegisterComponentType<CEO>();
    AddOperation(ceo, "CheckThings", &CEO::CheckThings);
    AddOperation(ceo, "ChooseTask", &CEO::ChooseTask);
    AddOperation(ceo, "Check_CEO_TaskStart", &CEO::Check_CEO_TaskStart);
    AddOperation(ceo, "SetUpCEO", &CEO::SetUpCEO);
    AddOperation(ceo, "ResetCEO", &CEO::ResetCEO);
    AddOperation(ceo, "SaveNextTaskIndex", &CEO::SaveNextTaskIndex);
    AddOperation(ceo, "SaveNextTaskIndexAfter", &CEO::SaveNextTaskIndexAfter);
    AddOperation(ceo, "TaskExplaining", &CEO::TaskExplaining);
    // Registered without operations, because a task only holds data that the guide works from.
    RegisterComponentType<CEOTask>();
}

}  // namespace tt
