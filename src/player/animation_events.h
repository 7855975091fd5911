// Receives the hammer animation's hit event and plays the hit effect where
// the player's hammer strikes.
#pragma once

#include "platform/scene/component.h"

namespace tt {

class AnimationEvents : public ComponentOf<AnimationEvents> {
public:
    TT_COMPONENT(AnimationEvents);

    void HammerParticle();  // effect "HammerHit" at the player controller's hammerHitPoint
};

}  // namespace tt
