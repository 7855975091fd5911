// One numbered step of the first play-through, placed in the level: a marker
// view shown while the step is active, objects to show or hide when the step
// starts, completes or hands over to the next, and an optional camera shot
// of the place. TutorialController finds and drives the points.
#pragma once

#include <string>
#include <vector>

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class TutorialPoint : public ComponentOf<TutorialPoint> {
public:
    TT_COMPONENT(TutorialPoint);

    int tutorialPointIndex = 0;                  // the step number this point stands for
    bool findInstantlyNextTutorialPoint = true;  // seek the next point as soon as this completes
    bool saveStep = true;                        // completing this step saves the new number
    Handle<SceneObject> tutorialView;            // the marker; shown while the step is active
    bool activateCamera = false;                 // show the place when the step starts in play
    float transitionSeconds = 3;                 // how long the camera stays on the place
    Handle<SceneObject> commonCMForTutorial;     // where the camera is put for that shot
    std::vector<Handle<SceneObject>> showThingsAfter_CompleteStep;
    std::vector<Handle<SceneObject>> hideThingsAfter_CompleteStep;
    std::vector<Handle<SceneObject>> showThingsAfter_FindNextStep;
    std::vector<Handle<SceneObject>> hideThingsAfter_FindNextStep;
    bool showOrHide_ThingsOnTutorialStepStart = false;  // apply the two lists below
    std::vector<Handle<SceneObject>> showThings_OnStartThisStep;
    std::vector<Handle<SceneObject>> hideThings_OnStartThisStep;

    void OnEnable() override;  // hides the view
    void Reflect(FieldVisitor& v) override;

    // Asks the camera for a shot of commonCMForTutorial when activateCamera is set.
    void ChangeCameraToTutorialPoint();
    // The part of the object's name after its last underscore (all of it without one).
    std::string StepName() const;

    // Shows (or hides) every object of `list`; empty entries are skipped.
    static void SetAllActive(const std::vector<Handle<SceneObject>>& list, bool active);
};

}  // namespace tt
