// The per-item follower of a wobbling stack: each frame the item moves a
// fraction of the way to its place above the target (its index times the
// height step) and turns towards the target's rotation. Higher items follow
// more slowly, so the stack leans and sways behind a moving carrier.
//
// Starts disabled on the item template; the stacker enables it when the
// item's arrival jump ends. Whoever takes an item out of a wobbling stack
// disables or removes it.
#pragma once

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class Wobblinger : public ComponentOf<Wobblinger> {
public:
    TT_COMPONENT(Wobblinger);

    Handle<SceneObject> target;     // what the item follows (the stacker's followStartPoint)
    float rotationSpeed = 10;       // per second: how fast the rotation follows
    float followSpeed = 20;         // per second: follow rate of the bottom item
    float multiplier = 1;           // per second: how much the rate drops per item of height
    float minFixedFollowSpeed = 5;  // per second: lowest follow rate
    float fixedFollowSpeed = 0;     // this item's rate, computed by SetUpWobblinger
    float offset = 0;               // height step per item (the stacker's distanceEachBox_Y)

    void Update() override;
    void Reflect(FieldVisitor& v) override;

    // Stores both and computes this item's follow rate from its present index.
    void SetUpWobblinger(SceneObject* _target, float _offset);

    // The item's index among its siblings. Usually O(1): the last answer is
    // checked first, then its neighbours (a lower item leaving shifts it by one).
    int StackIndex() const;

private:
    mutable int cachedIndex_ = 0;
};

}  // namespace tt
