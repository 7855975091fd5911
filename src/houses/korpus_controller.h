// A block of several storeys, each storey a house plot of its own that names
// the block in `korpusi`. The block's elevator pad lifts the character in an
// arc onto the storey under construction (`currentBuilding`), with a squash at
// take-off and a stretch at landing; the storeys' jump-down pads bring it back
// to the ground the same way. The block counts the storeys its customers have
// come for and, once its last storey is finished, is saved as finished under
// its object name and hides its pad at every later start.
// Level data binds GoOnTheFloor to the elevator pad and GoDown to the
// jump-down pads.
#pragma once

#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/tweens/easing.h"

namespace tt {

class BuildingController;

class KorpusController : public ComponentOf<KorpusController> {
public:
    TT_COMPONENT(KorpusController);

    Handle<SceneObject> elevatorDaxtomaPoint;    // where the jump down lands, on the ground
    Handle<BuildingController> currentBuilding;  // the storey the elevator goes up to
    int howManyFloors = 1;                       // storeys of the block
    int floorCount = 0;                          // storeys whose customers have come
    Handle<SceneObject> jumpPoint;               // the elevator pad
    bool finishedKorpus = false;                 // saved under the block's object name
    float elevatorTime = 1;                      // game seconds of the jump's flight
    float elevatorJumpPower = 3;                 // height of the jump's arc
    Ease elevatorEase = Ease::Linear;            // of the flight
    Ease easing = Ease::OutQuad;                 // of the squash and stretch
    float time = 0.3f;                           // squash before take-off, in game seconds
    float timeToGoBackToOne = 0.2f;              // back to rest after a squash or stretch
    float playerScaleX_Up = 1.2f, playerScaleY_Up = 0.7f, playerScaleZ_Up = 1.2f;
    float playerScaleX_Down = 0.8f, playerScaleY_Down = 1.3f, playerScaleZ_Down = 0.8f;

    void Start() override;       // finishedKorpus from the store
    void Update() override;      // the pad follows finishedKorpus once a storey is counted
    void LateUpdate() override;  // the carried stack rides along while in the air
    void Reflect(FieldVisitor& v) override;

    void GoOnTheFloor();  // jump up to currentBuilding's elevatorPoint
    void GoDown();        // jump down to elevatorDaxtomaPoint
    void Asqvishva();     // squash at take-off
    void Dasqvishva();    // stretch at landing

    bool isJumping() const { return jumpHandle_.isRunning(); }  // this block's jump is under way

private:
    Routine ElevatorJump(bool up);
    void SquashAndStretch(float x, float y, float z);
    void HoldCarriedStack();

    RoutineHandle jumpHandle_;
    bool inFlight_ = false;  // from take-off to landing
};

}  // namespace tt
