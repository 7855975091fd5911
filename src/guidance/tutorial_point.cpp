#include "guidance/tutorial_point.h"

#include "camera/orbicam_controller.h"
#include "guidance/tutorial_controller.h"
#include "platform/scene/scene_object.h"

namespace tt {

void TutorialPoint::SetAllActive(const std::vector<Handle<SceneObject>>& list, bool active) {
    for (const auto& h : list)
        if (SceneObject* o = h.get()) o->SetActive(active);
}

void TutorialPoint::Reflect(FieldVisitor& v) {
    Field(v, "tutorialPointIndex", tutorialPointIndex);
    Field(v, "findInstantlyNextTutorialPoint", findInstantlyNextTutorialPoint);
    Field(v, "saveStep", saveStep);
    Field(v, "tutorialView", tutorialView);
    Field(v, "activateCamera", activateCamera);
    Field(v, "transitionSeconds", transitionSeconds);
    Field(v, "commonCMForTutorial", commonCMForTutorial);
    Field(v, "showThingsAfter_CompleteStep", showThingsAfter_CompleteStep);
    Field(v, "hideThingsAfter_CompleteStep", hideThingsAfter_CompleteStep);
    Field(v, "showThingsAfter_FindNextStep", showThingsAfter_FindNextStep);
    Field(v, "hideThingsAfter_FindNextStep", hideThingsAfter_FindNextStep);
    Field(v, "showOrHide_ThingsOnTutorialStepStart", showOrHide_ThingsOnTutorialStepStart);
    Field(v, "showThings_OnStartThisStep", showThings_OnStartThisStep);
    Field(v, "hideThings_OnStartThisStep", hideThings_OnStartThisStep);
}

void TutorialPoint::OnEnable() {
    if (SceneObject* view = tutorialView.get()) view->SetActive(false);
    // A point that comes into the level for the step the tutorial waits at
    // (its place was hidden when the step began, so the search found
    // nothing) takes the step up; otherwise no later search would come and
    // the tutorial would stay without a step and its arrow for good.
    TutorialController* tutorial = TutorialController::instance.get();
    if (!tutorial || !tutorial->hasSearched() || !tutorial->tutrialEnabled) return;
    if (tutorial->activeTutorialIndex != tutorialPointIndex) return;
    const TutorialPoint* active = tutorial->activeTutorialPoint.get();
    if (active && active->tutorialPointIndex == tutorialPointIndex) return;
    tutorial->FindActiveTutorialPoint(false);
}

void TutorialPoint::ChangeCameraToTutorialPoint() {
    if (!activateCamera || !commonCMForTutorial) return;
    if (OrbicamController* camera = OrbicamController::instance.get())
        camera->CameraTransitionToCommonCMHelper(commonCMForTutorial.get(), transitionSeconds);
}

std::string TutorialPoint::StepName() const {
    const std::string& name = object().name();
    const size_t underscore = name.find_last_of('_');
    return underscore == std::string::npos ? name : name.substr(underscore + 1);
}

}  // namespace tt
