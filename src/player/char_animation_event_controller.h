// Receives the walk animation's footstep events and leaves a short puff where
// each foot of the player's character touched the ground.
#pragma once

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class CharAnimationEventController : public ComponentOf<CharAnimationEventController> {
public:
    TT_COMPONENT(CharAnimationEventController);

    static constexpr float kPuffSeconds = 0.4f;  // game seconds a puff stays

    Handle<SceneObject> leftLegParticle;   // template of the left footstep puff
    Handle<SceneObject> rightLegParticle;  // template of the right footstep puff
    Handle<SceneObject> leftLeg;           // where the left puff starts
    Handle<SceneObject> rightLeg;          // where the right puff starts
    bool player = false;                   // only the player's character makes puffs

    void PlayParticle(int index);  // 1 left footstep, 2 right; anything else nothing

    void Reflect(FieldVisitor& v) override;
};

}  // namespace tt
