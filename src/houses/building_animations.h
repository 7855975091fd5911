// Drops an object's children into place one after another whenever the
// object is shown: each starts offsetY above its place, falls to local height
// 0 and lands with a small scale punch.
#pragma once

#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/tweens/easing.h"

namespace tt {

class BuildingAnimations : public ComponentOf<BuildingAnimations> {
public:
    TT_COMPONENT(BuildingAnimations);

    float delay = 0;            // game seconds before the first child drops
    float interval = 0.2f;      // game seconds between two children
    float fallDuration = 0.4f;  // one child's drop
    Ease fallEase = Ease::InSine;
    float offsetY = 10;       // how high above its place a child starts
    float punchPower = 0.2f;  // scale punch on landing, on each axis
    float punchDuration = 0.2f;

    void OnEnable() override;
    void Reflect(FieldVisitor& v) override;

private:
    Routine DropRoutine();
};

}  // namespace tt
