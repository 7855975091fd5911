// A stall by the market that buys furniture boxes: while the player stands at
// it, it takes the cart's boxes one after another, bottom first, and pays
// boxPrice for each as it lands. Level data binds ReceiveItem to entering its
// pad and StopSelling to leaving it.
#pragma once

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class BoxSeller : public ComponentOf<BoxSeller> {
public:
    TT_COMPONENT(BoxSeller);

    Handle<SceneObject> receivePoint;  // where sold boxes land
    int boxPrice = 5;                  // money paid per box
    float receiveTime = 0.4f;          // seconds of one box's flight
    float delayTime = 0.15f;           // game seconds between two boxes
    Vec3 defCanScale = Vec3::One();    // local scale, recorded at start
    bool canSell = false;              // accepting boxes

    void Start() override;
    void Reflect(FieldVisitor& v) override;

    // Takes the cart's boxes, one per delayTime. Every call starts its own
    // routine; a second one sells alongside.
    void ReceiveItem();
    void StopSelling();  // canSell false; a box in flight is still paid

private:
    Routine SellRoutine();
    void Arrive(SceneObject* box, bool countsAsCarried);
};

}  // namespace tt
