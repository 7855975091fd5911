// A marked spot on the ground that reacts when an allowed carrier steps onto
// it and stays: it fires one action list on entry, one when the carrier has
// stood there for the preparation time (its fill image fills meanwhile), one
// when the carrier leaves before that, and one when it leaves afterwards.
// The player controller and the car call TriggerEnter / TriggerExit with
// their player index; the pad keeps no per-carrier state.
//
// The fill tween runs in game time while the preparation waits in real time:
// above game speed 1 the filler is full before the pad fires.
#pragma once

#include <vector>

#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/ui_elements.h"

namespace tt {

class TriggerPoint : public ComponentOf<TriggerPoint> {
public:
    TT_COMPONENT(TriggerPoint);

    float delayOnTriggerPreparing = 1;              // real seconds an allowed carrier must stay
    std::vector<int> playerIndexList = {0};         // carriers served; others are ignored
    RoutineHandle startPreparingHandle;             // set while preparing; none when idle
    ActionList actionAfter_EnterOnTrigger;          // allowed carrier stepped onto an idle pad
    ActionList actionAfter_StopOnTrigger;           // the preparation time ran out
    ActionList actionAfter_CancelPreparingTrigger;  // the carrier left during the preparation
    ActionList actionAfter_LeaveTrigger;            // the carrier left an idle pad
    Handle<Image> fillerImg;                        // fill 0 (empty) to 1 (full)

    void OnDisable() override;
    void Reflect(FieldVisitor& v) override;

    void TriggerEnter(int _playerIndex);
    void TriggerExit(int _playerIndex);
    void DestroyObj();                       // hides the pad's own object
    void ActivateObject(SceneObject* plot);  // shows `plot`, reports tutorial steps 2, 6, 10

    bool preparing() const { return startPreparingHandle.isSet(); }
    bool Serves(int playerIndex) const;

private:
    Routine StartPreparingRoutine();
};

}  // namespace tt
